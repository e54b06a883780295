// SPDX-License-Identifier: GPL-3.0-or-later
#include "AppSettings.h"
#include "AppearanceController.h"
#include "AppState.h"
#include "CommandRegistry.h"
#include "EnvironmentFixture.h"
#include "FakeDesktopAppearance.h"
#include "FakeGlobalHotKeys.h"
#include "HotKeyService.h"
#include "ModuleIDs.h"
#include "SwitcherViewServices.h"
#include "WindowActivityService.h"
#include "WindowCatalogService.h"
#include "WindowSwitcherController.h"
#include "WindowSwitcherModule.h"
#include "views/WindowSwitcherPanel.h"

#include "hotkeys/GlobalHotKeys.h"

#include <QQuickWindow>
#include <QTest>

using namespace std::chrono_literals;

namespace
{
// The same numbers go into a KeyChord for the setting and into press() on the layer, so a test can
// name a key once and check both ends of the path.
constexpr quint32 tabKey = 48;
constexpr quint32 kKey = 40;
// These are the layer's modifier bits. Settings carry KeyChord's bits instead: KeyChord::option
// has to come out as alt here, and KeyChord::command as super.
constexpr quint16 alt = GlobalHotKeys::altModifier;
constexpr quint16 shift = GlobalHotKeys::shiftModifier;
constexpr quint16 super = GlobalHotKeys::superModifier;

using Combination = std::pair<quint32, quint16>;
} // namespace

// Both enums are test data columns below, and QTest keeps column values as QVariants, which need a
// registered meta type.
Q_DECLARE_METATYPE(WindowPreviewKind)
Q_DECLARE_METATYPE(PermissionUsage)

// The module over an environment of doubles, its hot keys through the real hot-key service over
// the layer's double, so a chord reaches the controller as a press would.
class WindowSwitcherModuleTest : public QObject
{
    Q_OBJECT

private:
    // An environment started with one screen, one application (pid 100) and the given number of
    // windows, running the switcher as its one module. Member order matters: members are destroyed
    // from the last up, so hotKeys would go before the environment inside fixture, which holds a
    // plain pointer to it. The destructor therefore ends the environment first.
    struct Fixture {
        // The appearance the application hands the panel, made before the environment and gone after it.
        FakeDesktopAppearance desktop;
        AppearanceController appearance{desktop};
        EnvironmentFixture fixture;
        // Not owned. It points at the double handed over to hotKeys, so tests can press chords and
        // refuse them after the service has taken it.
        FakeGlobalHotKeys *layer = nullptr;
        std::unique_ptr<HotKeyService> hotKeys;

        // What the environment reads at its start (onboarding, screens, windows, the module
        // factory) is put in place before it is made; the appearance and the enabled list are set
        // on it afterwards, and the refresh comes last.
        explicit Fixture(int windows = 3)
        {
            fixture.completeOnboardingBeforeStart();
            fixture.screens.addScreen(1, Rect(0, 0, 1920, 1080), Rect(0, 0, 1920, 1050));
            fixture.accessibility.addApplication(100, QStringLiteral("Editor"));
            // Identifiers start at 1 and the frames are staggered: the third window (i = 2) has
            // identifier 3, the title "Window 3" and its origin at (40, 60).
            for (int i = 0; i < windows; ++i)
                fixture.accessibility.addWindow(quint64(i + 1), 100, QStringLiteral("Window %1").arg(i + 1),
                                                Rect(20 * i, 40 + 10 * i, 600, 400), true);
            // The factory builds a new list at each call, as the modules are move-only pointers
            // handed to the caller.
            fixture.makeModules = [] {
                std::vector<std::unique_ptr<TavikModule>> modules;
                modules.push_back(std::make_unique<WindowSwitcherModule>());
                return modules;
            };
            auto made = std::make_unique<FakeGlobalHotKeys>();
            // The pointer has to be taken here, as made is null once it has been moved into the
            // service below.
            layer = made.get();
            hotKeys = std::make_unique<HotKeyService>(fixture.scheduler, std::move(made));
            // The environment gets the service as a plain pointer, so hotKeys must outlive it.
            fixture.environment = std::make_unique<AppEnvironment>(fixture.inMemory, fixture.defaults, hotKeys.get(), &fixture.gestures,
                                                                   fixture.system());
            controller().setAppearance(&appearance);
            // The list is set before the refresh that acts on it. The same two calls with an empty
            // list stop the module in activityFollowsTheModule.
            environment().setEnabledModules(moduleIDs({"windowSwitcher"}));
            environment().refreshModules();
        }
        // Ends the environment while the hot-key service, the layer and the appearance are still
        // there. A test may have reset it already, and then this does nothing.
        ~Fixture() { fixture.environment.reset(); }

