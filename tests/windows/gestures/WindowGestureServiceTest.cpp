// SPDX-License-Identifier: GPL-3.0-or-later
#include "FakeGestureEventSource.h"
#include "ManualScheduler.h"
#include "WindowGestureService.h"

#include <QTest>

#include <memory>
#include <optional>

using namespace std::chrono_literals;
using Phase = GestureEvent::Phase;

// Drives the gesture service with made-up swipe and scroll events and checks which window actions
// it fires. A Rig ties the service to a fake event source and a manual clock: an event sent to the
// source waits until the scheduler runs, then passes the debounce, the modifier gate and the
// choice of action table before the handler records it. Scroll events are summed between began and
// an end, so their order within a list matters. Time moves only when a test advances the
// scheduler, which makes the debounce limits exact. Later tests cover restarting, stopping and
// destroying the service while events are pending.
Q_DECLARE_METATYPE(Phase)
Q_DECLARE_METATYPE(WindowAction)
Q_DECLARE_METATYPE(std::optional<WindowAction>)

namespace {

// The modifier bits used here start at bit 16; the gate tests show that lower bits of a required
// modifier are ignored.
constexpr quint64 shift = 0x20000;
constexpr quint64 control = 0x40000;
constexpr quint64 option = 0x80000;
constexpr quint64 capsLock = 0x10000;

// Each direction has a different action, so the action that fires tells which direction was
// recognised.
const SwipeActionTable plainTable{
    {SwipeDirection::left, WindowAction::leftHalf},
    {SwipeDirection::right, WindowAction::rightHalf},
    {SwipeDirection::up, WindowAction::maximize},
    {SwipeDirection::down, WindowAction::restore},
};

// A swipe brings its whole movement in one event. The default modifier matches the one Rig::start
// requires, so a plain call passes the gate.
GestureEvent swipe(double deltaX, double deltaY, quint64 modifiers = control)
{
    GestureEvent event;
    event.type = GestureEvent::Type::swipe;
    event.deltaX = deltaX;
    event.deltaY = deltaY;
    event.modifierFlags = modifiers;
    return event;
}

// The finger phase and the momentum phase are separate fields: a momentum step has phase none and
// its progress in momentumPhase, which is why that comes last and defaults to none.
GestureEvent scroll(Phase phase, double deltaX = 0, double deltaY = 0, quint64 modifiers = control,
                    Phase momentumPhase = Phase::none)
{
    GestureEvent event;
    event.type = GestureEvent::Type::scrollWheel;
    event.phase = phase;
    event.momentumPhase = momentumPhase;
    event.deltaX = deltaX;
    event.deltaY = deltaY;
    event.modifierFlags = modifiers;
    return event;
}

// A started service on a fake source and a hand-driven clock, recording what it fires.
struct Rig {
    explicit Rig(Scheduler::Duration debounce = WindowGestureService::defaultDebounceInterval,
                 double threshold = WindowGestureService::defaultScrollThreshold)
        : service(std::make_unique<WindowGestureService>(source, scheduler, debounce, threshold))
    {
    }

    // May be called again on a running service, which then takes the new configuration. The
    // handler captures this, so the rig has to stay where it is while the service can still fire.
    void start(quint64 modifier = control, const SwipeActionTable &actions = plainTable,
               const SwipeActionTable &shiftActions = {})
    {
        service->start(modifier, actions, shiftActions, [this](WindowAction action) { fired.append(action); });
    }

    //! Delivers \a events through the global monitor and lets the main loop handle them.
    void send(std::initializer_list<GestureEvent> events)
    {
        // The whole list is queued before any of it is handled, so the events of one call are
        // worked off at the same clock time.
        for (const GestureEvent &event : events)
            source.sendGlobal(event);
        scheduler.runPending();
    }

    //! What the events fire, clearing the record; waits out the debounce first.
    QList<WindowAction> fire(std::initializer_list<GestureEvent> events)
    {
        // One second is past the default debounce and also just enough for the one-second interval
        // in debounceIntervalIsAParameter. An empty result is therefore not caused by an action
        // from an earlier call.
        scheduler.advance(1s);
        fired.clear();
        send(events);
        // Hands out the record and leaves an empty one behind, so consecutive calls never mix
        // their results.
        return std::exchange(fired, {});
    }

