// SPDX-License-Identifier: GPL-3.0-or-later
#include "AppSettings.h"
#include "AppState.h"
#include "CalendarModule.h"
#include "EnvironmentFixture.h"
#include "ModuleRegistry.h"
#include "WindowInteractionTracker.h"
#include "WindowManagerModule.h"

#include <QTest>

namespace
{
// The module over an environment of doubles; nothing is enabled, so no module runs.
struct Fixture {
    // Declared first because the references below are bound to it in declaration order. It is also
    // destroyed last, after the module under test.
    EnvironmentFixture host;
    AppEnvironment &environment;
    AppSettings &settings;
    AppState &state;
    WindowInteractionTracker &tracker;
    RecordingGestureMonitor &gestures;
    ManualScheduler &scheduler;
    // A separate instance that the tests call directly; it is not the one looked up through the
    // environment's module registry.
    WindowManagerModule module;

    // Initialisers run in the order of the member declarations, not the order written here. The
    // environment has to exist before the settings, state and tracker are fetched from it.
    Fixture()
        : environment(host.make())
        , settings(environment.settings())
        , state(environment.state())
        , tracker(environment.packageServices().get<WindowInteractionTracker>())
        , gestures(host.gestures)
        , scheduler(host.scheduler)
    {
        // With no module enabled, the refresh settles the registry. The calls recorded so far are
        // then dropped, so the lists that tests compare hold only what they cause themselves.
        settings.setEnabledModules({});
        environment.modules().refresh();
        gestures.calls.clear();
    }
};
using ServicesFixture = Fixture;
} // namespace