        AppEnvironment &environment() const { return *fixture.environment; }
        [[nodiscard]] WindowSwitcherController &controller() const { return environment().packageServices().get<WindowSwitcherController>(); }
        [[nodiscard]] WindowCatalogService &catalog() const { return environment().packageServices().get<WindowCatalogService>(); }
        // The combinations the layer holds now, as a set, so the order of binding does not matter.
        // Two bindings of the same combination would count as one.
        [[nodiscard]] QSet<Combination> held() const
        {
            QSet<Combination> set;
            for (const auto &[reference, held] : layer->held())
                set.insert({held.keyCode, held.modifiers});
            return set;
        }
        // Changes the switcher's entry in a copy of the table, stores the whole table and
        // refreshes the modules, so the held combinations can be compared straight after the call.
        void setChord(quint32 keyCode, quint64 modifiers)
        {
            ShortcutTable table = environment().settings().shortcuts();
            table.insert(QStringLiteral("switcher"), KeyChord{keyCode, modifiers});
            environment().settings().setShortcuts(table);
            environment().refreshModules();
        }
        // Style and message in one string, such as "success: Focused Editor", or a null string
        // when no banner is shown, so one comparison covers both cases.
        [[nodiscard]] QString bannerText() const
        {
            const auto &banner = environment().state().banner();
            return banner ? banner->styleName() + QStringLiteral(": ") + banner->message : QString();
        }
    };

private Q_SLOTS:
    // No chord is set here, so this covers the default. From rest the reverse chord takes the last
    // window and the forward chord the second one, since the first would be the window already in
    // front of the list.
    void defaultChordBindsForwardAndReverse()
    {
        Fixture f;
        QCOMPARE(f.held(), (QSet<Combination>{{tabKey, alt}, {tabKey, alt | shift}}));
        QVERIFY(f.environment().settings().shortcutConflicts().isEmpty());

        WindowSwitcherController &controller = f.controller();
        const QList<WindowCatalogItem> items = f.catalog().items();
        QCOMPARE(items.size(), 3);
        QVERIFY(f.layer->press(tabKey, alt | shift));
        // Work the press leaves with the manual scheduler has to run before the session is read.
        f.fixture.scheduler.runPending();
        QCOMPARE(controller.sessionState(), SwitcherSessionState::cycling);
        QCOMPARE(controller.selectedID(), items.last().id());
        // Ends the session so that the next press starts a new one. Within this session a forward
        // press would step on from the last window and wrap to the first, not to items.at(1).
        controller.dismiss();

        QVERIFY(f.layer->press(tabKey, alt));
        f.fixture.scheduler.runPending();
        QCOMPARE(controller.sessionState(), SwitcherSessionState::cycling);
        QCOMPARE(controller.selectedID(), items.at(1).id());
        controller.dismiss();
    }

