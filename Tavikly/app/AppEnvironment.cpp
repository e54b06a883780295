// SPDX-License-Identifier: GPL-3.0-or-later
#include "AppEnvironment.h"

#include "AppSettings.h"
#include "AppState.h"
#include "CalendarService.h"
#include "CameraMirrorService.h"
#include "ClipboardCryptoService.h"
#include "ClipboardService.h"
#include "CommandRegistry.h"
#include "HotKeyCoordinator.h"
#include "HotKeyService.h"
#include "InstallFingerprint.h"
#include "LaunchAtLoginService.h"
#include "MainWindowPresenter.h"
#include "MediaService.h"
#include "ModuleCatalog.h"
#include "ModuleRegistry.h"
#include "TavikModule.h"
#include "PermissionService.h"
#include "ProfileService.h"
#include "ScreensGeometryProvider.h"
#include "SettingsPresenter.h"
#include "ShelfService.h"
#include "ShortcutConflictReport.h"
#include "SnapNoticePresenter.h"
#include "SurfacePresenter.h"
#include "TavikError.h"
#include "TavikNotchController.h"
#include "UpdateService.h"
#include "WindowActionQueue.h"
#include "WindowActivityService.h"
#include "WindowCatalogService.h"
#include "WindowGestureService.h"
#include "WindowInteractionTracker.h"
#include "WindowManagerService.h"
#include "WindowPreviewService.h"
#include "capture/X11WindowCapture.h"
#include "WindowSwitcherController.h"
#include "windowserver/ModifierState.h"
#include "WindowViewServices.h"
#include "WorkspaceService.h"

#include "accessibility/X11Accessibility.h"
#include "bundle/InstallIdentity.h"
#include "events/X11EventMonitors.h"
#include "events/X11GestureEventSource.h"
#include "log/Log.h"
#include "objectstore/ModelContainerFactory.h"
#include "objectstore/ModelContext.h"
#include "objectstore/StoreError.h"
#include "pasteboard/X11Pasteboard.h"
#include "scheduler/QtScheduler.h"
#include "screens/X11Screens.h"
#include "windows/QtWindowRegistry.h"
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
} // namespace

