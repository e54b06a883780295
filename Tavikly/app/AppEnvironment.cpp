// SPDX-License-Identifier: GPL-3.0-or-later
#include "AppEnvironment.h"

#include "AppNotifications.h"
#include "DemonstrationSeed.h"
#include "FeaturePackage.h"
#include "FeaturePackages.h"

#include "AppSettings.h"
#include "AppState.h"
#include "ClipboardHistory.h"
#include "CommandRegistry.h"
#include "HotKeyChanges.h"
#include "HotKeyCoordinator.h"
#include "HotKeyService.h"
#include "InstallFingerprint.h"
#include "LinkActions.h"
#include "LaunchAtLoginService.h"
#include "MainWindowPresenter.h"
#include "MediaControlling.h"
#include "ModuleCatalog.h"
#include "ModuleRegistry.h"
#include "NotchStaging.h"
#include "TavikModule.h"
#include "PermissionAccess.h"
#include "PermissionHelp.h"
#include "PermissionService.h"
#include "SettingsPresenter.h"
#include "ShelfManaging.h"
#include "ShortcutConflictReport.h"
#include "SnapNoticeShowing.h"
#include "SurfacePresenter.h"
#include "TavikError.h"
#include "UpdateService.h"
#include "WindowActionQueue.h"
#include "WindowControlling.h"
#include "WindowSwitching.h"
#include "WorkspaceSeeding.h"
#include "capture/X11WindowCapture.h"
#include "windowserver/ModifierState.h"

#include "accessibility/X11Accessibility.h"
#include "bundle/InstallIdentity.h"
#include "events/X11EventMonitors.h"
#include "events/X11GestureEventSource.h"
#include "hotkeys/X11GlobalHotKeys.h"
#include "hotkeys/X11KeySymbols.h"
#include "keychain/HeldSecretStore.h"
#include "keychain/SecretServiceStore.h"
#include "loginitem/XdgAutostartLoginItem.h"
#include "log/Log.h"
#include "ModelContainerFactory.h"
#include "objectstore/ModelContext.h"
#include "objectstore/StoreError.h"
#include "pasteboard/X11Pasteboard.h"
#include "defaults/UserDefaults.h"
#include "scheduler/QtScheduler.h"
#include "screens/X11Screens.h"
#include "updates/Updater.h"
#include "sharing/PortalSharingServices.h"
#include "eds/SystemCalendarSource.h"
#include "multimedia/QtCameraBackend.h"
#include "nowplaying/MprisNowPlayingPlayers.h"
#include "appwindows/QtWindowRegistry.h"
#include "appwindows/WindowOcclusion.h"
#include "windowserver/XTestKeystrokePoster.h"
#include "workspace/X11SystemWorkspace.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>

namespace
{
// The text an error gives the user, whichever layer raised it.
QString describe(const std::exception &error)
{
    if (const auto *tavik = dynamic_cast<const TavikError *>(&error))
        return tavik->message();
    if (const auto *store = dynamic_cast<const StoreError *>(&error))
        return store->description();
    return QString::fromUtf8(error.what());
}

template<typename T, typename Make>
T *givenOr(T *given, std::unique_ptr<T> &owned, Make make)
{
    if (given)
        return given;
    owned = make();
    return owned.get();
}

//! The object store \a given makes (the application's when empty), or temporary storage when it
//! cannot be opened, which \a state's banner then tells.
std::shared_ptr<ModelContainer> openObjectStore(const std::function<std::shared_ptr<ModelContainer>(bool)> &given, bool inMemory,
                                                AppState &state)
{
    const auto make = given ? given : std::function<std::shared_ptr<ModelContainer>(bool)>(&ModelContainerFactory::make);
    try {
        return make(inMemory);
    } catch (const std::exception &error) {
        const QString first = describe(error);
        Logger::write(LogMessages::persistentStorageFailed, {first});
        try {
            std::shared_ptr<ModelContainer> temporary = make(true);
            state.showBanner(AppEnvironment::temporaryStorageBanner, AppBanner::Style::error);
            return temporary;
        } catch (const std::exception &second) {
            qFatal("The object store could not be opened (%s), nor temporary storage (%s)", qPrintable(first),
                   qPrintable(describe(second)));
        }
    }
}

//! Tells \a environment's screenParametersChanged() of every change of a screen's geometry, of the screens and of the primary one.
void followScreens(AppEnvironment &environment)
{
    auto *application = qobject_cast<QGuiApplication *>(QCoreApplication::instance());
    if (!application)
        return;
    AppEnvironment *receiver = &environment;
    auto watch = [receiver](QScreen *screen) {
        QObject::connect(screen, &QScreen::geometryChanged, receiver, &AppEnvironment::screenParametersChanged);
        QObject::connect(screen, &QScreen::availableGeometryChanged, receiver, &AppEnvironment::screenParametersChanged);
    };
    for (QScreen *screen : application->screens())
        watch(screen);
    QObject::connect(application, &QGuiApplication::screenAdded, receiver, [receiver, watch](QScreen *screen) {
        watch(screen);
        Q_EMIT receiver->screenParametersChanged();
    });
    QObject::connect(application, &QGuiApplication::screenRemoved, receiver, &AppEnvironment::screenParametersChanged);
    QObject::connect(application, &QGuiApplication::primaryScreenChanged, receiver, &AppEnvironment::screenParametersChanged);
}
} // namespace