    // The modifiers column is in KeyChord's bits and the expected set in the layer's, so each row
    // also states how one is translated into the other.
    void userChordsAndTheirReverse_data()
    {
        QTest::addColumn<quint32>("keyCode");
        QTest::addColumn<quint64>("modifiers");
        QTest::addColumn<QSet<Combination>>("expected");
        QTest::newRow("command-option-K") << kKey << quint64(KeyChord::command | KeyChord::option)
                                          << QSet<Combination>{{kKey, super | alt}, {kKey, super | alt | shift}};
        QTest::newRow("control-tab") << tabKey << quint64(KeyChord::control)
                                     << QSet<Combination>{{tabKey, GlobalHotKeys::controlModifier},
                                                          {tabKey, GlobalHotKeys::controlModifier | shift}};
        // Device-dependent bits stay on the forward chord only.
        QTest::newRow("keypad bit") << kKey << quint64(KeyChord::option | 0x200000 | 0x1)
                                    << QSet<Combination>{{kKey, alt}, {kKey, alt | shift}};
        // The reverse chord would be the forward one: one binding, no conflict, and the old
        // reverse binding (option-shift-tab) freed for the forward chord.
        QTest::newRow("option-shift-tab") << tabKey << quint64(KeyChord::option | KeyChord::shift)
                                          << QSet<Combination>{{tabKey, alt | shift}};
    }
    // The fixture starts with the default chord bound. Comparing the whole held set therefore also
    // shows that Alt-Tab and its reverse were let go when the user's chord replaced them.
    void userChordsAndTheirReverse()
    {
        QFETCH(quint32, keyCode);
        QFETCH(quint64, modifiers);
        QFETCH(QSet<Combination>, expected);
        Fixture f;
        f.setChord(keyCode, modifiers);
        QCOMPARE(f.held(), expected);
        QVERIFY(f.environment().settings().shortcutConflicts().isEmpty());
    }

    // Alt-Shift-Tab is the reverse of the default chord. Once it is the chosen chord itself, the
    // same press must go forward and select the second window, not the last.
    void shiftChordRunsForward()
    {
        Fixture f;
        f.setChord(tabKey, KeyChord::option | KeyChord::shift);
        QVERIFY(f.layer->press(tabKey, alt | shift));
        f.fixture.scheduler.runPending();
        WindowSwitcherController &controller = f.controller();
        QCOMPARE(controller.selectedID(), f.catalog().items().at(1).id());
        controller.dismiss();
    }

    void applicationsStaticPanelIsTheSwitchers()
    {
        // The launch option's panel reaches the controller through the switcher's face.
        Fixture f;
        f.environment().showStaticSwitcherPanel();
        WindowSwitcherController &controller = f.controller();
        QCOMPARE(controller.sessionState(), SwitcherSessionState::cycling);
        QVERIFY(controller.restrictToVisibleWindowsForCapture());
        // There is no key to let go of when the panel comes from a launch option, so a release
        // watcher would have nothing to wait for and would end the session.
        QVERIFY(!controller.hasReleaseWatcher());
        controller.dismiss();
    }

    // Alt-Tab is already bound when the refusal is set. The chord moves to Control-Tab and back so
    // that Alt-Tab has to be asked for anew; that second request is refused and reported under the
    // shortcut's own name, "switcher".
    void chordTakenElsewhereIsAConflict()
    {
        Fixture f(0);
        f.layer->refuse(tabKey, alt);
        f.setChord(tabKey, KeyChord::control);
        f.setChord(tabKey, KeyChord::option);
        QCOMPARE(f.environment().settings().shortcutConflicts(), QSet<QString>{QStringLiteral("switcher")});
    }

    // The row with 75 windows passes the limit and gives 60 commands; the other two stay below it.
    void commandsListTheFirstSixty_data()
    {
        QTest::addColumn<int>("windows");
        QTest::addColumn<int>("expected");
        QTest::newRow("none") << 0 << 0;
        QTest::newRow("three") << 3 << 3;
        QTest::newRow("seventy-five") << 75 << 60;
    }
    void commandsListTheFirstSixty()
    {
        QFETCH(int, windows);
        QFETCH(int, expected);
        Fixture f(windows);
        // A module made apart from the one the environment runs. It works from the environment
        // passed to each call, so it needs no start of its own.
        WindowSwitcherModule module;
        const QList<CommandDescriptor> commands = module.commands(f.environment());
        const QList<WindowCatalogItem> items = f.catalog().items();
        // The limit belongs to the commands: with 75 windows the catalogue still lists 75.
        QCOMPARE(items.size(), windows);
        QCOMPARE(commands.size(), expected);
        for (int i = 0; i < commands.size(); ++i) {
            // Commands follow the catalogue's order, and the window's own identifier is part of
            // the command's, which openWindowThroughTheRegistry relies on to build one by hand.
            QCOMPARE(commands[i].id, QStringLiteral("open-window.") + items[i].id());
            QCOMPARE(commands[i].title, items[i].title);
            QCOMPARE(commands[i].subtitle, QStringLiteral("Open window in Editor"));
            QCOMPARE(commands[i].category, CommandCategory::window);
            QCOMPARE(commands[i].keywords, (QStringList{QStringLiteral("Editor"), items[i].bundleIdentifier, QStringLiteral("switch"),
                                                        QStringLiteral("focus")}));
            QCOMPARE(commands[i].systemImage, QStringLiteral("macwindow"));
            QCOMPARE(commands[i].surfaces, (QSet<CommandSurface>{CommandSurface::vesk, CommandSurface::url}));
        }
    }

