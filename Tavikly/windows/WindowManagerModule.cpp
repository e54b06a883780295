// SPDX-License-Identifier: GPL-3.0-or-later
#include "WindowManagerModule.h"

#include "AppEnvironment.h"
#include "AppSettings.h"
#include "AppState.h"
#include "WindowGestureMonitoring.h"
#include "WindowInteractionTracker.h"
#include "TToken.h"
#include "WindowViewServices.h"

#include <QCoreApplication>
#include <QPointer>

const ModuleDescriptor &WindowManagerModule::staticDescriptor()
{
    static const ModuleDescriptor descriptor{
        ModuleID("windowManagement"),
        QStringLiteral("Window Management"),
        QStringLiteral("Arrange focused windows with keyboard shortcuts and multi-display layouts."),
        QStringLiteral("Snap windows from the keyboard"),
        QStringLiteral("rectangle.3.group"),
        &THue::blue(),
        {},
        AppSection::windows,
        [](const ModulePermissionContext &context) {
        QList<PermissionRequirement> list{{PermissionKind::accessibility, AppCapability::windowControl, PermissionUsage::required}};
        if (context.gestureEnabled)
            list.append({PermissionKind::inputMonitoring, AppCapability::trackpadWindowSnap, PermissionUsage::required});
        return list;
    },
    };
    return descriptor;
}

void WindowManagerModule::start(AppEnvironment &environment)
{
    // Clicks in this application's own windows are never the window to act on.
    environment.windowInteractionTracker().start({qint32(QCoreApplication::applicationPid())});

    const AppSettings &settings = environment.settings();
    WindowGestureMonitoring &gestures = environment.windowGestures();
    // All four are read every time, so a refresh after any change applies it.
    const bool enabled = settings.gestureEnabled();
    const quint64 modifier = settings.gestureModifier();
    const SwipeActionTable actions = settings.gestureSwipeActions();
    const SwipeActionTable shiftActions = settings.gestureSwipeActionsShift();
    // Stopped first, so repeated starts never stack monitors.
    gestures.stop();
    if (!enabled)
        return;
    gestures.start(modifier, actions, shiftActions, [environment = QPointer<AppEnvironment>(&environment)](WindowAction action) {
        if (environment)
            environment->performWindowAction(action);
    });
}

void WindowManagerModule::stop(AppEnvironment &environment)
{
    environment.windowGestures().stop();
    environment.windowInteractionTracker().stop();
}

QList<ModuleHotKey> WindowManagerModule::hotKeys(AppEnvironment &environment)
{
    QList<ModuleHotKey> keys;
    for (WindowAction action : allCases<WindowAction>()) {
        const QString identifier = rawValue(action);
        // Hot keys hold the environment weakly and do nothing once it is gone.
        auto handler = [environment = QPointer<AppEnvironment>(&environment), action] {
            if (environment)
                environment->performWindowAction(action);
        };
        const auto alternate = AppSettings::alternateShortcuts().constFind(identifier);
        if (alternate == AppSettings::alternateShortcuts().cend()) {
            keys.append({identifier, {}, ModuleHotKey::singleBinding(identifier, handler)});
            continue;
        }
        const QString companion = identifier + QStringLiteral(".alternate");
        const KeyChord alternateChord = *alternate;
        keys.append({identifier, {companion}, [identifier, companion, alternateChord, handler](const KeyChord &chord) {
                         return QList<HotKeyBinding>{{companion, alternateChord, handler}, {identifier, chord, handler}};
                     }});
    }
    return keys;
}

QList<CommandDescriptor> WindowManagerModule::commands(AppEnvironment &environment)
{
    QList<CommandDescriptor> commands;
    for (WindowAction action : allCases<WindowAction>()) {
        const QString raw = rawValue(action);
        commands.append(CommandDescriptor(
            QStringLiteral("window.") + raw, title(action), QStringLiteral("Move the focused window"), CommandCategory::window,
            {raw, QStringLiteral("snap"), QStringLiteral("resize"), QStringLiteral("move")},
            systemImage(action),
            {CommandSurface::menuBar, CommandSurface::dashboard, CommandSurface::vesk, CommandSurface::shortcut, CommandSurface::url},
            [] { return true; },
            [environment = QPointer<AppEnvironment>(&environment), action] {
                if (environment)
                    environment->performWindowAction(action);
            }));
    }
    return commands;
}

ModuleStatus WindowManagerModule::status(AppEnvironment &)
{
    return {QStringLiteral("Ready"), StatusPillTone::positive};
}

std::optional<ModulePrimaryAction> WindowManagerModule::primaryAction(AppEnvironment &environment)
{
    return ModulePrimaryAction{QStringLiteral("Open Window Manager"), [&environment] {
                                   environment.state().setSelectedSection(AppSection::windows);
                               }};
}

namespace
{
QUrl viewURL(const char *file)
{
    return QUrl(QStringLiteral("qrc:/qt/qml/Tavikly/windows/views/") + QLatin1String(file));
}
} // namespace

std::optional<QUrl> WindowManagerModule::dashboardAccessory(AppEnvironment &)
{
    return viewURL("WindowManagerDashboardView.qml");
}

std::optional<QUrl> WindowManagerModule::pageView() const
{
    return viewURL("WindowManagerView.qml");
}

std::optional<QUrl> WindowManagerModule::settingsView() const
{
    return viewURL("WindowManagerSettingsSection.qml");
}

QList<ModuleMenuSection> WindowManagerModule::menuSections(AppEnvironment &, const MenuBarActions &)
{
    return {{QStringLiteral("windows.shortcuts"), 20, QStringLiteral("Windows"), false, std::nullopt,
             viewURL("WindowsMenuSection.qml")}};
}

QObject *WindowManagerModule::viewServices(AppEnvironment &environment)
{
    return &environment.windowViewServices();
}