AppEnvironment::AppEnvironment(bool inMemory, UserDefaults &defaults, HotKeyRegistering *hotKeys,
                               WindowGestureMonitoring *gestures, System system, QObject *parent)
    : QObject(parent)
    , m_system(std::move(system))
    , m_defaults(defaults)
    , m_gestureReplacement(gestures)
    , m_notifications(std::make_unique<AppNotifications>())
    , m_modulesStarted(!m_system.modulesStartLater)
{
    connect(this, &AppEnvironment::screenParametersChanged, m_notifications.get(), &AppNotifications::screenParametersChanged);
    m_packages = FeaturePackages::make(FeaturePackages::Options{m_system.makeClipboardEncryptor});

    makeSystem();
    readArgumentsAndSettings(defaults);
    makePresenters();
    makePermissions(defaults);
    makeStores(inMemory, hotKeys);
    makePackagesAndModules();
    makeUpdates(defaults);
    followScreens(*this);
    installPresenterActions();
    makeCoordinators();
    start();
}

void AppEnvironment::makeSystem()
{
    // The system underneath, made over the real desktop unless handed over: the X11 backends on
    // the one display, each event reader with a connection of its own to it.
    const XcbDisplay &display = m_display;
    m_scheduler = givenOr(m_system.scheduler, m_ownedScheduler, [] { return std::make_unique<QtScheduler>(); });
    m_accessibility = givenOr(m_system.accessibility, m_ownedAccessibility, [&] { return std::make_unique<X11Accessibility>(display); });
    m_screens = givenOr(m_system.screens, m_ownedScreens, [&] { return std::make_unique<X11Screens>(display); });
    m_windowCapture = givenOr(m_system.windowCapture, m_ownedWindowCapture, [&] { return std::make_unique<X11WindowCapture>(display); });
    m_eventMonitors = givenOr(m_system.eventMonitors, m_ownedEventMonitors, [&] { return std::make_unique<X11EventMonitors>(display); });
    m_windows = givenOr(m_system.windows, m_ownedWindows, [] { return std::make_unique<QtWindowRegistry>(); });
    m_workspace = givenOr(m_system.workspace, m_ownedWorkspace, [&] { return std::make_unique<X11SystemWorkspace>(display); });
    m_pasteboard = givenOr(m_system.pasteboard, m_ownedPasteboard, [&] { return std::make_unique<X11Pasteboard>(display); });
    m_sharing = givenOr(m_system.sharing, m_ownedSharing, [] { return std::make_unique<PortalSharingServices>(); });
    m_camera = givenOr(m_system.camera, m_ownedCamera, []() -> std::unique_ptr<CameraBackend> { return std::make_unique<QtCameraBackend>(); });
    m_nowPlayingPlayers = givenOr(m_system.nowPlayingPlayers, m_ownedNowPlayingPlayers,
                                  [this]() -> std::unique_ptr<NowPlayingPlayers> { return std::make_unique<MprisNowPlayingPlayers>(*m_scheduler); });
    m_keystrokes = givenOr(m_system.keystrokes, m_ownedKeystrokes, [&] { return std::make_unique<XTestKeystrokePoster>(display); });
    m_modifierState = givenOr(m_system.modifierState, m_ownedModifierState, [&] { return std::make_unique<X11ModifierState>(display); });
    m_keySymbols = givenOr(m_system.keySymbols, m_ownedKeySymbols, [&] { return std::make_unique<X11KeySymbols>(display); });
    m_keyring = givenOr(m_system.clipboardKeyring, m_ownedKeyring, [] { return std::make_unique<SecretServiceStore>(); });
    if (!m_modulesStarted) {
        m_heldKeyring = std::make_unique<HeldSecretStore>(*m_keyring);
        m_keyring = m_heldKeyring.get();
    }
    m_identity = m_system.identity ? m_system.identity : &InstallIdentity::running();
}