    // The commands are made once and run later, so each has to cope with a window that has closed
    // in between.
    void openWindowBannersOnSuccessOnly()
    {
        Fixture f;
        WindowSwitcherModule module;
        const QList<CommandDescriptor> commands = module.commands(f.environment());
        QCOMPARE(commands.size(), 3);
        commands.at(2).execute();
        QCOMPARE(f.bannerText(), QStringLiteral("success: Focused Editor"));
        QCOMPARE(f.fixture.accessibility.frontmost, std::optional<qint32>(100));

        // Clears the success text first; otherwise it would still be there after the failed
        // command and hide whether that one said anything.
        f.environment().state().dismissBanner();
        // The window has gone with its application since the list was made.
        f.fixture.accessibility.quit(100);
        commands.at(1).execute();
        QCOMPARE(f.bannerText(), QString());
    }

    // Runs the command by its identifier through the environment's registry, without asking the
    // module for its list.
    void openWindowThroughTheRegistry()
    {
        Fixture f;
        const QString id = QStringLiteral("open-window.") + f.catalog().items().at(1).id();
        f.environment().commands().execute(id);
        QCOMPARE(f.bannerText(), QStringLiteral("success: Focused Editor"));
    }

    void statusCountsWithoutReloading_data()
    {
        QTest::addColumn<int>("windows");
        QTest::addColumn<QString>("text");
        QTest::newRow("three") << 3 << "3 windows";
        QTest::newRow("one, in the singular") << 1 << "1 window";
    }
    // A window is added behind the catalogue's back. The status must keep the old count, which
    // shows that asking for it reads the loaded list and not the desktop.
    void statusCountsWithoutReloading()
    {
        QFETCH(int, windows);
        QFETCH(QString, text);
        Fixture f(windows);
        WindowSwitcherModule module;
        QCOMPARE(module.status(f.environment()), (ModuleStatus{text, StatusPillTone::positive}));
        f.fixture.accessibility.addWindow(50, 100, QStringLiteral("Later"), Rect(0, 0, 500, 500));
        QCOMPARE(module.status(f.environment()).text, text);
    }

    void permissionsFollowThePreviewKind_data()
    {
        QTest::addColumn<WindowPreviewKind>("kind");
        QTest::addColumn<PermissionUsage>("screenRecording");
        QTest::newRow("icon") << WindowPreviewKind::icon << PermissionUsage::optional;
        QTest::newRow("still thumbnail") << WindowPreviewKind::stillThumbnail << PermissionUsage::required;
        QTest::newRow("live preview") << WindowPreviewKind::livePreview << PermissionUsage::required;
    }
    // The descriptor is static, so no environment is needed. The list is compared in order,
    // accessibility first; the preview kind changes just the screen recording entry, as icons need
    // no capture.
    void permissionsFollowThePreviewKind()
    {
        QFETCH(WindowPreviewKind, kind);
        QFETCH(PermissionUsage, screenRecording);
        const QList<PermissionRequirement> requirements = WindowSwitcherModule::staticDescriptor().permissions({kind, false});
        QCOMPARE(requirements, (QList<PermissionRequirement>{
                                   {PermissionKind::accessibility, AppCapability::altTabSwitching, PermissionUsage::required},
                                   {PermissionKind::screenRecording, AppCapability::windowThumbnails, screenRecording}}));
    }

    void primaryActionOpensSettings()
    {
        Fixture f;
        WindowSwitcherModule module;
        const auto action = module.primaryAction(f.environment());
        // QVERIFY leaves the test when there is no action, so the dereferences below are reached
        // with one.
        QVERIFY(action);
        QCOMPARE(action->title, QStringLiteral("Open Settings"));
        action->action();
        QCOMPARE(f.environment().state().selectedSection(), AppSection::settings);
    }

