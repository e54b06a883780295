// SPDX-License-Identifier: GPL-3.0-or-later
#include "ClipboardSettingsModel.h"

#include "AppServices.h"
#include "ClipboardActions.h"
#include "AppSettings.h"
#include "AppState.h"
#include "ClipboardService.h"


ClipboardSettingsModel::ClipboardSettingsModel(QObject *parent)
    : QObject(parent)
{
}

void ClipboardSettingsModel::setEnvironment(AppServices *environment)
{
    if (m_environment == environment)
        return;
    m_connections.clear();
    m_environment = environment;
    if (m_environment) {
        ClipboardService &clipboard = m_environment->service<ClipboardService>();
        m_connections << connect(&m_environment->settings(), &AppSettings::clipboardMonitoringEnabledChanged, this,
                                 &ClipboardSettingsModel::monitoringEnabledChanged);
        m_connections << connect(&clipboard, &ClipboardService::hasUnreadableRecordsChanged, this,
                                 &ClipboardSettingsModel::hasUnreadableRecordsChanged);
        m_connections << connect(&clipboard, &ClipboardService::recordsChanged, this, &ClipboardSettingsModel::canClearHistoryChanged);
    }
    Q_EMIT environmentChanged();
    Q_EMIT monitoringEnabledChanged();
    Q_EMIT hasUnreadableRecordsChanged();
    Q_EMIT canClearHistoryChanged();
}

bool ClipboardSettingsModel::monitoringEnabled() const
{
    return m_environment && m_environment->settings().clipboardMonitoringEnabled();
}

bool ClipboardSettingsModel::hasUnreadableRecords() const
{
    return m_environment && m_environment->service<ClipboardService>().hasUnreadableRecords();
}

bool ClipboardSettingsModel::canClearHistory() const
{
    return m_environment && m_environment->service<ClipboardService>().canClearHistory();
}

void ClipboardSettingsModel::setConfirmClear(bool confirm)
{
    if (m_confirmClear == confirm)
        return;
    m_confirmClear = confirm;
    Q_EMIT confirmClearChanged();
}

void ClipboardSettingsModel::setMonitoringEnabled(bool enabled)
{
    if (m_environment)
        ClipboardActions::setMonitoring(*m_environment, enabled);
}

void ClipboardSettingsModel::clearHistory()
{
    setConfirmClear(false);
    if (m_environment)
        ClipboardActions::clearHistory(*m_environment);
}

#include "moc_ClipboardSettingsModel.cpp"