    // The order of these members matters: source and scheduler are built before the service that
    // uses them and destroyed after it.
    FakeGestureEventSource source;
    ManualScheduler scheduler;
    // Held by pointer so that a test can destroy the service while the source and the clock live
    // on.
    std::unique_ptr<WindowGestureService> service;
    QList<WindowAction> fired;
};

// Names the list type, because QCOMPARE cannot deduce one from bare braces.
QList<WindowAction> actions(std::initializer_list<WindowAction> list)
{
    return QList<WindowAction>(list);
}

} // namespace

// Swipes and scroll gestures with a held modifier, turned into window actions.
class WindowGestureServiceTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void swipeDirection_data()
    {
        QTest::addColumn<double>("deltaX");
        QTest::addColumn<double>("deltaY");
        QTest::addColumn<WindowAction>("expected");
        QTest::newRow("right") << 1.0 << 0.0 << WindowAction::rightHalf;
        QTest::newRow("left") << -1.0 << 0.5 << WindowAction::leftHalf;
        QTest::newRow("up") << 0.0 << 1.0 << WindowAction::maximize;
        QTest::newRow("down") << 0.2 << -1.0 << WindowAction::restore;
        // The horizontal test asks for a strictly larger magnitude: 1 is not larger than 1, so the
        // swipe is vertical, and the positive deltaY makes it up.
        QTest::newRow("equal magnitudes are vertical") << -1.0 << 1.0 << WindowAction::maximize;
        // With zeros neither test holds: 0 is not larger than 0, so the swipe is vertical, and
        // deltaY is not positive, so it ends up as down.
        QTest::newRow("no movement counts as down") << 0.0 << 0.0 << WindowAction::restore;
    }

    void swipeDirection()
    {
        QFETCH(double, deltaX);
        QFETCH(double, deltaY);
        QFETCH(WindowAction, expected);
        Rig rig;
        rig.start();
        // A swipe is not measured against the scroll threshold: a delta of 1 fires here, while a
        // scroll sum of 24 fires nothing in the next table.
        QCOMPARE(rig.fire({swipe(deltaX, deltaY)}), actions({expected}));
    }

    void scrollSums_data()
    {
        QTest::addColumn<double>("sumX");
        QTest::addColumn<double>("sumY");
        QTest::addColumn<Phase>("end");
        QTest::addColumn<std::optional<WindowAction>>("expected");
        const auto none = std::optional<WindowAction>();
        QTest::newRow("(30, 10) right") << 30.0 << 10.0 << Phase::ended << std::optional(WindowAction::rightHalf);
        QTest::newRow("(-30, 10) left") << -30.0 << 10.0 << Phase::ended << std::optional(WindowAction::leftHalf);
        QTest::newRow("(10, 40) up") << 10.0 << 40.0 << Phase::ended << std::optional(WindowAction::maximize);
        QTest::newRow("(-30, -40) down") << -30.0 << -40.0 << Phase::ended << std::optional(WindowAction::restore);
        // Both sums stay under the threshold, so nothing fires; the tie between them does not come
        // into play.
        QTest::newRow("(20, 20) nothing") << 20.0 << 20.0 << Phase::ended << none;
        // The horizontal test needs a strictly larger sum, the vertical one only the threshold.
        QTest::newRow("(25, 25) up") << 25.0 << 25.0 << Phase::ended << std::optional(WindowAction::maximize);
        // The comparison is strict: 24 falls short, while the 24.5 of the next row is enough.
        QTest::newRow("threshold itself is not beyond it") << 24.0 << 0.0 << Phase::ended << none;
        QTest::newRow("just beyond the threshold") << 0.0 << -24.5 << Phase::ended << std::optional(WindowAction::restore);
        QTest::newRow("cancelled ends a gesture too") << 30.0 << 10.0 << Phase::cancelled
                                                      << std::optional(WindowAction::rightHalf);
    }

    void scrollSums()
    {
        QFETCH(double, sumX);
        QFETCH(double, sumY);
        QFETCH(Phase, end);
        QFETCH(std::optional<WindowAction>, expected);
        Rig rig;
        // For (30, 10) each step brings (15, 5), too little alone. The second step comes with
        // mayBegin, which has to add to the sum and not reset it as began does.
        rig.start();
        // Two halves, so the result depends on the steps being summed.
        const auto fired = rig.fire({scroll(Phase::began), scroll(Phase::changed, sumX / 2, sumY / 2),
                                     scroll(Phase::mayBegin, sumX / 2, sumY / 2), scroll(end)});
        QCOMPARE(fired, expected ? actions({*expected}) : QList<WindowAction>());
    }

    void scrollThresholdIsAParameter()
    {
        // A sum of 40 would pass the default threshold but not 50, and 51 does pass, so the
        // constructor's value is the one in use.
        Rig rig(WindowGestureService::defaultDebounceInterval, 50);
        rig.start();
        QVERIFY(rig.fire({scroll(Phase::began), scroll(Phase::changed, 40, 0), scroll(Phase::ended)}).isEmpty());
        QCOMPARE(rig.fire({scroll(Phase::began), scroll(Phase::changed, 51, 0), scroll(Phase::ended)}),
                 actions({WindowAction::rightHalf}));
    }

    // The amounts are chosen so that a missing rule would fire: 20 + 20 across the second began
    // would make 40, and 10 plus the momentum step of 100 would make 110, both well past the
    // threshold.
    void scrollPhases()
    {
        Rig rig;
        rig.start();
        // A began event clears what an unfinished gesture had summed.
        QVERIFY(rig.fire({scroll(Phase::began), scroll(Phase::changed, 20, 0), scroll(Phase::began),
                          scroll(Phase::changed, 20, 0), scroll(Phase::ended)})
                    .isEmpty());
        // Momentum steps (phase none) add nothing; a momentum end finishes the gesture.
        QVERIFY(rig.fire({scroll(Phase::began), scroll(Phase::changed, 10, 0),
                          scroll(Phase::none, 100, 0, control, Phase::changed), scroll(Phase::ended)})
                    .isEmpty());
        // No ended phase arrives for the fingers here. The momentum end alone has to close the
        // gesture and fire for the 30 summed before it.
        QCOMPARE(rig.fire({scroll(Phase::began), scroll(Phase::changed, 30, 0),
                           scroll(Phase::none, 0, 0, control, Phase::ended)}),
                 actions({WindowAction::rightHalf}));
        // The end clears the sums, so a later end without a new began starts from nothing.
        QCOMPARE(rig.fire({scroll(Phase::began), scroll(Phase::changed, 0, 30), scroll(Phase::ended)}),
                 actions({WindowAction::maximize}));
        // Had the 30 from the previous gesture survived, the sum would be 40 and fire. Since
        // fire() waits out the debounce first, the silence comes from the cleared sums.
        QVERIFY(rig.fire({scroll(Phase::changed, 0, 10), scroll(Phase::ended)}).isEmpty());
    }

    void scrollWithModifierReleasedBeforeTheEnd()
    {
        Rig rig;
        rig.start();
        // The sum of 30 is large enough, but the modifier is checked at the end event too, and
        // that one carries no flags.
        QVERIFY(rig.fire({scroll(Phase::began), scroll(Phase::changed, 30, 0), scroll(Phase::ended, 0, 0, 0)}).isEmpty());
        // Its sums were cleared at that end.
        QVERIFY(rig.fire({scroll(Phase::changed, 10, 0), scroll(Phase::ended)}).isEmpty());
        // Steps made without the modifier add nothing.
        QVERIFY(rig.fire({scroll(Phase::began), scroll(Phase::changed, 30, 0, 0), scroll(Phase::changed, 10, 0),
                          scroll(Phase::ended)})
                    .isEmpty());
    }

    void modifierGate_data()
    {
        QTest::addColumn<quint64>("required");
        QTest::addColumn<quint64>("eventFlags");
        QTest::addColumn<quint64>("keyboardFlags");
        QTest::addColumn<bool>("passes");
        QTest::newRow("held in the event") << control << control << quint64(0) << true;
        QTest::newRow("not held") << control << quint64(0) << quint64(0) << false;
        QTest::newRow("another modifier") << control << option << quint64(0) << false;
        QTest::newRow("held on the keyboard only") << control << quint64(0) << control << true;
        // The gate asks whether the required bits are contained in the held ones, not whether they
        // are equal, so Shift and Caps Lock do no harm.
        QTest::newRow("more than required") << control << (control | shift | capsLock) << quint64(0) << true;
        QTest::newRow("low bits of the setting ignored") << (control | 0x1) << control << quint64(0) << true;
        // Event and keyboard flags are combined before the test: 0x40000 from the event and
        // 0x80000 from the keyboard give the required 0xC0000.
        QTest::newRow("both of two, one from each") << (control | option) << control << option << true;
        QTest::newRow("one of two") << (control | option) << control << quint64(0) << false;
        QTest::newRow("nothing required") << quint64(0) << quint64(0) << quint64(0) << true;
        // With the low sixteen bits masked off, 0xFFFF leaves no requirement, so an event without
        // modifiers passes just as with a setting of 0.
        QTest::newRow("bits below 16 required count as none") << quint64(0xFFFF) << quint64(0) << quint64(0) << true;
    }

    void modifierGate()
    {
        QFETCH(quint64, required);
        QFETCH(quint64, eventFlags);
        QFETCH(quint64, keyboardFlags);
        QFETCH(bool, passes);
        Rig rig;
        rig.start(required);
        // Set after start, so the service has to ask for the held modifiers when events come in; a
        // value remembered from start would be stale.
        rig.source.heldModifiers = keyboardFlags;
        const auto expected = [passes](WindowAction action) { return passes ? actions({action}) : QList<WindowAction>(); };
        QCOMPARE(rig.fire({swipe(-1, 0, eventFlags)}), expected(WindowAction::leftHalf));
        // The scroll repeats the check because its steps are gated one by one: if they fail the
        // gate, nothing is summed for the end to fire.
        QCOMPARE(rig.fire({scroll(Phase::began, 0, 0, eventFlags), scroll(Phase::changed, 0, 30, eventFlags),
                           scroll(Phase::ended, 0, 0, eventFlags)}),
                 expected(WindowAction::maximize));
    }

    void shiftTable_data()
    {
        QTest::addColumn<quint64>("eventFlags");
        QTest::addColumn<quint64>("keyboardFlags");
        QTest::addColumn<WindowAction>("left");
        QTest::addColumn<WindowAction>("right");
        QTest::newRow("without Shift") << control << quint64(0) << WindowAction::leftHalf << WindowAction::rightHalf;
        QTest::newRow("Shift in the event") << (control | shift) << quint64(0) << WindowAction::leftThird
                                            << WindowAction::rightHalf;
        // Shift held only on the keyboard selects the Shift table as well, by the same combination
        // of flags that the gate uses.
        QTest::newRow("Shift on the keyboard") << control << shift << WindowAction::leftThird << WindowAction::rightHalf;
    }

    void shiftTable()
    {
        QFETCH(quint64, eventFlags);
        QFETCH(quint64, keyboardFlags);
        QFETCH(WindowAction, left);
        QFETCH(WindowAction, right);
        Rig rig;
        // A Shift direction without an entry falls back to the plain table.
        rig.start(control, plainTable, {{SwipeDirection::left, WindowAction::leftThird}});
        rig.source.heldModifiers = keyboardFlags;
        QCOMPARE(rig.fire({swipe(-1, 0, eventFlags)}), actions({left}));
        QCOMPARE(rig.fire({swipe(1, 0, eventFlags)}), actions({right}));
        // The scroll has to pick its table the way the swipe does, so the same expected left
        // action is used for both.
        QCOMPARE(rig.fire({scroll(Phase::began, 0, 0, eventFlags), scroll(Phase::changed, -30, 0, eventFlags),
                           scroll(Phase::ended, 0, 0, eventFlags)}),
                 actions({left}));
    }

    void directionWithoutAnActionFiresNothing()
    {
        Rig rig;
        // The two tables share no direction, which shows that the fallback goes one way: Shift may
        // use the plain table, but an upward swipe without Shift must not find the Shift entry.
        rig.start(control, {{SwipeDirection::left, WindowAction::leftHalf}},
                  {{SwipeDirection::up, WindowAction::topHalf}});
        QVERIFY(rig.fire({swipe(1, 0)}).isEmpty());
        QVERIFY(rig.fire({swipe(0, 1)}).isEmpty());
        QCOMPARE(rig.fire({swipe(0, 1, control | shift)}), actions({WindowAction::topHalf}));
    }

    void debounce()
    {
        Rig rig;
        rig.start();
        QCOMPARE(rig.fire({swipe(-1, 0)}), actions({WindowAction::leftHalf}));
        // The first swipe fired at time zero. At 200 ms events are still dropped; at 300 ms they
        // are accepted again, so the scroll's end gets through but finds nothing summed.
        rig.scheduler.advance(200ms);
        rig.send({swipe(1, 0)});
        // Every event is dropped meanwhile, a scroll's began and steps included.
        rig.send({scroll(Phase::began), scroll(Phase::changed, 0, 30)});
        QVERIFY(rig.fired.isEmpty());
        rig.scheduler.advance(100ms);
        rig.send({scroll(Phase::ended)});
        QVERIFY2(rig.fired.isEmpty(), "the dropped steps were not summed");
        // Fires at the same clock time as the scroll's end just before, so an end that fires
        // nothing must not start a new debounce.
        rig.send({swipe(0, -1)});
        QCOMPARE(rig.fired, actions({WindowAction::restore}));
    }

    void droppedEventsDoNotDebounce()
    {
        Rig rig;
        rig.start(control, {{SwipeDirection::left, WindowAction::leftHalf}});
        rig.scheduler.advance(1s);
        // All of these are handled at one clock time: a swipe without the modifier, one with no
        // action and a scroll of only 5. If any of them started the debounce, the final swipe
        // would be lost.
        rig.send({swipe(-1, 0, 0), swipe(1, 0), scroll(Phase::began), scroll(Phase::changed, 5, 0),
                  scroll(Phase::ended), swipe(-1, 0)});
        QCOMPARE(rig.fired, actions({WindowAction::leftHalf}));
    }

    void debounceIntervalIsAParameter()
    {
        Rig rig(1s);
        rig.start();
        QCOMPARE(rig.fire({swipe(-1, 0)}), actions({WindowAction::leftHalf}));
        // At 999 ms the swipe is dropped, and one millisecond later the next one fires, so the
        // interval counts as over at exactly 1 s. The dropped swipe must not restart it, or the
        // last one would be lost as well.
        rig.scheduler.advance(999ms);
        rig.send({swipe(-1, 0)});
        QVERIFY(rig.fired.isEmpty());
        rig.scheduler.advance(1ms);
        rig.send({swipe(-1, 0)});
        QCOMPARE(rig.fired, actions({WindowAction::leftHalf}));
    }

    void eventsAreHandledOnALaterTurn()
    {
        Rig rig;
        rig.start();
        rig.scheduler.advance(1s);
        // Sent straight to the source, without the rig's runPending, to show that the monitor
        // callback only queues the event and does not call the handler itself.
        rig.source.sendGlobal(swipe(-1, 0));
        QVERIFY(rig.fired.isEmpty());
        rig.scheduler.runPending();
        QCOMPARE(rig.fired, actions({WindowAction::leftHalf}));
        // The local monitor (this application's windows) feeds the same handling.
        rig.scheduler.advance(1s);
        rig.source.sendLocal(swipe(1, 0));
        rig.scheduler.runPending();
        // The record is not cleared between the two sends, so both actions are expected in order.
        QCOMPARE(rig.fired, actions({WindowAction::leftHalf, WindowAction::rightHalf}));
    }

    void repeatedStartsLeaveOneMonitorEach()
    {
        Rig rig;
        rig.start();
        rig.start();
        // Differs from the earlier starts in both modifier and table, so a leftover of the old
        // configuration would show in the swipes below.
        rig.start(option, {{SwipeDirection::left, WindowAction::leftThird}});
        QCOMPARE(rig.source.globalMonitorCount(), 1);
        QCOMPARE(rig.source.localMonitorCount(), 1);
        // The last start's configuration alone holds, and each event fires once.
        QVERIFY(rig.fire({swipe(-1, 0, control)}).isEmpty());
        QCOMPARE(rig.fire({swipe(-1, 0, option)}), actions({WindowAction::leftThird}));
        QCOMPARE(rig.source.unknownRemovals, 0);

        rig.service->stop();
        QCOMPARE(rig.source.globalMonitorCount(), 0);
        QCOMPARE(rig.source.localMonitorCount(), 0);
        // The first stop has already given the monitors back. A second one must not hand in the
        // same tokens again, which the count after it checks.
        rig.service->stop();
        QCOMPARE(rig.source.unknownRemovals, 0);
    }

    void startReplacesTheHandler()
    {
        Rig rig;
        rig.start();
        QList<WindowAction> second;
        // Goes past Rig::start to install a handler of its own. The rig's record has to stay empty
        // while the new list gets the action.
        rig.service->start(control, plainTable, {}, [&second](WindowAction action) { second.append(action); });
        QVERIFY(rig.fire({swipe(-1, 0)}).isEmpty());
        QCOMPARE(second, actions({WindowAction::leftHalf}));
    }

    void stopBeforeStartIsHarmless()
    {
        Rig rig;
        rig.service->stop();
        rig.service->stop();
        QCOMPARE(rig.source.unknownRemovals, 0);
        QCOMPARE(rig.source.globalMonitorCount(), 0);
        QCOMPARE(rig.source.localMonitorCount(), 0);
        rig.source.sendGlobal(swipe(-1, 0));
        rig.scheduler.runPending();
        QVERIFY(rig.fired.isEmpty());
        // The early stops must leave the service able to start normally.
        rig.start();
        QCOMPARE(rig.fire({swipe(-1, 0)}), actions({WindowAction::leftHalf}));
    }

    void stopForgetsTheHandler()
    {
        Rig rig;
        rig.start();
        rig.scheduler.advance(1s);
        // An event already on its way when the service stops reaches no handler.
        rig.source.sendGlobal(swipe(-1, 0));
        // The event is already queued at this point, so removing the monitors is not enough: the
        // queued work itself has to find no handler when it runs.
        rig.service->stop();
        rig.scheduler.runPending();
        QVERIFY(rig.fired.isEmpty());
    }

    void stopClearsAnUnfinishedScroll()
    {
        Rig rig;
        rig.start();
        rig.scheduler.advance(1s);
        rig.send({scroll(Phase::began), scroll(Phase::changed, 30, 0)});
        // Restarts without an explicit stop. The sum of 30 would fire at the end event below if
        // start carried it over, and no action has fired that could have started a debounce.
        rig.start();
        rig.send({scroll(Phase::ended)});
        QVERIFY(rig.fired.isEmpty());
    }

    void monitorsTheSourceRefusesStaySilent()
    {
        Rig rig;
        // Has to be set before start, since that is when the monitors are requested.
        rig.source.refusesGlobalMonitors = true;
        rig.start();
        QCOMPARE(rig.source.globalMonitorCount(), 0);
        QCOMPARE(rig.source.localMonitorCount(), 1);
        rig.scheduler.advance(1s);
        rig.source.sendLocal(swipe(-1, 0));
        rig.scheduler.runPending();
        QCOMPARE(rig.fired, actions({WindowAction::leftHalf}));
        rig.service->stop();
        // The refused global monitor has no token to give back, so stop must remove only the local
        // one.
        QCOMPARE(rig.source.unknownRemovals, 0);
    }

    void destroyedServiceIgnoresPendingEvents()
    {
        Rig rig;
        rig.start();
        rig.scheduler.advance(1s);
        rig.source.sendGlobal(swipe(-1, 0));
        // The destructor has to remove both monitors, and the work already queued must not reach
        // into the destroyed service when the scheduler runs it.
        rig.service.reset();
        QCOMPARE(rig.source.globalMonitorCount(), 0);
        QCOMPARE(rig.source.localMonitorCount(), 0);
        rig.scheduler.runPending();
        QVERIFY(rig.fired.isEmpty());
    }

    void handlerMayRestartTheService()
    {
        Rig rig;
        QList<WindowAction> seen;
        WindowGestureMonitoring &monitor = *rig.service;
        // This handler replaces itself while it is still running: it reads its captures again
        // after stop() has dropped it. The service must therefore keep the function being called
        // alive until it returns, for instance by calling a copy and not the stored one.
        monitor.start(control, plainTable, {}, [&](WindowAction action) {
            seen.append(action);
            monitor.stop();
            monitor.start(control, plainTable, {}, [&seen](WindowAction again) { seen.append(again); });
        });
        rig.scheduler.advance(1s);
        rig.send({swipe(-1, 0)});
        // Moves past any debounce left by the first action, so the second swipe tests the new
        // handler alone.
        rig.scheduler.advance(1s);
        rig.send({swipe(1, 0)});
        QCOMPARE(seen, actions({WindowAction::leftHalf, WindowAction::rightHalf}));
        QCOMPARE(rig.source.globalMonitorCount(), 1);
    }
};

// A QCoreApplication is enough, as the events come from the fake source and not from a window
// system.
QTEST_GUILESS_MAIN(WindowGestureServiceTest)
#include "WindowGestureServiceTest.moc"