// Calls the module's methods directly, passing the environment each time, and reads the effects
// from the recording gesture monitor, the tracker, the snap queue and the banner. No real window
// is moved and no real gesture is needed.
class WindowManagerModuleTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void hotKeysOnePerActionWithAlternates()
    {
        Fixture f;
        // The order of this list matters as well as its length, because a key is looked up further
        // down by its action's number.
        const auto keys = f.module.hotKeys(f.environment);
        QCOMPARE(keys.size(), 19);
        QStringList identifiers;
        for (const ModuleHotKey &key : keys)
            identifiers << key.identifier;
        QCOMPARE(identifiers.first(), QStringLiteral("maximize"));
        QCOMPARE(identifiers.last(), QStringLiteral("undo"));

        const KeyChord user{12, KeyChord::control | KeyChord::option};
        const ModuleHotKey &maximize = keys.at(0);
        QVERIFY(maximize.companionIdentifiers.isEmpty());
        // A hot key turns the user's chord into the bindings to register. Without companions that
        // is a single binding under the key's own identifier.
        const auto single = maximize.bindings(user);
        QCOMPARE(single.size(), 1);
        QCOMPARE(single.first().identifier, QStringLiteral("maximize"));
        QCOMPARE(single.first().chord, user);

        for (const char *name : {"previousDisplay", "nextDisplay"}) {
            // Turns the name into an action and uses its integer value as an index. This works
            // only while the keys are listed in the enum's order with values starting at 0;
            // inserting an action in one place only would pick the wrong key.
            const ModuleHotKey &key = keys.at(int(*fromRawValue<WindowAction>(QString::fromLatin1(name))));
            const QString alternate = QLatin1String(name) + QStringLiteral(".alternate");
            QCOMPARE(key.companionIdentifiers, QStringList{alternate});
            const auto bindings = key.bindings(user);
            QCOMPARE(bindings.size(), 2);
            // The fixed alternate comes first, then the user's chord.
            QCOMPARE(bindings.at(0).identifier, alternate);
            QCOMPARE(bindings.at(0).chord.modifiersRawValue, quint64(0xE0000));
            // Both alternates share their modifiers and differ only in the key: 123 for the
            // previous display, 124 for the next.
            QCOMPARE(bindings.at(0).chord.keyCode, QLatin1String(name) == QLatin1String("previousDisplay") ? 123u : 124u);
            QCOMPARE(bindings.at(1).identifier, QLatin1String(name));
            QCOMPARE(bindings.at(1).chord, user);
        }
    }

    void commandsOnePerAction()
    {
        Fixture f;
        const auto commands = f.module.commands(f.environment);
        QCOMPARE(commands.size(), 19);
        // Indexed by the action's value too, so the commands have to keep the enum's order.
        const CommandDescriptor &left = commands.at(int(WindowAction::leftHalf));
        QCOMPARE(left.id, QStringLiteral("window.leftHalf"));
        QCOMPARE(left.title, title(WindowAction::leftHalf));
        QCOMPARE(left.subtitle, std::optional(QStringLiteral("Move the focused window")));
        QCOMPARE(left.category, CommandCategory::window);
        QCOMPARE(left.keywords, QStringList({"leftHalf", "snap", "resize", "move"}));
        QCOMPARE(left.systemImage, systemImage(WindowAction::leftHalf));
        QCOMPARE(left.surfaces, (QSet<CommandSurface>{CommandSurface::menuBar, CommandSurface::dashboard, CommandSurface::vesk,
                                                      CommandSurface::shortcut, CommandSurface::url}));
        // The module is not enabled here and the command still counts as available. It is running
        // it that reports the problem, as the next test shows.
        QVERIFY(left.isAvailable());
        QCOMPARE(commands.last().id, QStringLiteral("window.undo"));
    }

    void actionWhileStoppedAsksToSwitchItOn()
    {
        Fixture f;
        const auto commands = f.module.commands(f.environment);
        // The first command is enough to reach the check. The user gets an error banner instead of
        // silence.
        commands.first().execute();
        QVERIFY(f.state.banner());
        QCOMPARE(f.state.banner()->message, QStringLiteral("Enable Window Management in Settings to use this action."));
        QCOMPARE(f.state.banner()->style, AppBanner::Style::error);
    }

    void handlersDoNothingOnceTheEnvironmentIsGone()
    {
        // Held by pointer so that it can be destroyed halfway through, while the bindings and the
        // command taken from it live on as local values.
        auto f = std::make_unique<Fixture>();
        const auto keys = f->module.hotKeys(f->environment);
        const auto bindings = keys.first().bindings(KeyChord{0, KeyChord::command});
        const auto command = f->module.commands(f->environment).first();
        f.reset();
        // Nothing is asserted after these two calls. The test passes if they return, which means
        // neither may use the environment that has just been destroyed.
        bindings.first().handler();
        command.execute();
    }

    void statusAndPrimaryAction()
    {
        Fixture f;
        QCOMPARE(f.module.status(f.environment), (ModuleStatus{QStringLiteral("Ready"), StatusPillTone::positive}));
        const auto primary = f.module.primaryAction(f.environment);
        QVERIFY(primary);
        QCOMPARE(primary->title, QStringLiteral("Open Window Manager"));
        // The action navigates by setting the selected section; it opens no window itself.
        primary->action();
        QCOMPARE(f.state.selectedSection(), AppSection::windows);
    }

    void startWithGesturesOff()
    {
        ServicesFixture f;
        f.module.start(f.environment);
        // Window tracking starts with the module and does not depend on the gesture setting.
        QVERIFY(f.tracker.isMonitoring());
        // Any monitor left from before is removed, and none is installed.
        QCOMPARE(f.gestures.calls, QStringList{"stop"});
    }

    void startWithGesturesOnUsesTheStoredChoices()
    {
        ServicesFixture f;
        // The choices are stored before start(), which reads them at that moment and hands them to
        // the monitor. The recorded arguments are compared with the settings below.
        f.settings.setGestureEnabled(true);
        f.settings.setGestureModifier(KeyChord::option);
        f.module.start(f.environment);
        QCOMPARE(f.gestures.calls, QStringList({"stop", "start"}));
        QCOMPARE(f.gestures.modifier, quint64(KeyChord::option));
        QCOMPARE(f.gestures.plain, f.settings.gestureSwipeActions());
        QCOMPARE(f.gestures.shifted, f.settings.gestureSwipeActionsShift());

        // A swipe's action goes through the window-action queue.
        f.settings.setEnabledModules({f.module.descriptor().id});
        f.environment.modules().refresh();
        // Calls the handler the monitor was given, just as a recognised swipe would.
        f.gestures.handler(WindowAction::leftThird);
        // The action is waiting in the queue, and the banner already names it before anything has
        // moved.
        QCOMPARE(f.environment.snapQueue().pending, std::optional(WindowAction::leftThird));
        QCOMPARE(f.state.banner()->message, QStringLiteral("Snapping Left Third\u2026"));

        // Starting again (every module refresh does) replaces the monitor, never stacks one.
        f.module.start(f.environment);
        QCOMPARE(f.gestures.calls, QStringList({"stop", "start", "stop", "start"}));

        // Switching gestures off takes effect at the next start.
        f.settings.setGestureEnabled(false);
        f.module.start(f.environment);
        QCOMPARE(f.gestures.calls.last(), QStringLiteral("stop"));
        // Removing the monitor also drops its handler, so a late swipe has nothing to call.
        QVERIFY(!f.gestures.handler);
    }

    void stopIsHarmlessWhenRepeated()
    {
        ServicesFixture f;
        f.module.stop(f.environment); // before any start
        f.module.start(f.environment);
        f.module.stop(f.environment);
        f.module.stop(f.environment);
        QVERIFY(!f.tracker.isMonitoring());
        // The four entries come from the first stop, from start(), which removes any old monitor
        // and installs none while gestures are off, and from the last two stops. Repeated stops
        // are passed on rather than filtered out.
        QCOMPARE(f.gestures.calls, QStringList({"stop", "stop", "stop", "stop"}));
    }

    void contractDefaults()
    {
        // A module that supplies only its descriptor.
        Fixture f;
        CalendarModule calendar;
        QCOMPARE(calendar.status(f.environment), (ModuleStatus{QStringLiteral("On"), StatusPillTone::positive}));
        QVERIFY(calendar.hotKeys(f.environment).isEmpty());
        QVERIFY(calendar.commands(f.environment).isEmpty());
        QVERIFY(calendar.menuSections(f.environment, {}).isEmpty());
        QVERIFY(!calendar.menuPanel(QStringLiteral("main"), f.environment, {}));
        QVERIFY(!calendar.pageView());
        QVERIFY(!calendar.primaryAction(f.environment));
        // No check follows these calls: the defaults have only to accept a start and repeated
        // stops.
        calendar.start(f.environment);
        calendar.stop(f.environment);
        calendar.stop(f.environment);
    }
};

QTEST_MAIN(WindowManagerModuleTest)
#include "WindowManagerModuleTest.moc"
