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
};

QTEST_GUILESS_MAIN(QtSchedulerTest)
#include "QtSchedulerTest.moc"
