// SPDX-License-Identifier: GPL-3.0-or-later
#include "../NotchFixture.h"

#include "NotchRouteTask.h"
#include "NotchViewServices.h"

#include <QTest>

namespace
{
/*!
 * The tray page's task over a whole environment's notch: what it announced, each arrival with
 * the time since the test began.
 */
struct TrayTask {
    Notch n;
    NotchViewServices services{*n.notch, *n.f.environment};
    NotchRouteTask task;
    QStringList log;
    Scheduler::TimePoint began = n.f.scheduler.now();

    TrayTask()
    {
        task.setRoute(QStringLiteral("tray"));
        task.setHost(services.pageHost());
        QObject::connect(&task, &NotchRouteTask::started, [this] { log << QStringLiteral("started on ") + services.contentRoute(); });
        QObject::connect(&task, &NotchRouteTask::arrived, [this] {
            const auto since = std::chrono::duration_cast<std::chrono::milliseconds>(n.f.scheduler.now() - began);
            log << QStringLiteral("arrived at %1").arg(since.count());
        });
    }

    void go(const char *route, std::chrono::milliseconds thenWait = 0ms)
    {
        services.selectRoute(QString::fromLatin1(route));
        n.advance(thenWait);
    }
};
} // namespace

// The work of a page of the pinned notch: it starts with the column and on every change of the
// page, and arrives once the notch has stayed on its page for the cross-fade's length.
class NotchRouteTaskTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void waitsAnewOnEveryArrival()
    {
        TrayTask t;
        // Nothing while the column is not shown.
        t.go("tray", 1s);
        QVERIFY(t.log.isEmpty());

        t.task.setActive(true);
        t.n.advance(100ms);
        t.go("media", 100ms);
        t.go("tray", 279ms);
        QCOMPARE(t.log, (QStringList{"started on tray", "started on media", "started on tray"}));
        t.n.advance(1ms);
        t.n.advance(2s);
        QCOMPARE(t.log.mid(3), QStringList{"arrived at 1480"});
        QVERIFY(!t.task.isWaiting());
    }

    void selectingTheShownPageAgainIsNoChange()
    {
        TrayTask t;
        t.go("tray");
        t.task.setActive(true);
        t.go("tray", 200ms);
        t.go("tray", 80ms);
        QCOMPARE(t.log, (QStringList{"started on tray", "arrived at 280"}));
    }

    // The column goes away: a wait on the page still shown ends in the arrival at once; one
    // whose page has changed ends in nothing.
    void theColumnGoingEndsTheWait()
    {
        TrayTask t;
        t.task.setActive(true);
        t.go("tray", 100ms);
        t.task.setActive(false);
        QCOMPARE(t.log, (QStringList{"started on home", "started on tray", "arrived at 100"}));
        t.n.advance(1s);
        QCOMPARE(t.log.size(), 3);

        TrayTask left;
        left.task.setActive(true);
        left.go("tray", 100ms);
        left.services.selectRoute(QStringLiteral("media"));
        left.task.setActive(false);
        left.n.advance(1s);
        QCOMPARE(left.log, (QStringList{"started on home", "started on tray", "started on media"}));
    }
};

QTEST_MAIN(NotchRouteTaskTest)
#include "NotchRouteTaskTest.moc"
