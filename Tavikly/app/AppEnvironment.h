// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "AppServices.h"
#include "ExternalRequest.h"
#include "LinkQueue.h"
#include "OnboardingPresenter.h"
#include "ModuleDescriptor.h"
#include "ModuleID.h"
#include "WindowAction.h"
#include "WindowSnapResult.h"

#include "permissions/PermissionSystemCalls.h"
#include "xcb/XcbDisplay.h"

#include <QJSValue>
#include <QObject>
#include <QQueue>
#include <QStringList>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class Accessibility;
class AppNotifications;
class AppSettings;
class AppState;
class CalendarSource;
class CameraBackend;
class SecretStore;
class HeldSecretStore;
class CommandRegistry;
class EventMonitors;
class FeaturePackage;
class GestureEventSource;
class HotKeyChanges;
class HotKeyCoordinator;
class HotKeyRegistering;
class InstallIdentity;
class KeySymbols;
class LaunchAtLoginService;
class LinkActions;
class LoginItem;
class MainWindowPresenter;
class ModelContainer;
class ModifierState;
class ModuleRegistry;
class NowPlayingPlayers;
class PayloadEncrypting;
class PermissionService;
class Scheduler;
class Screens;
class SettingsPresenter;
class SharingServices;
class ShelfManaging;
class SurfacePresenter;
class SystemWorkspace;
class Pasteboard;
class KeystrokePoster;
class TavikModule;
class TavikRoute;
class Updater;
class UpdateService;
class UserDefaults;
class WindowActionQueue;
class WindowGestureMonitoring;
class WindowCapture;
class WindowOcclusion;
class WindowRegistry;
class PermissionAccess;

/*!
 * \brief The system the services run against.
 *
 * Every member left empty is made by the environment over the real desktop (X11, the session
 * bus, the real store and keyring) and owned by it, every X11 backend on the one display it
 * holds; tests hand their doubles, which they own.
 */
//! The clipboard's module, which the environment treats apart: its capture starts at once, and the
//! monitoring setting follows whether it runs.
inline const ModuleID clipboardHistoryModule{QStringLiteral("clipboardHistory")};

struct EnvironmentSystem {
    Scheduler *scheduler = nullptr;
    Accessibility *accessibility = nullptr;
    Screens *screens = nullptr;
    WindowCapture *windowCapture = nullptr;
    EventMonitors *eventMonitors = nullptr;
    GestureEventSource *gestureEvents = nullptr;
    WindowRegistry *windows = nullptr;
    SystemWorkspace *workspace = nullptr;
    Pasteboard *pasteboard = nullptr;
    SharingServices *sharing = nullptr;
    CameraBackend *camera = nullptr;
    NowPlayingPlayers *nowPlayingPlayers = nullptr;
    //! Makes each look at the calendars; the Evolution Data Server's when empty.
    std::function<std::unique_ptr<CalendarSource>()> makeCalendarSource;
    KeystrokePoster *keystrokes = nullptr;
    ModifierState *modifierState = nullptr;
    KeySymbols *keySymbols = nullptr;
    const InstallIdentity *identity = nullptr;
    LoginItem *loginItem = nullptr;
    std::optional<PermissionSystemCalls> permissionCalls;
    std::function<std::unique_ptr<Updater>()> makeUpdater;
    //! Opens the object store; the argument says whether it lives in memory only.
    std::function<std::shared_ptr<ModelContainer>(bool inMemory)> makeModelContainer;
    //! Makes the clipboard's encryptor, loading or creating its key; throws when it cannot.
    std::function<std::shared_ptr<PayloadEncrypting>()> makeClipboardEncryptor;
    //! The keyring, which the clipboard key is kept in when makeClipboardEncryptor is empty; the
    //! session's Secret Service when null.
    SecretStore *clipboardKeyring = nullptr;
    //! The process arguments; the application's own when not given.
    std::optional<QStringList> arguments;
    //! Where the demonstration files are written; a private folder of the user when empty.
    QString demonstrationFolder;
    //! What the views read and request permissions through; the permission service's when empty.
    PermissionAccess *permissionAccess = nullptr;
    //! The feature modules to register, in their order; the catalogue's when empty.
    std::function<std::vector<std::unique_ptr<TavikModule>>()> makeModules;
    /*!
     * Whether the running modules wait for startModules() (the application's launch task, once
     * its main window has drawn) instead of starting as the environment is made; a refresh asked
     * before is left to that start. Their hot keys are registered at once all the same; a chord
     * pressed before is held and handled once they have started.
     */
    bool modulesStartLater = false;
};

