// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ModuleID.h"
#include "PackageServices.h"
#include "WindowAction.h"

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QStringList>

#include <functional>
#include <memory>

class Accessibility;
class AppNotifications;
class AppSettings;
class AppState;
class CalendarSource;
class CameraBackend;
class NowPlayingPlayers;
class CommandRegistry;
class EventMonitors;
class GestureEventSource;
class HotKeyChanges;
class HotKeyRegistering;
class InstallIdentity;
class KeySymbols;
class KeystrokePoster;
class LaunchAtLoginService;
class MainWindowPresenter;
class ModelContainer;
class ModifierState;
class ModuleRegistry;
class Pasteboard;
class PermissionAccess;
class PermissionService;
class Scheduler;
class Screens;
class SecretStore;
class SharingServices;
class SurfacePresenter;
class SystemWorkspace;
class UpdateService;
class UserDefaults;
class WindowCapture;
class WindowGestureMonitoring;
class WindowOcclusion;
class WindowRegistry;

/*!
 * \brief What the application hands its feature packages and their modules: the app-wide
 * services, the desktop's backends, the services the packages made, and the app-wide actions.
 *
 * The application's one environment implements it; features reach the application through it
 * alone and never through the environment's own class. Each accessor answers once the
 * application has made what it names (the backends and app-wide services before any package
 * initialises; the module registry and the commands before any module starts). Main thread only.
 */
class AppServices
{
public:
    virtual ~AppServices() = default;

    // The desktop underneath.
    [[nodiscard]] virtual Scheduler &scheduler() const = 0;
    [[nodiscard]] virtual Accessibility &accessibility() const = 0;
    [[nodiscard]] virtual Screens &screens() const = 0;
    [[nodiscard]] virtual WindowCapture &windowCapture() const = 0;
    [[nodiscard]] virtual EventMonitors &eventMonitors() const = 0;
    [[nodiscard]] virtual WindowRegistry &windowRegistry() const = 0;
    [[nodiscard]] virtual SystemWorkspace &systemWorkspace() const = 0;
    [[nodiscard]] virtual Pasteboard &pasteboard() const = 0;
    //! Handing files to other applications and devices.
    [[nodiscard]] virtual SharingServices &sharing() const = 0;
    //! The camera capture behind the camera mirror.
    [[nodiscard]] virtual CameraBackend &camera() const = 0;
    //! The session's media players, followed in process.
    [[nodiscard]] virtual NowPlayingPlayers &nowPlayingPlayers() const = 0;
    //! Which of this process's windows other windows wholly cover; one watch, made on first use.
    [[nodiscard]] virtual WindowOcclusion &windowOcclusion() const = 0;
    //! A new look at the desktop's calendars; connects to nothing until read.
    [[nodiscard]] virtual std::unique_ptr<CalendarSource> makeCalendarSource() const = 0;
    [[nodiscard]] virtual KeystrokePoster &keystrokes() const = 0;
    //! Which modifier keys the keyboard holds right now.
    [[nodiscard]] virtual ModifierState &modifierState() const = 0;
    //! What the keyboard's keys produce.
    [[nodiscard]] virtual KeySymbols &keySymbols() const = 0;
    //! The session's keyring, where secrets are kept.
    [[nodiscard]] virtual SecretStore &keyring() const = 0;
    [[nodiscard]] virtual const InstallIdentity &installIdentity() const = 0;
    [[nodiscard]] virtual UserDefaults &defaults() const = 0;
    [[nodiscard]] virtual const QStringList &arguments() const = 0;
    //! The object store every package's records live in.
    [[nodiscard]] virtual std::shared_ptr<ModelContainer> sharedModelContainer() const = 0;

    // The app-wide services.
    [[nodiscard]] virtual AppSettings &settings() const = 0;
    [[nodiscard]] virtual AppState &state() const = 0;
    [[nodiscard]] virtual SurfacePresenter &surfaces() const = 0;
    [[nodiscard]] virtual MainWindowPresenter &mainWindowPresenter() const = 0;
    [[nodiscard]] virtual PermissionService &permissions() const = 0;
    [[nodiscard]] virtual PermissionAccess &permissionAccess() const = 0;
    [[nodiscard]] virtual HotKeyRegistering &hotKeys() const = 0;
    //! The user's changes of the hot keys' chords, registered at once.
    [[nodiscard]] virtual HotKeyChanges &hotKeyChanges() const = 0;
    [[nodiscard]] virtual ModuleRegistry &modules() const = 0;
    [[nodiscard]] virtual CommandRegistry &commands() const = 0;
    //! The gesture monitor given in place of the default one, or null.
    [[nodiscard]] virtual WindowGestureMonitoring *gestureReplacement() const = 0;
    //! The gesture events of the desktop, made on first use.
    [[nodiscard]] virtual GestureEventSource &gestureEvents() = 0;
    [[nodiscard]] virtual AppNotifications &notifications() = 0;

    //! The object whose end is the end of these services, for holding them weakly.
    [[nodiscard]] virtual QObject &lifetime() = 0;

    //! The services the packages made.
    [[nodiscard]] virtual PackageServices &packageServices() = 0;
    template<typename T>
    [[nodiscard]] T &service()
    {
        return packageServices().get<T>();
    }

    // The app-wide actions.
    virtual void performWindowAction(WindowAction action) = 0;
    virtual void refreshModules() = 0;
    virtual void setModuleEnabled(const ModuleID &id, bool enabled) = 0;
    virtual void setEnabledModules(const QSet<ModuleID> &modules) = 0;
    virtual void openSettingsWindow() = 0;
    //! Shows the notch while its module runs; otherwise says, in an error banner, that it is off.
    virtual void showNotch() = 0;

    // What the application's own windows ask of it.
    [[nodiscard]] virtual LaunchAtLoginService &launchAtLogin() const = 0;
    [[nodiscard]] virtual UpdateService &updates() const = 0;
    //! Brings the main window forward for onboarding, unless onboarding is complete.
    virtual void presentOnboardingIfNeeded(const std::function<void()> &openWindow = {}) = 0;
    //! Asks what plays now, once onboarding is complete and the media module runs.
    virtual void refreshMediaIfNeeded() = 0;
    virtual void completeOnboarding(const QSet<ModuleID> &modules, bool launchAtLogin) = 0;
    //! Shows the window switcher's panel without a chord (a launch option).
    virtual void showStaticSwitcherPanel() = 0;
};

/*!
 * \brief Holds the application's services weakly: hot keys, commands and posted tasks keep one
 * and do nothing once the application has gone.
 */
class WeakAppServices
{
public:
    explicit WeakAppServices(AppServices &services)
        : m_guard(&services.lifetime())
        , m_services(&services)
    {
    }

    explicit operator bool() const { return !m_guard.isNull(); }
    [[nodiscard]] AppServices *data() const { return m_guard ? m_services : nullptr; }
    AppServices *operator->() const { return data(); }
    AppServices &operator*() const { return *data(); }

private:
    QPointer<QObject> m_guard;
    AppServices *m_services;
};
