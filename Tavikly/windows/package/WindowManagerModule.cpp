// SPDX-License-Identifier: GPL-3.0-or-later
#include "WindowManagerModule.h"

#include "AppServices.h"
#include "AppSettings.h"
#include "AppState.h"
#include "WindowGestureMonitoring.h"
#include "WindowInteractionTracker.h"
#include "TToken.h"
#include "WindowViewServices.h"

#include <QCoreApplication>
#include <QPointer>

// Connects window actions to the rest of the application. Each WindowAction becomes one hot key
// entry and one command, and these, like the swipe gestures, all end in performWindowAction() on
// the environment. start() begins interaction tracking and, if enabled, gesture monitoring; it may
// be called again to apply changed settings, and stop() ends both. The services used here are
// looked up in the environment, so WindowsPackage::initialize() must have published them first.
const ModuleDescriptor &WindowManagerModule::staticDescriptor()
{
    // Built on the first call and kept for the life of the program, so the pointer that
    // WindowsPackage::moduleDescriptors() hands out stays valid and refers to the same object
    // descriptor() returns.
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
        // The list is worked out per context: accessibility is required in every case, input
        // monitoring only while gestures are enabled.
        QList<PermissionRequirement> list{{PermissionKind::accessibility, AppCapability::windowControl, PermissionUsage::required}};
        if (context.gestureEnabled)
            list.append({PermissionKind::inputMonitoring, AppCapability::trackpadWindowSnap, PermissionUsage::required});
        return list;
    },
    };
    return descriptor;
}

void WindowManagerModule::start(AppServices &environment)
{
    // Clicks in this application's own windows are never the window to act on.
    environment.service<WindowInteractionTracker>().start({qint32(QCoreApplication::applicationPid())});

    const AppSettings &settings = environment.settings();
    WindowGestureMonitoring &gestures = environment.service<WindowGestureMonitoring>();
    // All four are read every time, so a refresh after any change applies it.
    const bool enabled = settings.gestureEnabled();
    const quint64 modifier = settings.gestureModifier();
    const SwipeActionTable actions = settings.gestureSwipeActions();
    const SwipeActionTable shiftActions = settings.gestureSwipeActionsShift();
    // Stopped first, so repeated starts never stack monitors.
    gestures.stop();
    // Leaving after the stop above means that switching gestures off and refreshing ends a running
    // monitor, while the interaction tracker keeps going.
    if (!enabled)
        return;
    // The callback holds the environment weakly and checks it, so a swipe reported after the
    // environment is gone does nothing.
    gestures.start(modifier, actions, shiftActions, [environment = WeakAppServices(environment)](WindowAction action) {
        if (environment)
            environment->performWindowAction(action);
    });
}

void WindowManagerModule::stop(AppServices &environment)
{
    environment.service<WindowGestureMonitoring>().stop();
    environment.service<WindowInteractionTracker>().stop();
}

QList<ModuleHotKey> WindowManagerModule::hotKeys(AppServices &environment)
{
    // Every action gets an entry. Those without an alternate shortcut have a single binding; the
    // others have two, which share one handler.
    QList<ModuleHotKey> keys;
    for (WindowAction action : allCases<WindowAction>()) {
        const QString identifier = rawValue(action);
        // Hot keys hold the environment weakly and do nothing once it is gone.
        auto handler = [environment = WeakAppServices(environment), action] {
            if (environment)
                environment->performWindowAction(action);
        };
        const auto alternate = AppSettings::alternateShortcuts().constFind(identifier);
        if (alternate == AppSettings::alternateShortcuts().cend()) {
            keys.append({identifier, {}, ModuleHotKey::singleBinding(identifier, handler), title(action)});
            continue;
        }
        // The companion's identifier is derived from the main one, so "abc" gives "abc.alternate".
        // It is listed in the entry and used again in the binding, and the two must match.
        const QString companion = identifier + QStringLiteral(".alternate");
        const KeyChord alternateChord = *alternate;
        // Only the main binding uses the chord passed in; the alternate chord is captured here, so
        // changing the main shortcut leaves it as it is.
        keys.append({identifier, {companion}, [identifier, companion, alternateChord, handler](const KeyChord &chord) {
                         return QList<HotKeyBinding>{{companion, alternateChord, handler}, {identifier, chord, handler}};
                     },
                     title(action)});
    }
    return keys;
}

QList<CommandDescriptor> WindowManagerModule::commands(AppServices &environment)
{
    QList<CommandDescriptor> commands;
    for (WindowAction action : allCases<WindowAction>()) {
        const QString raw = rawValue(action);
        // The raw value forms the command's id here and the identifier in hotKeys(), so renaming
        // one changes both.
        commands.append(CommandDescriptor(
            QStringLiteral("window.") + raw, title(action), QStringLiteral("Move the focused window"), CommandCategory::window,
            {raw, QStringLiteral("snap"), QStringLiteral("resize"), QStringLiteral("move")},
            systemImage(action),
            {CommandSurface::menuBar, CommandSurface::dashboard, CommandSurface::vesk, CommandSurface::shortcut, CommandSurface::url},
            [] { return true; },
            [environment = WeakAppServices(environment), action] {
                // As with the hot keys, a command kept longer than the environment does nothing.
                if (environment)
                    environment->performWindowAction(action);
            }));
    }
    return commands;
}

ModuleStatus WindowManagerModule::status(AppServices &)
{
    // The status is constant: it does not depend on permissions or on whether gestures are being
    // monitored.
    return {QStringLiteral("Ready"), StatusPillTone::positive};
}

std::optional<ModulePrimaryAction> WindowManagerModule::primaryAction(AppServices &environment)
{
    return ModulePrimaryAction{QStringLiteral("Open Window Manager"), [&environment] {
                                   environment.state().setSelectedSection(AppSection::windows);
                               }};
}

namespace
{
// Builds the address of a view from its bare file name. The name must match a file in that
// resource folder, since nothing is checked here.
QUrl viewURL(const char *file)
{
    return QUrl(QStringLiteral("qrc:/qt/qml/Tavikly/Windows/views/") + QLatin1String(file));
}
} // namespace

std::optional<QUrl> WindowManagerModule::dashboardAccessory(AppServices &)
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

QList<ModuleMenuSection> WindowManagerModule::menuSections(AppServices &, const MenuBarActions &)
{
    return {{QStringLiteral("windows.shortcuts"), 20, QStringLiteral("Windows"), false, std::nullopt,
             viewURL("WindowsMenuSection.qml")}};
}

QObject *WindowManagerModule::viewServices(AppServices &environment)
{
    // The object belongs to WindowsPackage; callers get a pointer to it and must not delete it.
    return &environment.service<WindowViewServices>();
}