void AppEnvironment::readArgumentsAndSettings(UserDefaults &defaults)
{
    // 2. The arguments, read once.
    m_arguments = m_system.arguments ? *m_system.arguments : QCoreApplication::arguments();

    // A write that does not reach the settings file (a full disk, a folder that cannot be
    // written) is told once, on a later turn, when the state and the notice are there.
    defaults.setWriteFailureHandler([self = QPointer<AppEnvironment>(this)](const QString &reason) {
        if (!self || self->m_settingsNotSavedTold)
            return;
        self->m_settingsNotSavedTold = true;
        self->m_scheduler->post([self, reason] {
            if (self)
                self->reportSettingsNotSaved(reason);
        });
    });

    // 3–5. Settings, the install check, then the onboarding options; --force-setup wins.
    m_settings = std::make_unique<AppSettings>(defaults);
    InstallFingerprint::checkInstall(defaults, *m_settings, *m_identity);
    if (m_arguments.contains(skipOnboardingOption))
        m_settings->setDidCompleteOnboarding(true);
    if (m_arguments.contains(forceSetupOption))
        m_settings->setDidCompleteOnboarding(false);
}

void AppEnvironment::makePresenters()
{
    // 6–9. State and presenters.
    m_state = std::make_unique<AppState>(*m_scheduler);
    m_linkActions = std::make_unique<LinkActions>(static_cast<AppServices &>(*this));
    m_links = std::make_unique<LinkQueue>(*m_settings, *m_state, *m_scheduler, *m_linkActions);
    m_links->setConfirm(&LinkActions::presentAlert);
    m_surfaces = std::make_unique<SurfacePresenter>();
    m_mainWindowPresenter = std::make_unique<MainWindowPresenter>(*m_windows, *m_scheduler);
    m_settingsPresenter = std::make_unique<SettingsPresenter>(*m_windows);
    m_onboarding = std::make_unique<OnboardingPresenter>(*m_settings, *m_windows, *m_mainWindowPresenter, *m_scheduler);
}

void AppEnvironment::makePermissions(UserDefaults &defaults)
{
    // 10. Permissions. There are no privacy panes here: whatever the calls, a pane link opens
    // the main window's permission section (a message box while setup fills the window).
    QPointer<AppEnvironment> self(this);
    PermissionHelpHandler help = PermissionHelp::permissionHelp(
        *m_state, *m_settings,
        [self] {
            if (self)
                self->mainWindowPresenter().showMainWindow({});
        },
        [self]() -> PermissionService * { return self ? self->m_permissions.get() : nullptr; });
    PermissionSystemCalls calls;
    if (m_system.permissionCalls) {
        calls = *m_system.permissionCalls;
        calls.openURL = PermissionHelp::openingPaneLinksAsHelp(std::move(help), std::move(calls.openURL));
    } else {
        calls = PermissionHelp::systemCalls(defaults, m_display, std::move(help), [self] {
            if (self)
                self->windowRegistry().activateApplication();
        });
    }
    // The server lets one client at a time select swipes on the root, so the probe fails
    // while our own gesture monitor holds them: that monitor is the proof of access.
    calls.inputMonitoringFunctionalChecker = [self = QPointer<AppEnvironment>(this), probe = calls.inputMonitoringFunctionalChecker] {
        if (self) {
            if (const auto *source = dynamic_cast<const X11GestureEventSource *>(self->m_gestureEvents);
                source && source->holdsRootSelection())
                return true;
        }
        return probe && probe();
    };
    m_permissions = std::make_unique<PermissionService>(defaults, *m_scheduler, std::move(calls), *m_identity);
    // What the views read and request permissions through.
    m_permissionAccess = m_system.permissionAccess;
    if (!m_permissionAccess) {
        PermissionService *permissions = m_permissions.get();
        m_ownedPermissionAccess = std::make_unique<PermissionServiceAccess>(*permissions, [permissions] { permissions->revealRunningApp(); });
        m_permissionAccess = m_ownedPermissionAccess.get();
    }
}