/*!
 * \brief The one owner of every service of the application, and its application-wide actions.
 *
 * Its constructor is the start-up sequence: it makes each service once, in an order in which
 * every service finds those it needs already made, applies the start-up options, falls back to
 * temporary storage when the store cannot be opened, wires the services together and then
 * brings the running modules up. Modules, commands and views reach every service through it.
 * Back references (modules, hot keys, commands, the notch) hold it weakly. Main thread only.
 */
class AppEnvironment : public QObject, public AppServices
{
    Q_OBJECT

public:
    //! The start-up options, looked up by exact match anywhere among the arguments.
    static constexpr QLatin1String skipOnboardingOption{"--skip-onboarding"};
    static constexpr QLatin1String forceSetupOption{"--force-setup"};
    static constexpr QLatin1String seedMarketingScreenshotsOption{"--seed-marketing-screenshots"};

    static inline const QString temporaryStorageBanner =
        QStringLiteral("Local storage could not be opened. This session is using temporary storage.");

    using ConfirmExternalRequest = LinkQueue::Confirm;

    using System = EnvironmentSystem;

    /*!
     * \brief Builds every service and starts the running modules (unless the system says later).
     *
     * \a inMemory keeps the object store in memory only. \a defaults backs the settings, the
     * install check, the permission marks and the shelf. A \a hotKeys or \a gestures given is
     * stored in place of the default service, which is then not made; both must outlive the
     * environment.
     */
    AppEnvironment(bool inMemory, UserDefaults &defaults, HotKeyRegistering *hotKeys = nullptr,
                   WindowGestureMonitoring *gestures = nullptr, System system = {}, QObject *parent = nullptr);
    ~AppEnvironment() override;

    // The services, each made once during construction and set from then on.
    [[nodiscard]] ModelContainer &modelContainer() const { return *m_modelContainer; }
    [[nodiscard]] std::shared_ptr<ModelContainer> sharedModelContainer() const override { return m_modelContainer; }
    [[nodiscard]] AppSettings &settings() const override { return *m_settings; }
    [[nodiscard]] AppState &state() const override { return *m_state; }
    [[nodiscard]] SurfacePresenter &surfaces() const override { return *m_surfaces; }
    [[nodiscard]] MainWindowPresenter &mainWindowPresenter() const override { return *m_mainWindowPresenter; }
    [[nodiscard]] SettingsPresenter &settingsPresenter() const { return *m_settingsPresenter; }
    [[nodiscard]] PermissionService &permissions() const override { return *m_permissions; }
    [[nodiscard]] LaunchAtLoginService &launchAtLogin() const override { return *m_launchAtLogin; }
    [[nodiscard]] HotKeyRegistering &hotKeys() const override { return *m_hotKeys; }
    [[nodiscard]] CommandRegistry &commands() const override { return *m_commands; }
    [[nodiscard]] HotKeyCoordinator &hotKeyCoordinator() const { return *m_hotKeyCoordinator; }
    [[nodiscard]] HotKeyChanges &hotKeyChanges() const override { return *m_hotKeyChanges; }
    [[nodiscard]] ModuleRegistry &modules() const override { return *m_modules; }
    [[nodiscard]] UpdateService &updates() const override { return *m_updates; }
    [[nodiscard]] WindowActionQueue &windowActions() const { return *m_windowActions; }
    //! What every view reads and requests permissions through.
    [[nodiscard]] PermissionAccess &permissionAccess() const override { return *m_permissionAccess; }
    [[nodiscard]] const WindowSnapQueue &snapQueue() const;

