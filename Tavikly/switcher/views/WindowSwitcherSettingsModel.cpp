// SPDX-License-Identifier: GPL-3.0-or-later
#include "WindowSwitcherSettingsModel.h"

#include "AppSettings.h"
#include "AppState.h"
#include "SwitcherChord.h"
#include "WindowCatalogService.h"
#include "WindowPreviewKind.h"

#include "values/RawEnum.h"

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

QString WindowSwitcherSettingsModel::shortcutNote() const
{
    const KeyChord chord = AppSettings::defaultShortcuts().value(SwitcherChord::identifier);
    const QList<HotKeyBinding> bindings = SwitcherChord::bindings(chord, {}, {});
    const QString reverse = bindings.size() > 1 ? bindings.at(1).chord.displayText() : QString();
    return chord.displayText() + QStringLiteral(" is the default Alt-Tab shortcut; ") + reverse
        + QStringLiteral(" reverses. You can customize it, while the desktop's own switcher remains unchanged. A window manager "
                         "that binds the same chord keeps it, and Tavikly then reports the shortcut as taken. Snapshots require "
                         "Screen Capture and fall back to app icons when unavailable.");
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
    return QString::number(count) + (count == 1 ? QStringLiteral(" real window") : QStringLiteral(" real windows"));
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