AppEnvironment::AppEnvironment(bool inMemory, UserDefaults &defaults, HotKeyRegistering *hotKeys,
                               WindowGestureMonitoring *gestures, System system, QObject *parent)
    : QObject(parent)
    , m_system(std::move(system))
{
    // The system underneath, made over the real desktop unless handed over.
    m_scheduler = givenOr(m_system.scheduler, m_ownedScheduler, [] { return std::make_unique<QtScheduler>(); });
    m_accessibility = givenOr(m_system.accessibility, m_ownedAccessibility, [] { return std::make_unique<X11Accessibility>(); });
    m_screens = givenOr(m_system.screens, m_ownedScreens, [] { return std::make_unique<X11Screens>(); });
    m_windowCapture = givenOr(m_system.windowCapture, m_ownedWindowCapture, [] { return std::make_unique<X11WindowCapture>(); });
    m_eventMonitors = givenOr(m_system.eventMonitors, m_ownedEventMonitors, [] { return std::make_unique<X11EventMonitors>(); });
    m_windows = givenOr(m_system.windows, m_ownedWindows, [] { return std::make_unique<QtWindowRegistry>(); });
    m_workspace = givenOr(m_system.workspace, m_ownedWorkspace, [] { return std::make_unique<X11SystemWorkspace>(); });
    m_pasteboard = givenOr(m_system.pasteboard, m_ownedPasteboard, [] { return std::make_unique<X11Pasteboard>(); });
    m_keystrokes = givenOr(m_system.keystrokes, m_ownedKeystrokes, [] { return std::make_unique<XTestKeystrokePoster>(); });
    m_identity = m_system.identity ? m_system.identity : &InstallIdentity::running();

    // 1. Field defaults.
    m_snapNotice = std::make_unique<SnapNoticePresenter>(*m_screens, *m_scheduler);
    m_confirmExternalRequest = [this](const QString &description) { return presentExternalRequestAlert(description); };

    // 2. The arguments, read once.
    m_arguments = m_system.arguments ? *m_system.arguments : QCoreApplication::arguments();

    // 3–5. Settings, the install check, then the onboarding options; --force-setup wins.
    m_settings = std::make_unique<AppSettings>(defaults);
    InstallFingerprint::checkInstall(defaults, *m_settings, *m_identity);
    if (m_arguments.contains(skipOnboardingOption))
        m_settings->setDidCompleteOnboarding(true);
    if (m_arguments.contains(forceSetupOption))
        m_settings->setDidCompleteOnboarding(false);

    // 6–9. State and presenters.
    m_state = std::make_unique<AppState>(*m_scheduler);
    m_surfaces = std::make_unique<SurfacePresenter>();
    m_mainWindowPresenter = std::make_unique<MainWindowPresenter>(*m_windows, *m_scheduler);
    m_settingsPresenter = std::make_unique<SettingsPresenter>(*m_windows);

    // 10. Permissions. There are no privacy panes here: whatever the calls, a pane link opens
    // the main window's permission section (a message box while setup fills the window).
    QPointer<AppEnvironment> self(this);
    PermissionService::PermissionHelpHandler help = PermissionService::permissionHelp(
        *m_state, *m_settings,
        [self] {
            if (self)
                self->mainWindowPresenter().showMainWindow({});
        },
        [self]() -> PermissionService * { return self ? self->m_permissions.get() : nullptr; });
    PermissionSystemCalls calls;
    if (m_system.permissionCalls) {
        calls = *m_system.permissionCalls;
        calls.openURL = PermissionService::openingPaneLinksAsHelp(std::move(help), std::move(calls.openURL));
    } else {
        calls = PermissionService::systemCalls(defaults, std::move(help), [self] {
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

    // 11–12.
    m_launchAtLogin = m_system.loginItem ? std::make_unique<LaunchAtLoginService>(*m_system.loginItem)
                                         : std::make_unique<LaunchAtLoginService>();
    m_windowInteractionTracker =
        std::make_unique<WindowInteractionTracker>(*m_accessibility, *m_screens, *m_eventMonitors, *m_scheduler);

    // 13. The object store, or temporary storage when it cannot be opened.
    openObjectStore(inMemory);

    // 14. Window management reads the gap at each use.
    AppSettings *settings = m_settings.get();
    m_windowManager = std::make_unique<WindowManagerService>(
        *m_permissions, *m_windowInteractionTracker, [settings] { return settings->windowGap(); }, *m_accessibility,
        *m_screens, *m_scheduler);

    // 15–16. The clipboard, with or without its encryptor.
    std::shared_ptr<ClipboardCryptoService> encryptor = openClipboardEncryptor();
    m_clipboard = std::make_unique<ClipboardService>(std::make_unique<ModelContext>(m_modelContainer), encryptor,
                                                     ClipboardRetentionPolicy::standard());
    // Clearing a history whose key was unavailable is the reset that lets it try the key again.
    m_clipboard->setEncryptorFactory([this]() -> std::shared_ptr<PayloadEncrypting> { return openClipboardEncryptor(); });
    m_clipboard->setPasteboard(m_pasteboard, m_scheduler);
    m_clipboard->setPasteBack(m_workspace, m_keystrokes);
    m_clipboard->observeApplicationActivation(*m_accessibility);
    m_clipboard->reload();

    // 17. Demonstration runs show everything, after --force-setup.
    const bool seeding = m_arguments.contains(seedMarketingScreenshotsOption);
    if (seeding) {
        m_settings->setDidCompleteOnboarding(true);
        m_settings->setEnabledModules(QSet<ModuleID>(ModuleCatalog::ids().cbegin(), ModuleCatalog::ids().cend()));
    }

    // 18–23.
    Accessibility *accessibility = m_accessibility;
    m_workspaces = std::make_unique<WorkspaceService>(std::make_unique<ModelContext>(m_modelContainer), *m_windowManager, *m_workspace,
                                                      *m_scheduler, [accessibility] { return accessibility->isProcessTrusted(); });
    m_workspaces->reload();
    m_windowCatalog = std::make_unique<WindowCatalogService>(*m_accessibility, *m_screens, *m_windowManager, *m_windowInteractionTracker,
                                                             [settings] { return settings->ignoredWindowSwitcherApps(); });
    m_windowPreviews = std::make_unique<WindowPreviewService>(*m_windowCapture, *m_scheduler,
                                                              [windowManager = m_windowManager.get()] { return windowManager->primaryScreenMaxY(); });
    // Launches, quits, hides and activations come from the accessibility layer; screen changes,
    // the application's own announcements included, from this environment.
    m_windowActivity = std::make_unique<WindowActivityService>(
        *m_scheduler, QList<WindowActivityService::EventSource>{
                          WindowActivityService::signalSource(m_accessibility, &Accessibility::applicationActivated),
                          WindowActivityService::signalSource(m_accessibility, &Accessibility::applicationsChanged),
                          WindowActivityService::signalSource(this, &AppEnvironment::screenParametersChanged)});
    m_profiles = std::make_unique<ProfileService>(*m_workspaces, *m_settings);
    m_profiles->refresh();
    m_shelf = std::make_unique<ShelfService>(defaults, *m_clipboard);

    // 24.
    if (seeding)
        seedMarketingScreenshots(*m_clipboard, *m_workspaces, *m_shelf);

    // 25–27.
    m_media = std::make_unique<MediaService>([settings] { return settings->enhancedMediaDetectionEnabled(); });
    m_calendar = std::make_unique<CalendarService>();
    m_cameraMirror = std::make_unique<CameraMirrorService>();

    // 28–29. Replacements are stored as given; the default services are then never made.
    if (hotKeys) {
        m_hotKeys = hotKeys;
    } else {
        m_ownedHotKeys = std::make_unique<HotKeyService>(*m_scheduler);
        m_hotKeys = m_ownedHotKeys.get();
    }
    if (gestures) {
        m_windowGestures = gestures;
    } else {
        m_gestureEvents =
            givenOr(m_system.gestureEvents, m_ownedGestureEvents, [] { return std::make_unique<X11GestureEventSource>(); });
        m_ownedWindowGestures = std::make_unique<WindowGestureService>(*m_gestureEvents, *m_scheduler);
        m_windowGestures = m_ownedWindowGestures.get();
    }

    // 30. The running set is known from here on; nothing starts before step 41.
    m_modules = std::make_unique<ModuleRegistry>(m_system.makeModules ? m_system.makeModules() : ModuleCatalog::makeModules(),
                                                 [settings] { return settings->enabledModules(); });
    m_modules->refresh();

    // 31.
    AppState *state = m_state.get();
    auto updateBanner = [state](const QString &message) { state->showBanner(message, AppBanner::Style::information); };
    m_updates = m_system.makeUpdater ? std::make_unique<UpdateService>(m_system.makeUpdater(), defaults, updateBanner)
                                     : std::make_unique<UpdateService>(defaults, updateBanner);
    m_updates->setFailureHandler([state](const QString &message) { state->showBanner(message, AppBanner::Style::error); });

    // 32.
    // The release watch follows the switcher chord's own modifiers, so a Control-Tab chord cycles too.
    m_switcherController = std::make_unique<WindowSwitcherController>(
        *m_windowCatalog, m_windowPreviews.get(), [settings] { return settings->windowPreviewKind(); }, *m_scheduler, *m_screens,
        [settings] {
            const KeyChord fallback = AppSettings::defaultShortcuts().value(QStringLiteral("switcher"));
            return WindowSwitcherController::chordModifierIsPressed(X11ModifierState::shared(),
                                                                    settings->shortcuts().value(QStringLiteral("switcher"), fallback));
        });

    // 33. The notch, with its two observers; both hold the controller weakly.
    QPointer<AppEnvironment> weakSelf(this);
    m_veskController = std::make_unique<TavikNotchController>(
        [weakSelf]() -> AppEnvironment * { return weakSelf.data(); }, std::make_unique<ScreensGeometryProvider>(*m_screens),
        [settings] { return settings->veskPresentationMode(); });
    TavikNotchController *notch = m_veskController.get();
    notch->permissionRefreshObserver =
        connect(m_permissions.get(), &PermissionService::permissionRefreshRequested, notch, &TavikNotchController::handlePermissionRefresh);
    notch->screenParametersObserver =
        connect(this, &AppEnvironment::screenParametersChanged, notch, &TavikNotchController::handleScreenParametersChange);
    if (auto *application = qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        auto watch = [this](QScreen *screen) {
            connect(screen, &QScreen::geometryChanged, this, &AppEnvironment::screenParametersChanged);
            connect(screen, &QScreen::availableGeometryChanged, this, &AppEnvironment::screenParametersChanged);
        };
        for (QScreen *screen : application->screens())
            watch(screen);
        connect(application, &QGuiApplication::screenAdded, this, [this, watch](QScreen *screen) {
            watch(screen);
            Q_EMIT screenParametersChanged();
        });
        connect(application, &QGuiApplication::screenRemoved, this, &AppEnvironment::screenParametersChanged);
        connect(application, &QGuiApplication::primaryScreenChanged, this, &AppEnvironment::screenParametersChanged);
    }

    // 34. Media events reach the notch, held weakly.
    QPointer<TavikNotchController> weakNotch(notch);
    m_media->onPlayingItemChanged = [weakNotch](const MediaChangeEvent &event) {
        if (weakNotch)
            weakNotch->handlePlayingItemChanged(event);
    };
    m_media->onSnapshotUpdated = [weakNotch](const MediaSessionSnapshot &snapshot) {
        if (weakNotch)
            weakNotch->handleSnapshotUpdated(snapshot);
    };

    // 35.
    installPresenterActions();

    // 36–37. The closures reach the environment without owning it.
    ModuleRegistry *modules = m_modules.get();
    m_hotKeyCoordinator = std::make_unique<HotKeyCoordinator>(*m_hotKeys, *m_settings, [modules, weakSelf] {
        return weakSelf ? modules->hotKeyGroups(*weakSelf) : QList<HotKeyCoordinator::Group>{};
    });
    m_commands = std::make_unique<CommandRegistry>(
        *m_state, [modules](const ModuleID &id) { return modules->running().contains(id); },
        [modules, weakSelf] { return weakSelf ? modules->commands(*weakSelf) : QList<CommandDescriptor>{}; },
        [modules](AppSection section) -> std::optional<ModuleID> {
            if (TavikModule *module = modules->module(section))
                return module->descriptor().id;
            return std::nullopt;
        },
        *m_workspace, *m_scheduler, [weakSelf] {
            if (weakSelf)
                weakSelf->windowRegistry().activateApplication();
        });
    // The list exists from here on, before any module starts or any link can run a command.
    m_commands->rebuild();

    // The window-action queue: one action at a time, outcomes as a banner and a snap notice.
    SnapNoticePresenter *notice = m_snapNotice.get();
    WindowManagerService *windowManager = m_windowManager.get();
    const ModuleID windowManagement(QStringLiteral("windowManagement"));
    m_windowActions = std::make_unique<WindowActionQueue>(
        *m_scheduler,
        WindowActionQueue::Outlets{[modules, windowManagement] { return modules->running().contains(windowManagement); },
                                   [windowManager](WindowAction action) { return windowManager->perform(action); },
                                   [state](const QString &message, AppBanner::Style style) { state->showBanner(message, style); },
                                   [notice](const QString &message, AppBanner::Style style) { notice->show(message, style); }});
    connect(m_windowActions.get(), &WindowActionQueue::snapQueueChanged, this, &AppEnvironment::snapQueueChanged);
    makeViewServices();

    // 38–42. Hot keys first, so a conflict is reported before any module runs.
    m_hotKeyCoordinator->apply();
    reportShortcutConflicts();
    m_modules->attach(this);
    m_modules->startRunningModules();
    m_commands->rebuild();

    // 43.
    if (!m_settings->didCompleteOnboarding())
        startOnboardingPresentation();
}

AppEnvironment::~AppEnvironment()
{
    // Modules stop reaching services that are about to go.
    if (m_modules)
        m_modules->attach(nullptr);
}

void AppEnvironment::openObjectStore(bool inMemory)
{
    auto make = m_system.makeModelContainer ? m_system.makeModelContainer
                                            : std::function<std::shared_ptr<ModelContainer>(bool)>(&ModelContainerFactory::make);
    try {
        m_modelContainer = make(inMemory);
        return;
    } catch (const std::exception &error) {
        const QString first = describe(error);
        Logger::write(LogMessages::persistentStorageFailed, {first});
        try {
            m_modelContainer = make(true);
        } catch (const std::exception &second) {
            qFatal("The object store could not be opened (%s), nor temporary storage (%s)", qPrintable(first),
                   qPrintable(describe(second)));
        }
        m_state->showBanner(temporaryStorageBanner, AppBanner::Style::error);
    }
}

std::shared_ptr<ClipboardCryptoService> AppEnvironment::openClipboardEncryptor()
{
    try {
        return m_system.makeClipboardEncryptor ? m_system.makeClipboardEncryptor() : std::make_shared<ClipboardCryptoService>();
    } catch (const std::exception &error) {
        const QString description = describe(error);
        Logger::write(LogMessages::clipboardEncryptionFailed, {description});
        m_state->showBanner(description, AppBanner::Style::error);
        return nullptr;
    }
}

void AppEnvironment::installPresenterActions()
{
    QPointer<AppEnvironment> self(this);
    m_surfaces->setHandler(AppSurface::vesk, [self] {
        if (self)
            self->veskController().toggle();
    });
    m_surfaces->setHandler(AppSurface::shelf, SurfacePresenter::shelfHandler(*m_state, *m_windows));
    m_mainWindowPresenter->setPrepareDashboard(MainWindowPresenter::dashboardPreparation(*m_settings, *m_state));
    m_settingsPresenter->setCustomOpen([self] {
        if (self)
            self->openSettingsWindow();
    });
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
    SnapNoticePresenter *notice = m_snapNotice.get();
    ShortcutConflictReport::report(*m_settings, *m_state,
                                   [notice](const QString &message) { notice->show(message, AppBanner::Style::error); });
}

void AppEnvironment::openSettingsWindow()
{
    m_settingsPresenter->openSettingsWindow(*m_state);
}

void AppEnvironment::presentOnboardingIfNeeded(const std::function<void()> &openWindow)
{
    if (m_settings->didCompleteOnboarding())
        return;
    m_windows->activateApplication();
    m_mainWindowPresenter->showMainWindow(openWindow ? openWindow : [] {});
}

void AppEnvironment::refreshMediaIfNeeded()
{
    if (m_settings->didCompleteOnboarding() && m_modules->running().contains(ModuleID(QStringLiteral("media"))))
        m_media->refresh();
}

void AppEnvironment::startOnboardingPresentation()
{
    m_onboardingTaskScheduled = true;
    QPointer<AppEnvironment> self(this);
    m_scheduler->after(onboardingFirstPresentationDelay, [self] {
        if (self)
            self->onboardingPresentationTurn(0);
    });
}

void AppEnvironment::onboardingPresentationTurn(int presentations)
{
    if (m_settings->didCompleteOnboarding()) {
        m_onboardingTaskScheduled = false;
        return;
    }
    presentOnboardingIfNeeded();
    if (presentations + 1 >= 2) {
        m_onboardingTaskScheduled = false;
        return;
    }
    QPointer<AppEnvironment> self(this);
    m_scheduler->after(onboardingSecondPresentationDelay, [self, presentations] {
        if (self)
            self->onboardingPresentationTurn(presentations + 1);
    });
}

void AppEnvironment::setConfirmExternalRequest(ConfirmExternalRequest confirm)
{
    m_confirmExternalRequest = std::move(confirm);
    Q_EMIT confirmExternalRequestChanged();
}

#include "moc_AppEnvironment.cpp"