    // The views get the package's services over the environment's own parts; their module
    // refresh is the environment's, which renews the permission-refresh token.
    void viewServicesAreThePackages()
    {
        Fixture f;
        WindowSwitcherModule module;
        // The cast gives null for an object of another type, and the check below stops the test
        // before it is used.
        auto *services = qobject_cast<SwitcherViewServices *>(module.viewServices(f.environment()));
        QVERIFY(services);
        // Addresses are compared, since an equal copy would not follow later changes.
        QCOMPARE(&services->catalog(), &f.catalog());
        QCOMPARE(&services->settings(), &f.environment().settings());
        QCOMPARE(&services->state(), &f.environment().state());
        // Copied by value before the refresh, to be compared with the renewed token after it.
        const QUuid token = f.environment().state().permissionRefreshToken();
        services->refreshModules();
        QVERIFY(f.environment().state().permissionRefreshToken() != token);
    }

    // Follows one module through start, repeated start, reloads and stop, on the manual scheduler,
    // so each delay is checked to the millisecond.
    void activityFollowsTheModule()
    {
        Fixture f;
        WindowActivityService &activity = f.environment().packageServices().get<WindowActivityService>();
        QCOMPARE(activity.observerCount(), 3);
        // Repeated refreshes start the module again without stacking observers.
        f.environment().refreshModules();
        QCOMPARE(activity.observerCount(), 3);
        // The panel is made a second after the start, hidden.
        f.fixture.scheduler.advance(999ms);
        QVERIFY(!f.controller().hasPanel());
        f.fixture.scheduler.advance(1ms);
        QVERIFY(f.controller().hasPanel());
        QVERIFY(!f.controller().panel()->window()->isVisible());

        // A launch reloads the catalogue after the debounce.
        f.fixture.accessibility.launch(200, QStringLiteral("Mail"));
        // Added after the launch was announced but still counted, because the windows are read
        // when the 180 ms have passed and not at the launch.
        f.fixture.accessibility.addWindow(90, 200, QStringLiteral("Inbox"), Rect(100, 100, 700, 500));
        f.fixture.scheduler.runPending();
        QCOMPARE(f.catalog().items().size(), 3);
        f.fixture.scheduler.advance(180ms);
        QCOMPARE(f.catalog().items().size(), 4);

        // A screen change the environment announces itself counts too.
        f.fixture.accessibility.addWindow(91, 200, QStringLiteral("Drafts"), Rect(100, 100, 700, 500));
        Q_EMIT f.environment().screenParametersChanged();
        f.fixture.scheduler.advance(180ms);
        QCOMPARE(f.catalog().items().size(), 5);

        // After the stop, both a new window and a launch must go unnoticed: the double then has
        // six windows, and the catalogue stays at five although a full second passes.
        f.environment().setEnabledModules({});
        f.environment().refreshModules();
        QCOMPARE(activity.observerCount(), 0);
        QVERIFY(f.held().isEmpty());
        f.fixture.accessibility.addWindow(92, 200, QStringLiteral("Sent"), Rect(100, 100, 700, 500));
        f.fixture.accessibility.launch(300, QStringLiteral("Terminal"));
        f.fixture.scheduler.advance(1s);
        QCOMPARE(f.catalog().items().size(), 5);
    }

    // Commands and hot keys can be held longer than the environment they were made from. Nothing
    // is compared at the end: the test passes when the calls return without touching the destroyed
    // environment.
    void goneEnvironmentDoesNothing()
    {
        auto f = std::make_unique<Fixture>();
        WindowSwitcherModule module;
        const QList<CommandDescriptor> commands = module.commands(f->environment());
        const QList<ModuleHotKey> keys = module.hotKeys(f->environment());
        f->fixture.environment.reset();
        commands.first().execute();
        // The bindings themselves are also made after the environment has gone, so making them
        // must not need it either.
        for (const HotKeyBinding &binding : keys.first().bindings(KeyChord{tabKey, KeyChord::option}))
            binding.handler();
    }
};

// The module makes a panel with a QQuickWindow, which needs a GUI application object and not just
// a core one.
QTEST_MAIN(WindowSwitcherModuleTest)
#include "WindowSwitcherModuleTest.moc"