    // The system underneath.
    [[nodiscard]] Accessibility &accessibility() const override { return *m_accessibility; }
    [[nodiscard]] Screens &screens() const override { return *m_screens; }
    [[nodiscard]] WindowCapture &windowCapture() const override { return *m_windowCapture; }
    [[nodiscard]] EventMonitors &eventMonitors() const override { return *m_eventMonitors; }
    [[nodiscard]] Pasteboard &pasteboard() const override { return *m_pasteboard; }
    [[nodiscard]] SharingServices &sharing() const override { return *m_sharing; }
    [[nodiscard]] CameraBackend &camera() const override { return *m_camera; }
    [[nodiscard]] NowPlayingPlayers &nowPlayingPlayers() const override { return *m_nowPlayingPlayers; }
    [[nodiscard]] WindowOcclusion &windowOcclusion() const override;
    [[nodiscard]] std::unique_ptr<CalendarSource> makeCalendarSource() const override;
    [[nodiscard]] KeystrokePoster &keystrokes() const override { return *m_keystrokes; }
    [[nodiscard]] ModifierState &modifierState() const override { return *m_modifierState; }
    [[nodiscard]] KeySymbols &keySymbols() const override { return *m_keySymbols; }
    [[nodiscard]] SecretStore &keyring() const override { return *m_keyring; }
    [[nodiscard]] UserDefaults &defaults() const override { return m_defaults; }
    [[nodiscard]] WindowGestureMonitoring *gestureReplacement() const override { return m_gestureReplacement; }
    [[nodiscard]] GestureEventSource &gestureEvents() override;
    [[nodiscard]] AppNotifications &notifications() override { return *m_notifications; }
    [[nodiscard]] QObject &lifetime() override { return *this; }
    [[nodiscard]] PackageServices &packageServices() override { return m_packageServices; }
    [[nodiscard]] Scheduler &scheduler() const override { return *m_scheduler; }
    [[nodiscard]] WindowRegistry &windowRegistry() const override { return *m_windows; }
    //! The display every X11 backend of the application works on.
    [[nodiscard]] const XcbDisplay &display() const { return m_display; }
    [[nodiscard]] SystemWorkspace &systemWorkspace() const override { return *m_workspace; }
    [[nodiscard]] const QStringList &arguments() const override { return m_arguments; }
    //! The installation this process runs from: identifier, versions, location.
    [[nodiscard]] const InstallIdentity &installIdentity() const override { return *m_identity; }
    //! Whether the onboarding presentation task is waiting for its next turn.
    [[nodiscard]] bool isOnboardingPresentationScheduled() const { return m_onboarding->isScheduled(); }

    // Window actions.
    /*!
     * \brief Carries out \a action on the focused window, one action at a time, reporting the
     * outcome as a banner and a snap notice. While window management is not running, says so.
     */
    void performWindowAction(WindowAction action) override;

    //! Reports the stored shortcuts that clash, as a banner and a snap notice.
    void reportShortcutConflicts();
    //! Tells the user, as a lasting banner and a notice, that the settings file could not be written and why.
    void reportSettingsNotSaved(const QString &reason);
    //! Opens the main window on \a section (an AppSection raw value), as a banner's action does.
    Q_INVOKABLE void openSection(const QString &section);

    // Hooks and onboarding presentation.
    //! Brings the main window forward for onboarding, unless onboarding is complete.
    void presentOnboardingIfNeeded(const std::function<void()> &openWindow = {}) override;
    //! Asks what plays now, once onboarding is complete and the media module runs.
    void refreshMediaIfNeeded() override;

    // Links of the "tavikly" scheme, through the link queue (core/links/LinkQueue).
    //! Parses, confirms and carries out \a url, or shows an error banner; see LinkQueue.
    void handleURL(const QUrl &url);
    //! The links of one delivery, in order; see LinkQueue::handle.
    void handleURLs(const QList<QUrl> &urls);
    [[nodiscard]] const ConfirmExternalRequest &confirmExternalRequest() const { return m_links->confirm(); }
    void setConfirmExternalRequest(ConfirmExternalRequest confirm);

