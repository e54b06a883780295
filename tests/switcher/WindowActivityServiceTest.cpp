// SPDX-License-Identifier: GPL-3.0-or-later
#include "WindowActivityService.h"

#include "FakeAccessibility.h"
#include "ManualScheduler.h"

#include <QTest>

using namespace std::chrono_literals;

namespace
{
//! Stands for the environment's own announcement of a screen change.
class ScreenAnnouncer : public QObject
{
    Q_OBJECT
Q_SIGNALS:
    void screenParametersChanged();
};
} // namespace

// The debounce on the manual scheduler, the events scripted through the accessibility double.
class WindowActivityServiceTest : public QObject
{
    Q_OBJECT

private:
    // The service comes last because its sources point at the doubles above it: they exist before
    // it is built and outlive it when the fixture goes.
    struct Fixture {
        ManualScheduler scheduler;
        FakeAccessibility ax;
        ScreenAnnouncer screens;
        WindowActivityService service{scheduler,
                                      {WindowActivityService::signalSource(&ax, &Accessibility::applicationActivated),
                                       WindowActivityService::signalSource(&ax, &Accessibility::applicationsChanged),
                                       WindowActivityService::signalSource(&screens, &ScreenAnnouncer::screenParametersChanged)}};
        int calls = 0;

        Fixture()
        {
            // Process 100 and its window 1 are the ones the tests activate, hide and quit.
            ax.addApplication(100, QStringLiteral("Editor"));
            ax.addWindow(1, 100, QStringLiteral("Notes"), Rect(0, 0, 400, 300));
        }
        void start()
        {
            service.start([this] { ++calls; });
        }
    };

private Q_SLOTS:
    void twoStartsKeepOneSetAndTheSecondHandler()
    {
        Fixture f;
        int first = 0;
        int second = 0;
        // The first handler must never run: the second start takes its place and also voids the
        // event still on its way.
        f.service.start([&] { ++first; });
        // An event whose hop is still queued when the second start comes.
        f.ax.activate(100);
        f.service.start([&] { ++second; });
        // One observer for each of the three sources; a second start that merely added its own
        // would give six.
        QCOMPARE(f.service.observerCount(), 3);
        f.scheduler.advance(1s);
        QCOMPARE(first, 0);
        QCOMPARE(second, 0);
        f.ax.activate(100);
        f.scheduler.advance(1s);
        QCOMPARE(first, 0);
        QCOMPARE(second, 1);
    }

    void burstGivesOneCallAfterTheLast()
    {
        Fixture f;
        f.start();
        for (int i = 0; i < 5; ++i) {
            f.ax.activate(100);
            // Runs the hop at the moment of its event, so that the delay counts from there.
            f.scheduler.runPending();
            if (i < 4)
                f.scheduler.advance(100ms);
        }
        // The events come at 0, 100, 200, 300 and 400 ms, and each restarts the delay of 180 ms.
        // The call is thus due at 580 ms; a delay that did not restart would have fired at 180, in
        // the middle of the burst.
        f.scheduler.advance(179ms);
        QCOMPARE(f.calls, 0);
        f.scheduler.advance(1ms);
        QCOMPARE(f.calls, 1);
        f.scheduler.advance(5s);
        QCOMPARE(f.calls, 1);
        QVERIFY(!f.service.hasPendingRefresh());
    }

    void eventsFarApartEachCall()
    {
        Fixture f;
        f.start();
        f.ax.activate(100);
        // 200 ms is past the delay of 180, so the first call is made before the second event
        // arrives.
        f.scheduler.advance(200ms);
        f.ax.activate(100);
        f.scheduler.advance(200ms);
        QCOMPARE(f.calls, 2);
    }

    // Launch, quit, hide, unhide and a screen change the application announces itself: none filtered.
    void everyKindCounts_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("launch") << 0;
        QTest::newRow("quit") << 1;
        QTest::newRow("hide") << 2;
        QTest::newRow("unhide") << 3;
        QTest::newRow("own screen announcement") << 4;
    }
    void everyKindCounts()
    {
        QFETCH(int, kind);
        Fixture f;
        // Unhiding needs a window that starts out minimized; it is set before the service listens,
        // so it cannot count as an event.
        f.ax.window(1)->minimized = kind == 3;
        f.start();
        switch (kind) {
        case 0: f.ax.launch(200, QStringLiteral("Mail")); break;
        case 1: f.ax.quit(100); break;
        case 2: f.ax.setHidden(1, true); break;
        case 3: f.ax.setHidden(1, false); break;
        case 4: Q_EMIT f.screens.screenParametersChanged(); break;
        }
        // Nothing runs inside the emission: the hop is a task of its own.
        QCOMPARE(f.calls, 0);
        QVERIFY(!f.service.hasPendingRefresh());
        f.scheduler.runPending();
        // Only once the hop has run is a refresh pending, and the 180 ms start from here.
        QVERIFY(f.service.hasPendingRefresh());
        f.scheduler.advance(180ms);
        QCOMPARE(f.calls, 1);
    }

    void stopDropsTheDueCall()
    {
        Fixture f;
        f.start();
        f.ax.activate(100);
        // The hop has run and 80 ms of the delay are left, so stop has a running delay to cancel.
        f.scheduler.advance(100ms);
        f.service.stop();
        QCOMPARE(f.service.observerCount(), 0);
        QVERIFY(!f.service.hasPendingRefresh());
        f.scheduler.advance(1s);
        QCOMPARE(f.calls, 0);
    }

    void stopBeforeTheHopRuns()
    {
        Fixture f;
        f.start();
        f.ax.activate(100);
        // Here no delay exists yet: the queued hop itself must come to nothing after the stop.
        f.service.stop();
        f.scheduler.advance(1s);
        QCOMPARE(f.calls, 0);
    }

    void eventsAfterStopAndStartAgain()
    {
        Fixture f;
        f.service.stop(); // never started: nothing happens
        f.start();
        f.service.stop();
        f.ax.activate(100);
        f.scheduler.advance(1s);
        QCOMPARE(f.calls, 0);
        f.start();
        // One call, not two: the activation made while stopped is not caught up on after the
        // restart.
        f.ax.launch(300, QStringLiteral("Terminal"));
        f.scheduler.advance(1s);
        QCOMPARE(f.calls, 1);
    }

    void serviceGoneWithAHopQueued()
    {
        // Built without the fixture, because the service has to die before the scheduler and the
        // accessibility double do.
        ManualScheduler scheduler;
        FakeAccessibility ax;
        ax.addApplication(100, QStringLiteral("Editor"));
        int calls = 0;
        {
            WindowActivityService service(scheduler, {WindowActivityService::signalSource(&ax, &Accessibility::applicationActivated)});
            service.start([&] { ++calls; });
            // Leaves a hop in the queue as the service goes out of scope; running it later must
            // not reach the dead service.
            ax.activate(100);
        }
        // A signal sent after the service is gone must find no connection left.
        ax.activate(100);
        scheduler.advance(1s);
        QCOMPARE(calls, 0);
    }
};

QTEST_GUILESS_MAIN(WindowActivityServiceTest)
#include "WindowActivityServiceTest.moc"