void AppEnvironment::makeStores(bool inMemory, HotKeyRegistering *hotKeys)
{
    // 11.
    LoginItem *loginItem = givenOr(m_system.loginItem, m_ownedLoginItem, [] { return std::make_unique<XdgAutostartLoginItem>(); });
    m_launchAtLogin = std::make_unique<LaunchAtLoginService>(*loginItem);

    // 13. The object store, or temporary storage when it cannot be opened.
    m_modelContainer = openObjectStore(m_system.makeModelContainer, inMemory, *m_state);

    // 28. A hot-key service given is stored as it is; the default one is then never made.
    if (hotKeys) {
        m_hotKeys = hotKeys;
    } else {
        m_ownedHotKeys = std::make_unique<HotKeyService>(*m_scheduler, std::make_unique<X11GlobalHotKeys>(m_display));
        m_hotKeys = m_ownedHotKeys.get();
    }
}

void AppEnvironment::makePackagesAndModules()
{
    // 1, 12, 14–16, 18–23, 25–27, 29, 32–34. Each feature package makes its services, in catalogue
    // order, so every package finds those of the packages before it.
    const bool seeding = m_arguments.contains(seedMarketingScreenshotsOption);
    for (const std::unique_ptr<FeaturePackage> &package : m_packages)
        package->initialize(*this);
    for (const std::unique_ptr<FeaturePackage> &package : m_packages)
        package->extensionsInitialized(*this);

    // 17 and 24. Demonstration runs show everything, after --force-setup.
    if (seeding) {
        m_settings->setDidCompleteOnboarding(true);
        m_settings->setEnabledModules(QSet<ModuleID>(ModuleCatalog::ids().cbegin(), ModuleCatalog::ids().cend()));
        DemonstrationSeed::seed(m_packageServices.get<ClipboardHistory>(), m_packageServices.get<WorkspaceSeeding>(),
                                m_packageServices.get<ShelfManaging>(),
                                m_system.demonstrationFolder.isEmpty() ? DemonstrationSeed::defaultFolder() : m_system.demonstrationFolder);
    }

    // 30. The running set is known from here on; nothing starts before step 41.
    AppSettings *settings = m_settings.get();
    std::vector<std::unique_ptr<TavikModule>> modules;
    if (m_system.makeModules) {
        modules = m_system.makeModules();
    } else {
        for (const std::unique_ptr<FeaturePackage> &package : m_packages) {
            for (std::unique_ptr<TavikModule> &module : package->makeModules(*this))
                modules.push_back(std::move(module));
        }
    }
    m_modules = std::make_unique<ModuleRegistry>(std::move(modules), [settings] { return settings->enabledModules(); });
    m_modules->refresh();
}

void AppEnvironment::makeUpdates(UserDefaults &defaults)
{
    // 31.
    AppState *state = m_state.get();
    auto updateBanner = [state](const QString &message) { state->showBanner(message, AppBanner::Style::information); };
    m_updates = std::make_unique<UpdateService>(m_system.makeUpdater ? m_system.makeUpdater() : Updater::makeConfigured(defaults),
                                                defaults, updateBanner);
    m_updates->setFailureHandler([state](const QString &message) { state->showBanner(message, AppBanner::Style::error); });
}