    // Module activation.
    void setModuleEnabled(const ModuleID &id, bool enabled) override;
    void setEnabledModules(const QSet<ModuleID> &modules) override;
    void refreshModules() override;
    //! Starts the running modules when they wait for it (System::modulesStartLater); then as refreshModules().
    void startModules();
    void requestPermissionsForNewModules(const QSet<ModuleID> &ids);
    void completeOnboarding(const QSet<ModuleID> &modules, bool launchAtLogin) override;
    void showStaticSwitcherPanel() override;
    void showNotch() override;


    //! Opens the settings window, or the main window's settings section when there is none.
    void openSettingsWindow() override;

    // What the views (QML) reach; implemented in AppEnvironmentQml.cpp. Views receive the
    // environment as their `environment` property and never make services themselves.
    QML_ELEMENT
    QML_UNCREATABLE("The application makes the one environment")
    Q_MOC_INCLUDE("AppSettings.h")
    Q_MOC_INCLUDE("AppState.h")
    Q_PROPERTY(AppSettings *settings READ settingsForViews CONSTANT)
    Q_PROPERTY(AppState *state READ stateForViews CONSTANT)

public:
    [[nodiscard]] AppSettings *settingsForViews() const;
    [[nodiscard]] AppState *stateForViews() const;
    //! performWindowAction() by the action's raw value; a name that is no action does nothing.
    Q_INVOKABLE void performWindowActionNamed(const QString &action);
    //! setEnabledModules() with module ids; unknown ids are passed on for the rules to drop.
    Q_INVOKABLE void setEnabledModuleNames(const QStringList &modules);
    //! Opens the settings window through the settings presenter.
    Q_INVOKABLE void openSettings();

Q_SIGNALS:
    void snapQueueChanged();
    void confirmExternalRequestChanged();
    //! The screens changed their number, arrangement or size.
    void screenParametersChanged();

private:
    // The constructor's steps, in their order.
    //! The system's backends: the X11 ones on the one display, unless the system hands them in.
    void makeSystem();
    void readArgumentsAndSettings(UserDefaults &defaults);
    void makePresenters();
    void makePermissions(UserDefaults &defaults);
    //! The login item, the object store and the hot keys (\a hotKeys when given).
    void makeStores(bool inMemory, HotKeyRegistering *hotKeys);
    //! Each package's services, in catalogue order, then the modules.
    void makePackagesAndModules();
    void makeUpdates(UserDefaults &defaults);
    //! The hot-key coordinator, the commands and the window-action queue.
    void makeCoordinators();
    //! Hot keys, the modules and setup start.
    void start();
    void installPresenterActions();
    //! \a bindings whose handlers are held while the modules have not started yet.
    [[nodiscard]] ModuleHotKey::Bindings heldUntilModulesStart(ModuleHotKey::Bindings bindings);
    //! The modules have started: the chords pressed before are handled, in order.
    void releaseHeldChords();

    System m_system;
    //! The X display every X11 backend made here is handed; it connects when the first asks.
    XcbDisplay m_display;
    UserDefaults &m_defaults;
    WindowGestureMonitoring *m_gestureReplacement = nullptr;
    std::unique_ptr<AppNotifications> m_notifications;
    QStringList m_arguments;

