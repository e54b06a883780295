// SPDX-License-Identifier: GPL-3.0-or-later
#include "ClipboardSettingsModel.h"

#include "AppSettings.h"
#include "ClipboardService.h"

// Backs the settings section with values read straight from the settings and the clipboard
// service, keeping only the confirmation flag itself. Changes go out through the services, and the
// connections made in setServices relay the resulting signals to QML.
ClipboardSettingsModel::ClipboardSettingsModel(QObject *parent)
    : QObject(parent)
{
}

void ClipboardSettingsModel::setServices(ClipboardViewServices *services)
{
    if (m_services == services)
        return;
    m_connections.clear();
    m_services = services;
    if (m_services) {
        ClipboardService &clipboard = m_services->clipboard();
        // Signal to signal: nothing is cached, so QML only has to read the property again.
        m_connections << connect(&m_services->settings(), &AppSettings::clipboardMonitoringEnabledChanged, this,
                                 &ClipboardSettingsModel::monitoringEnabledChanged);
        m_connections << connect(&clipboard, &ClipboardService::hasUnreadableRecordsChanged, this,
                                 &ClipboardSettingsModel::hasUnreadableRecordsChanged);
        m_connections << connect(&clipboard, &ClipboardService::recordsChanged, this, &ClipboardSettingsModel::canClearHistoryChanged);
    }
    // Any of the values may differ under the new services, so all are announced, without
    // comparing.
    Q_EMIT servicesChanged();
    Q_EMIT monitoringEnabledChanged();
    Q_EMIT hasUnreadableRecordsChanged();
    Q_EMIT canClearHistoryChanged();
}

bool ClipboardSettingsModel::monitoringEnabled() const
{
    // Reads as false without services, as do the two getters below.
    return m_services && m_services->settings().clipboardMonitoringEnabled();
}

bool ClipboardSettingsModel::hasUnreadableRecords() const
{
    return m_services && m_services->clipboard().hasUnreadableRecords();
}

bool ClipboardSettingsModel::canClearHistory() const
{
    return m_services && m_services->clipboard().canClearHistory();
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
    // No signal is sent here; it comes from the settings once the stored value changes.
    if (m_services)
        m_services->setMonitoring(enabled);
}

void ClipboardSettingsModel::clearHistory()
{
    // Closes the confirmation first, so it goes away even without services or when clearing fails.
    setConfirmClear(false);
    if (m_services)
        m_services->clearHistory();
}

#include "moc_ClipboardSettingsModel.cpp"
