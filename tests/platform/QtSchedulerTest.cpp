// SPDX-License-Identifier: GPL-3.0-or-later
#include "scheduler/QtScheduler.h"

#include <QTest>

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