    // Made here when the system was not handed over.
    std::unique_ptr<Scheduler> m_ownedScheduler;
    std::unique_ptr<Accessibility> m_ownedAccessibility;
    std::unique_ptr<WindowCapture> m_ownedWindowCapture;
    WindowCapture *m_windowCapture = nullptr;
    std::unique_ptr<Screens> m_ownedScreens;
    std::unique_ptr<EventMonitors> m_ownedEventMonitors;
    std::unique_ptr<GestureEventSource> m_ownedGestureEvents;
    std::unique_ptr<WindowRegistry> m_ownedWindows;
    std::unique_ptr<SystemWorkspace> m_ownedWorkspace;
    std::unique_ptr<Pasteboard> m_ownedPasteboard;
    std::unique_ptr<SharingServices> m_ownedSharing;
    std::unique_ptr<CameraBackend> m_ownedCamera;
    std::unique_ptr<NowPlayingPlayers> m_ownedNowPlayingPlayers;
    std::unique_ptr<KeystrokePoster> m_ownedKeystrokes;
    std::unique_ptr<ModifierState> m_ownedModifierState;
    std::unique_ptr<KeySymbols> m_ownedKeySymbols;
    std::unique_ptr<SecretStore> m_ownedKeyring;
    //! Over the keyring until the modules start: its lookups wait for the main window's first frame.
    std::unique_ptr<HeldSecretStore> m_heldKeyring;
    std::unique_ptr<LoginItem> m_ownedLoginItem;
    std::unique_ptr<HotKeyRegistering> m_ownedHotKeys;

    Scheduler *m_scheduler = nullptr;
    Accessibility *m_accessibility = nullptr;
    Screens *m_screens = nullptr;
    EventMonitors *m_eventMonitors = nullptr;
    GestureEventSource *m_gestureEvents = nullptr;
    WindowRegistry *m_windows = nullptr;
    SystemWorkspace *m_workspace = nullptr;
    Pasteboard *m_pasteboard = nullptr;
    SharingServices *m_sharing = nullptr;
    CameraBackend *m_camera = nullptr;
    NowPlayingPlayers *m_nowPlayingPlayers = nullptr;
    //! Made on first use: its connection of its own is opened only for the views that ask.
    mutable std::unique_ptr<WindowOcclusion> m_windowOcclusion;
    KeystrokePoster *m_keystrokes = nullptr;
    ModifierState *m_modifierState = nullptr;
    KeySymbols *m_keySymbols = nullptr;
    SecretStore *m_keyring = nullptr;
    const InstallIdentity *m_identity = nullptr;

    // The services, in start-up order.
    std::unique_ptr<AppSettings> m_settings;
    std::unique_ptr<AppState> m_state;
    //! The banner of the last conflict report, cleared once no conflict is left.
    QUuid m_conflictBanner;
    //! A failed settings write has been told: once is enough for a session.
    bool m_settingsNotSavedTold = false;
    //! The running modules have started, or start as the environment is made; until then
    //! refreshes wait and chords are held in m_heldChords.
    bool m_modulesStarted = false;
    QSet<ModuleID> m_startedEarly;
    std::vector<std::function<void()>> m_heldChords;
    std::unique_ptr<SurfacePresenter> m_surfaces;
    std::unique_ptr<MainWindowPresenter> m_mainWindowPresenter;
    std::unique_ptr<SettingsPresenter> m_settingsPresenter;
    std::unique_ptr<PermissionService> m_permissions;
    std::unique_ptr<LaunchAtLoginService> m_launchAtLogin;
    std::shared_ptr<ModelContainer> m_modelContainer;
    // The feature packages own their services; they go after the modules that use them.
    PackageServices m_packageServices;
    std::vector<std::unique_ptr<FeaturePackage>> m_packages;
    HotKeyRegistering *m_hotKeys = nullptr;
    std::unique_ptr<ModuleRegistry> m_modules;
    std::unique_ptr<UpdateService> m_updates;
    std::unique_ptr<HotKeyCoordinator> m_hotKeyCoordinator;
    std::unique_ptr<HotKeyChanges> m_hotKeyChanges;
    std::unique_ptr<CommandRegistry> m_commands;
    std::unique_ptr<WindowActionQueue> m_windowActions;
    // What the views read and request permissions through.
    std::unique_ptr<PermissionAccess> m_ownedPermissionAccess;
    PermissionAccess *m_permissionAccess = nullptr;

    std::unique_ptr<LinkActions> m_linkActions;
    std::unique_ptr<LinkQueue> m_links;
    std::unique_ptr<OnboardingPresenter> m_onboarding;

};