void AppEnvironment::makeCoordinators()
{
    // 36–37. The closures reach the environment without owning it.
    QPointer<AppEnvironment> weakSelf(this);
    ModuleRegistry *moduleRegistry = m_modules.get();
    const HotKeyCoordinator::Groups groups = [moduleRegistry, weakSelf] {
        if (!weakSelf)
            return QList<HotKeyCoordinator::Group>{};
        QList<HotKeyCoordinator::Group> groups = moduleRegistry->hotKeyGroups(*weakSelf);
        for (HotKeyCoordinator::Group &group : groups) {
            for (ModuleHotKey &key : group.keys)
                key.bindings = weakSelf->heldUntilModulesStart(std::move(key.bindings));
        }
        return groups;
    };
    m_hotKeyCoordinator = std::make_unique<HotKeyCoordinator>(*m_hotKeys, *m_settings, groups);
    m_hotKeyChanges = std::make_unique<HotKeyChanges>(*m_hotKeys, *m_settings, groups);
    m_commands = std::make_unique<CommandRegistry>(
        *m_state, [moduleRegistry](const ModuleID &id) { return moduleRegistry->running().contains(id); },
        [moduleRegistry, weakSelf] { return weakSelf ? moduleRegistry->commands(*weakSelf) : QList<CommandDescriptor>{}; },
        [moduleRegistry](AppSection section) -> std::optional<ModuleID> {
            if (TavikModule *module = moduleRegistry->module(section))
                return module->descriptor().id;
            return std::nullopt;
        },
        *m_workspace, *m_scheduler, [weakSelf] {
            // Activating the application shows its main window here, even a closed one.
            if (weakSelf)
                weakSelf->mainWindowPresenter().showMainWindow({});
        });
    // Built before any module starts. Modules that start after the main window's first frame
    // build it as they start instead: here, it would read every window and application folder
    // before that frame for nobody, as a link's command and its question rebuild it first.
    if (m_modulesStarted)
        m_commands->rebuild();

    // The window-action queue: one action at a time, outcomes as a banner and a snap notice.
    AppState *state = m_state.get();
    SnapNoticeShowing *notice = &m_packageServices.get<SnapNoticeShowing>();
    WindowControlling *windowManagerService = &m_packageServices.get<WindowControlling>();
    const ModuleID windowManagement(QStringLiteral("windowManagement"));
    m_windowActions = std::make_unique<WindowActionQueue>(
        *m_scheduler,
        WindowActionQueue::Outlets{[moduleRegistry, windowManagement] { return moduleRegistry->running().contains(windowManagement); },
                                   [windowManagerService](WindowAction action) { return windowManagerService->perform(action); },
                                   [state](const QString &message, AppBanner::Style style) { state->showBanner(message, style); },
                                   [notice](const QString &message, AppBanner::Style style) { notice->show(message, style); }});
    connect(m_windowActions.get(), &WindowActionQueue::snapQueueChanged, this, &AppEnvironment::snapQueueChanged);
    connect(state, &AppState::notSaved, this, [notice](const QString &message) { notice->show(message, AppBanner::Style::error); });
}

void AppEnvironment::start()
{
    // A chord changed in the app can settle the last conflict; its banner has then said its piece.
    connect(m_settings.get(), &AppSettings::shortcutConflictsChanged, this,
            [this] { ShortcutConflictReport::clearWhenResolved(*m_settings, *m_state, m_conflictBanner); });
    // 38–42. Hot keys first, so a conflict is reported before any module runs.
    m_hotKeyCoordinator->apply();
    reportShortcutConflicts();
    m_modules->attach(this);
    // The application starts them once its main window has drawn. The clipboard's capture starts
    // at once, so that a copy made as the window shows is kept, and is left out of that start
    // (m_startedEarly): started again, it would ask the keyring a second time. The command list
    // is built again once the modules run, here or as the application starts them: before that
    // it would list again what it listed when made.
    if (m_modulesStarted) {
        m_modules->startRunningModules();
        m_commands->rebuild();
    } else if (m_modules->running().contains(clipboardHistoryModule)) {
        m_startedEarly.insert(clipboardHistoryModule);
        if (TavikModule *clipboard = m_modules->module(clipboardHistoryModule))
            clipboard->start(*this);
    }

    // 43.
    if (!m_settings->didCompleteOnboarding())
        m_onboarding->startPresentation();
}

AppEnvironment::~AppEnvironment()
{
    m_defaults.setWriteFailureHandler({});
    // Modules stop reaching services that are about to go.
    if (m_modules)
        m_modules->attach(nullptr);
}

