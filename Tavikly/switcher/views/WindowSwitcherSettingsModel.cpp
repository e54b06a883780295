// SPDX-License-Identifier: GPL-3.0-or-later
#include "WindowSwitcherSettingsModel.h"

#include "AppSettings.h"
#include "AppState.h"
#include "RawEnum.h"
#include "WindowCatalogService.h"
#include "WindowPreviewKind.h"

#include <QUuid>

WindowSwitcherSettingsModel::WindowSwitcherSettingsModel(QObject *parent)
    : QObject(parent)
{
}

void WindowSwitcherSettingsModel::setServices(SwitcherViewServices *services)
{
    if (m_services == services)
        return;
    m_connections.clear();
    m_services = services;
    if (services) {
        m_connections << connect(&services->catalog(), &WindowCatalogService::itemsChanged, this,
                                 &WindowSwitcherSettingsModel::catalogChanged)
                      << connect(&services->settings(), &AppSettings::windowPreviewKindChanged, this,
                                 &WindowSwitcherSettingsModel::previewKindChanged)
                      // Services that go first leave the section as it is without services.
                      << connect(services, &QObject::destroyed, this, &WindowSwitcherSettingsModel::servicesReplaced);
    }
    servicesReplaced();
}

void WindowSwitcherSettingsModel::servicesReplaced()
{
    if (!m_services)
        m_connections.clear();
    Q_EMIT servicesChanged();
    Q_EMIT catalogChanged();
    Q_EMIT previewKindChanged();
}

QString WindowSwitcherSettingsModel::catalogText() const
{
    const qsizetype count = m_services ? m_services->catalog().items().size() : 0;
    return QString::number(count) + QStringLiteral(" real windows");
}

QString WindowSwitcherSettingsModel::previewKind() const
{
    return m_services ? rawValue(m_services->settings().windowPreviewKind()) : QString();
}

void WindowSwitcherSettingsModel::choosePreviewKind(const QString &value)
{
    if (!m_services)
        return;
    const std::optional<WindowPreviewKind> kind = fromRawValue<WindowPreviewKind>(value);
    if (!kind || !WindowPreviewChoiceModel::offers(*kind))
        return;
    if (*kind == m_services->settings().windowPreviewKind())
        return;
    m_services->settings().setWindowPreviewKind(*kind);
    // The requirements depend on the kind: a fresh token and a refresh weigh them again.
    m_services->state().setPermissionRefreshToken(QUuid::createUuid());
    m_services->refreshModules();
}
