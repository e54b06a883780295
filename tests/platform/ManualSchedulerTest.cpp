// SPDX-License-Identifier: GPL-3.0-or-later
#include "ManualScheduler.h"

#include <QTest>

using namespace std::chrono_literals;

class ManualSchedulerTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void runsInDueOrderThenScheduleOrder()
    {
        ManualScheduler scheduler;
        QStringList ran;
        scheduler.after(300ms, [&] { ran << "c"; });
        scheduler.after(100ms, [&] { ran << "a"; });
        scheduler.post([&] { ran << "now1"; });
        scheduler.after(100ms, [&] { ran << "b"; });
        scheduler.post([&] { ran << "now2"; });

        QVERIFY(ran.isEmpty()); // nothing runs inside the call that schedules it
        scheduler.runPending();
        QCOMPARE(ran, QStringList({"now1", "now2"}));
        scheduler.advance(299ms);
        QCOMPARE(ran, QStringList({"now1", "now2", "a", "b"}));
        scheduler.advance(1ms);
        QCOMPARE(ran.last(), QStringLiteral("c"));
        QCOMPARE(scheduler.pendingCount(), 0);
    }

    void clockReadsEachTasksDueTime()
    {
        ManualScheduler scheduler;
        const auto start = scheduler.now();
        QList<Scheduler::Duration> seen;
        scheduler.after(250ms, [&] {
            seen << scheduler.now() - start;
            // Scheduled while advancing, and due inside the span: runs in the same call.
            scheduler.after(500ms, [&] { seen << scheduler.now() - start; });
        });
        scheduler.advance(1s);
        QCOMPARE(seen, QList<Scheduler::Duration>({250ms, 750ms}));
        QCOMPARE(scheduler.now() - start, Scheduler::Duration(1s));
    }

    void cancelledTasksNeverRun()
    {
        ManualScheduler scheduler;
        int runs = 0;
        auto handle = scheduler.after(1s, [&] { ++runs; });
        auto posted = scheduler.post([&] { ++runs; });
        QVERIFY(handle.isPending());
        handle.cancel();
        posted.cancel();
        QVERIFY(!handle.isPending());
        QCOMPARE(scheduler.pendingCount(), 0);
        scheduler.advance(2s);
        QCOMPARE(runs, 0);

        // A task can cancel a later one that is due at the same time.
        Scheduler::Handle second;
        scheduler.after(1s, [&] { second.cancel(); });
        second = scheduler.after(1s, [&] { ++runs; });
        scheduler.advance(1s);
        QCOMPARE(runs, 0);

        // Cancelling after the run changes nothing.
        auto done = scheduler.post([&] { ++runs; });
        scheduler.runPending();
        done.cancel();
        QCOMPARE(runs, 1);
        QVERIFY(!done.isPending());
    }

    void negativeDelayIsNow()
    {
        ManualScheduler scheduler;
        bool ran = false;
        scheduler.after(-5s, [&] { ran = true; });
        scheduler.runPending();
        QVERIFY(ran);
    }
};

QTEST_GUILESS_MAIN(ManualSchedulerTest)
#include "ManualSchedulerTest.moc"