void AppEnvironment::showStaticSwitcherPanel()
{
    m_packageServices.get<WindowSwitching>().showStaticPanel();
}

GestureEventSource &AppEnvironment::gestureEvents()
{
    if (!m_gestureEvents)
        m_gestureEvents = givenOr(m_system.gestureEvents, m_ownedGestureEvents, [this] { return std::make_unique<X11GestureEventSource>(m_display); });
    return *m_gestureEvents;
}

WindowOcclusion &AppEnvironment::windowOcclusion() const
{
    if (!m_windowOcclusion)
        m_windowOcclusion = std::make_unique<WindowOcclusion>(m_display);
    return *m_windowOcclusion;
}

std::unique_ptr<CalendarSource> AppEnvironment::makeCalendarSource() const
{
    if (m_system.makeCalendarSource)
        return m_system.makeCalendarSource();
    return makeSystemCalendarSource();
}

void AppEnvironment::installPresenterActions()
{
    QPointer<AppEnvironment> self(this);
    m_surfaces->setHandler(AppSurface::vesk, [self] {
        if (self)
            self->packageServices().get<NotchStaging>().toggle();
    });
    m_surfaces->setHandler(AppSurface::shelf, SurfacePresenter::shelfHandler(*m_state, *m_mainWindowPresenter));
    m_settingsPresenter->setCustomOpen([self] {
        if (self)
            self->openSettingsWindow();
    });
}

ModuleHotKey::Bindings AppEnvironment::heldUntilModulesStart(ModuleHotKey::Bindings bindings)
{
    if (!bindings)
        return bindings;
    QPointer<AppEnvironment> self(this);
    return [self, bindings = std::move(bindings)](const KeyChord &chord) {
        QList<HotKeyBinding> made = bindings(chord);
        for (HotKeyBinding &binding : made) {
            binding.handler = [self, handler = std::move(binding.handler)] {
                if (!self || !handler)
                    return;
                if (self->m_modulesStarted)
                    handler();
                else
                    self->m_heldChords.push_back(handler);
            };
        }
        return made;
    };
}

void AppEnvironment::releaseHeldChords()
{
    // In the order they were pressed.
    const std::vector<std::function<void()>> held = std::exchange(m_heldChords, {});
    for (const std::function<void()> &handler : held)
        handler();
}

const WindowSnapQueue &AppEnvironment::snapQueue() const
{
    return m_windowActions->snapQueue();
}

void AppEnvironment::performWindowAction(WindowAction action)
{
    m_windowActions->performWindowAction(action);
}

void AppEnvironment::reportShortcutConflicts()
{
    SnapNoticeShowing *notice = &m_packageServices.get<SnapNoticeShowing>();
    m_conflictBanner = ShortcutConflictReport::report(*m_settings, *m_state,
                                                      [notice](const QString &message) { notice->show(message, AppBanner::Style::error); });
}

void AppEnvironment::reportSettingsNotSaved(const QString &reason)
{
    m_state->reportNotSaved(QStringLiteral("Settings could not be saved (%1). Changes made now last only until Tavikly quits.").arg(reason));
}

void AppEnvironment::openSection(const QString &section)
{
    if (const std::optional<AppSection> parsed = fromRawValue<AppSection>(section)) {
        m_state->setSelectedSection(*parsed);
        m_mainWindowPresenter->showMainWindow({});
    }
}

void AppEnvironment::openSettingsWindow()
{
    m_settingsPresenter->openSettingsWindow(*m_state);
}

void AppEnvironment::presentOnboardingIfNeeded(const std::function<void()> &openWindow)
{
    m_onboarding->presentIfNeeded(openWindow);
}

void AppEnvironment::refreshMediaIfNeeded()
{
    if (m_settings->didCompleteOnboarding() && m_modules->running().contains(ModuleID(QStringLiteral("media"))))
        m_packageServices.get<MediaControlling>().refresh();
}

void AppEnvironment::setConfirmExternalRequest(ConfirmExternalRequest confirm)
{
    m_links->setConfirm(std::move(confirm));
    Q_EMIT confirmExternalRequestChanged();
}

#include "moc_AppEnvironment.cpp"
