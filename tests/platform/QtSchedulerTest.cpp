// SPDX-License-Identifier: GPL-3.0-or-later
#include "scheduler/QtScheduler.h"

#include <QTest>

#include <time.h>

using namespace std::chrono_literals;

// The real scheduler on Qt's loop: ordering and cancellation, with no assertion on timing.
class QtSchedulerTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void postRunsOnALaterTurn()
    {
        QtScheduler scheduler;
        QStringList ran;
        scheduler.post([&] { ran << "first"; });
        scheduler.post([&] { ran << "second"; });
        QVERIFY(ran.isEmpty());
        QTRY_COMPARE(ran, QStringList({"first", "second"}));
    }

    void afterRunsUnlessCancelled()
    {
        QtScheduler scheduler;
        bool kept = false;
        bool cancelled = false;
        const auto start = scheduler.now();
        auto handle = scheduler.after(20ms, [&] { cancelled = true; });
        scheduler.after(30ms, [&] { kept = true; });
        handle.cancel();
        QTRY_VERIFY(kept);
        QVERIFY(!cancelled);
        QVERIFY(scheduler.now() - start >= 30ms);
    }

    // Delays end in order of their time, ties in the order they were asked for, and a task asked
    // for while others run waits for a later turn, even with no delay.
    void delaysEndInOrder()
    {
        QtScheduler scheduler;
        QStringList ran;
        scheduler.after(40ms, [&] { ran << "40 ms"; });
        scheduler.after(10ms, [&] {
            ran << "10 ms, first";
            scheduler.after(0ms, [&] { ran << "asked for at 10 ms"; });
        });
        scheduler.after(10ms, [&] { ran << "10 ms, second"; });
        QTRY_COMPARE(ran, QStringList({"10 ms, first", "10 ms, second", "asked for at 10 ms", "40 ms"}));
    }

    void pendingTasksDieWithTheScheduler()
    {
        bool ran = false;
        {
            QtScheduler scheduler;
            scheduler.after(0ms, [&] { ran = true; });
            scheduler.post([&] { ran = true; });
        }
        QTest::qWait(30);
        QVERIFY(!ran);
    }

    // The clock counts the time the computer is suspended, as CLOCK_BOOTTIME does and the steady
    // clock does not: a time-out of a minute that spans a night's sleep is over on waking.
    void theClockCountsSuspendedTime()
    {
        QtScheduler scheduler;
        const auto boot = [] {
            timespec now{};
            clock_gettime(CLOCK_BOOTTIME, &now);
            return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
        };
        const auto before = boot();
        const auto read = scheduler.now().time_since_epoch();
        const auto after = boot();
        QVERIFY(read >= before && read <= after);
    }

    // Past what a QTimer's int milliseconds hold, a wait must not wrap round into a short one.
    void aWaitOfMonthsStaysWaiting()
    {
        QtScheduler scheduler;
        bool early = false;
        bool later = false;
        auto months = scheduler.after(std::chrono::milliseconds((1LL << 32) + 20), [&] { early = true; });
        scheduler.after(60ms, [&] { later = true; });
        QTRY_VERIFY(later);
        QVERIFY(!early);
        QVERIFY(months.isPending());
    }
};

QTEST_GUILESS_MAIN(QtSchedulerTest)
#include "QtSchedulerTest.moc"
