// SPDX-License-Identifier: GPL-3.0-or-later
#include "../NotchFixture.h"

#include "AppState.h"
#include "AppearanceRows.h"
#include "CalendarDayTexts.h"
#include "CalendarPageModel.h"
#include "CalendarService.h"
#include "CameraMirrorService.h"
#include "NotchViewServices.h"
#include "PermissionService.h"
#include "QmlHarness.h"
#include "QmlTesting.h"

#include "permissions/PermissionSystemCalls.h"

#include <QQmlContext>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

namespace
{
const QDateTime fixedNoon(QDate(2026, 12, 14), QTime(12, 0));

/*!
 * The calendar and camera pages as the pinned notch shows them (486 × 120 on black), over a
 * whole environment's notch, open on its home page.
 */
struct Pages {
    QmlHarness harness;
    Notch n;
    NotchViewServices services{*n.notch, *n.f.environment};

    explicit Pages(AppearancePreference preference = AppearancePreference::dark)
    {
        n.notch->showResting(false);
        n.notch->expand(QStringLiteral("home"));
        n.f.scheduler.runPending();
        harness.setPreference(preference);
        harness.engine().rootContext()->setContextProperty(QStringLiteral("testServices"), &services);
        harness.engine().rootContext()->setContextProperty(QStringLiteral("cameraServices"), services.pageServices(QStringLiteral("camera")));
    }

    //! The notch's page stack with its real pages and their route tasks.
    bool loadStack()
    {
        const bool loaded = harness.load(QStringLiteral(R"(
            Rectangle { color: "black"
                NotchRouteStack { objectName: "stack"; x: 7; y: 6; width: 486; height: 120
                    services: testServices; active: true
                    viewState: NotchViewState { objectName: "viewState" }
                }
            }
        )"),
                                         QSize(500, 132));
        if (loaded)
            calendarModel()->setWallClock([] { return fixedNoon; });
        return loaded;
    }

    //! The camera page alone, shown whatever the route.
    bool loadCameraPage()
    {
        return harness.load(QStringLiteral(R"(
            Rectangle { color: "black"
                NotchCameraPage { objectName: "cameraPage"; x: 7; y: 6; width: 486; height: 120
                    services: cameraServices
                }
            }
        )"),
                            QSize(500, 132));
    }

    [[nodiscard]] CalendarPageModel *calendarModel() const { return harness.root()->findChild<CalendarPageModel *>(); }
    [[nodiscard]] QQuickItem *find(const char *name) const { return findItem(harness.root(), QString::fromLatin1(name)); }
    [[nodiscard]] bool shows(const char *name) const
    {
        QQuickItem *item = find(name);
        return item && item->isVisible() && item->opacity() > 0;
    }
    [[nodiscard]] QString text(const char *name) const { return find(name)->property("text").toString(); }
    void go(const QString &route)
    {
        n.notch->selectRoute(route);
        n.f.scheduler.runPending();
    }
    //! Waits for the home page's fade to end, so a picture shows the page alone.
    void settle() const { QTRY_VERIFY(!shows("tavik-notch-home")); }
    //! The permission centre, where a permission's settings open on this desktop, shows.
    [[nodiscard]] bool showsPermissionHelp() const { return n.f.environment->state().selectedSection() == AppSection::permissions; }
    //! Presses \a name as an assistive technology does.
    void press(const char *name) const { QVERIFY(QMetaObject::invokeMethod(find(name), "clicked")); }
    //! Calendar events starting \a hours from now, one an hour, titled "Event 1", "Event 2", …
    void addEvents(int count)
    {
        const QDateTime now = QDateTime::currentDateTimeUtc();
        for (int i = 1; i <= count; ++i) {
            const QDateTime start = now.addSecs(3600 * i);
            n.f.calendars.events.append({QStringLiteral("e%1").arg(i), QStringLiteral("Event %1").arg(i), start, start.addSecs(1800), false});
        }
    }
};

QList<QQuickItem *> eventRows(QQuickItem *list)
{
    QList<QQuickItem *> rows;
    for (QQuickItem *child : list->childItems()) {
        if (child->objectName().startsWith(QStringLiteral("calendarEvent-")))
            rows << child;
    }
    return rows;
}
} // namespace

// The notch's calendar and camera pages over the real notch controller, calendar service and
// camera service (on the fake calendars and camera): what each shows for the permission's state
// and the services' news, their buttons, and the calendar page's refresh after arriving.
class NotchPermissionPagesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // More events than fit: the first four, in order; an all-day event reads "All day".
    void calendarListsTheFirstFour_data() { addAppearanceRows(); }
    void calendarListsTheFirstFour()
    {
        QFETCH(AppearancePreference, preference);
        Pages p(preference);
        QVERIFY(p.loadStack());
        p.n.f.permissionSystem.calendarStatus = PermissionStatusCode::calendarFullAccess;
        const QDateTime midnight = QDateTime(QDate::currentDate(), QTime(0, 0)).toUTC();
        p.n.f.calendars.events.append({QStringLiteral("holiday"), QStringLiteral("Holiday"), midnight, midnight.addDays(1), true});
        p.addEvents(5);

        p.go(QStringLiteral("calendar"));
        QTRY_VERIFY(p.shows("calendarProgress"));
        // Its spinner's ring is made while it waits, and let go of with the card.
        QQuickItem *ring = findItem(p.find("calendarProgress"), QStringLiteral("busyRing"));
        QVERIFY(ring && ring->isVisible() && ring->property("item").value<QObject *>());
        p.n.advance(280ms);
        QVERIFY(p.shows("calendarEventList"));
        QVERIFY(!ring->property("item").value<QObject *>());
        const QList<QQuickItem *> rows = eventRows(p.find("calendarEventList"));
        QCOMPARE(rows.size(), 4);
        QStringList titles;
        for (QQuickItem *row : rows)
            titles << findItem(row, QStringLiteral("calendarEventTitle"))->property("text").toString();
        QCOMPARE(titles, (QStringList{"Holiday", "Event 1", "Event 2", "Event 3"}));
        QCOMPARE(findItem(rows[0], QStringLiteral("calendarEventTime"))->property("text").toString(), QStringLiteral("All day"));
        const CalendarEventSummary first = p.n.f.environment->packageServices().find<CalendarService>()->events().at(1);
        QCOMPARE(findItem(rows[1], QStringLiteral("calendarEventTime"))->property("text").toString(),
                 CalendarPageModel::timeText(first, QLocale()));
        QCOMPARE(findItem(rows[1], QStringLiteral("calendarEventTime"))->width(), 48.0);
        QCOMPARE(p.text("calendarToday"), CalendarPageModel::dateTitle(fixedNoon.date(), QLocale()));
        p.settle();
        p.harness.grabAndSave(QStringLiteral("NotchCalendarPageList"));
    }

    // The calendars answer later than the page arrives: it shows its loading card, not "No
    // upcoming events", until the read ends, and then the events.
    void calendarLoadsUntilItsReadEnds()
    {
        Pages p;
        QVERIFY(p.loadStack());
        p.n.f.permissionSystem.calendarStatus = PermissionStatusCode::calendarFullAccess;
        p.n.f.calendars.holdReads = true;
        p.addEvents(2);
        p.go(QStringLiteral("calendar"));
        p.n.advance(280ms);
        QTRY_VERIFY(!p.n.f.calendars.heldReads.isEmpty());
        QCOMPARE(p.find("notchCalendarRoute")->property("content").toString(), QStringLiteral("loading"));
        QTRY_VERIFY(p.shows("calendarProgress"));
        QVERIFY(!p.shows("calendarEmptyState"));
        while (p.n.f.calendars.finishHeldRead()) {
        }
        QTRY_VERIFY(p.shows("calendarEventList"));
        QCOMPARE(eventRows(p.find("calendarEventList")).size(), 2);
    }

    // Event times line up: their digits are of one width, so "11:11" and "00:00" take the same
    // room; they and "Upcoming" are in the 10-pixel caption-2 size.
    void eventTimesHaveDigitsOfOneWidth()
    {
        Pages p;
        QVERIFY(p.loadStack());
        p.n.f.permissionSystem.calendarStatus = PermissionStatusCode::calendarFullAccess;
        const QDate tomorrow = QDate::currentDate().addDays(1);
        for (const QTime time : {QTime(0, 0), QTime(11, 11)}) {
            const QDateTime start = QDateTime(tomorrow, time).toUTC();
            p.n.f.calendars.events.append({time.toString(), QStringLiteral("Event"), start, start.addSecs(1800), false});
        }
        p.go(QStringLiteral("calendar"));
        p.n.advance(280ms);
        QTRY_VERIFY(p.shows("calendarEventList"));
        const QList<QQuickItem *> rows = eventRows(p.find("calendarEventList"));
        QCOMPARE(rows.size(), 2);
        QQuickItem *midnight = findItem(rows[0], QStringLiteral("calendarEventTime"));
        QQuickItem *elevenish = findItem(rows[1], QStringLiteral("calendarEventTime"));
        // The same pattern of digits and separators in the locale's form, "00:00" against "11:11".
        QCOMPARE(midnight->property("text").toString().length(), elevenish->property("text").toString().length());
        QCOMPARE(midnight->property("contentWidth").toReal(), elevenish->property("contentWidth").toReal());
        QCOMPARE(midnight->property("font").value<QFont>().pixelSize(), 10);
        QQuickItem *upcoming = nullptr;
        for (QQuickItem *item : p.find("calendarEventList")->findChildren<QQuickItem *>()) {
            if (item->property("text").toString() == QLatin1String("Upcoming"))
                upcoming = item;
        }
        QVERIFY(upcoming);
        QCOMPARE(upcoming->property("font").value<QFont>().pixelSize(), 10);
    }

    // Nothing coming: the badge with a clear dot, the service's status and the settings button;
    // an event coming turns the dot blue.
    void calendarEmptyState_data() { addAppearanceRows(); }
    void calendarEmptyState()
    {
        QFETCH(AppearancePreference, preference);
        Pages p(preference);
        QVERIFY(p.loadStack());
        p.n.f.permissionSystem.calendarStatus = PermissionStatusCode::calendarFullAccess;
        p.go(QStringLiteral("calendar"));
        p.n.advance(280ms);
        QTRY_VERIFY(p.shows("calendarEmptyState"));
        QCOMPARE(p.text("calendarStatus"), CalendarService::noEventsStatus);
        QQuickItem *badge = p.find("calendarEmptyBadge");
        QCOMPARE(findItem(badge, QStringLiteral("badgeWeekday"))->property("text").toString(),
                 CalendarDayTexts::weekdayShortText(fixedNoon.date(), QLocale()));
        QCOMPARE(findItem(badge, QStringLiteral("badgeDay"))->property("text").toString(), QStringLiteral("14"));
        QCOMPARE(findItem(badge, QStringLiteral("badgeEventDot"))->property("color").value<QColor>().alpha(), 0);
        QCOMPARE(accessibleName(p.find("calendarSettings")), QStringLiteral("Calendar Settings"));
        p.settle();
        p.harness.grabAndSave(QStringLiteral("NotchCalendarPageEmpty"));

        QVERIFY(!p.showsPermissionHelp());
        p.press("calendarSettings");
        QVERIFY(p.showsPermissionHelp());

        p.addEvents(1);
        p.n.f.environment->packageServices().find<CalendarService>()->refresh();
        QCOMPARE(findItem(badge, QStringLiteral("badgeEventDot"))->property("color").value<QColor>(), QColor("#0a84ff"));
    }

    // While the notch asks for the calendar the waiting card shows; a refusal gives the access
    // card, whose button opens the calendar's settings.
    void calendarWaitsThenSaysWhy_data() { addAppearanceRows(); }
    void calendarWaitsThenSaysWhy()
    {
        QFETCH(AppearancePreference, preference);
        Pages p(preference);
        QVERIFY(p.loadStack());
        p.go(QStringLiteral("calendar"));
        p.n.advance(280ms);
        QVERIFY(p.n.notch->pages().permissionsBeingRequested().contains(PermissionKind::calendar));
        QTRY_VERIFY(p.shows("calendarProgress"));
        QCOMPARE(p.text("accessProgressMessage"), QStringLiteral("Waiting for calendar access…"));
        p.settle();
        p.harness.grabAndSave(QStringLiteral("NotchCalendarPageWaiting"));

        p.n.advance(250ms); // the prompt comes up
        QVERIFY(p.n.f.permissionSystem.log.contains(QStringLiteral("calendarRequest")));
        p.n.f.permissionSystem.calendarStatus = PermissionStatusCode::calendarDenied;
        p.n.f.permissionSystem.answerCalendar(false);
        // A refusal is confirmed by reading the state again a little later.
        p.n.advance(10s);
        QVERIFY(!p.n.notch->pages().permissionsBeingRequested().contains(PermissionKind::calendar));
        QVERIFY(p.shows("calendarAccessCard"));
        QCOMPARE(p.text("accessStatusHeading"), QStringLiteral("Calendar access denied"));
        QVERIFY(p.shows("accessStatusSettings"));
        p.settle();
        p.harness.grabAndSave(QStringLiteral("NotchCalendarPageDenied"));
        // The refused request itself showed the help; back on the dashboard, the button shows it again.
        p.n.f.environment->state().setSelectedSection(AppSection::dashboard);
        p.press("accessStatusSettings");
        QVERIFY(p.showsPermissionHelp());
    }

    // The consent is Tavikly's own: after a no, the card asks again, and a yes shows the events.
    void aRefusedCalendarIsAskedAgainFromTheCard()
    {
        Pages p;
        QVERIFY(p.loadStack());
        p.addEvents(1);
        p.go(QStringLiteral("calendar"));
        p.n.advance(280ms + 250ms);
        p.n.f.permissionSystem.calendarStatus = PermissionStatusCode::calendarDenied;
        p.n.f.permissionSystem.answerCalendar(false);
        p.n.advance(10s);
        QTRY_VERIFY(p.shows("calendarAccessCard"));
        QVERIFY(p.shows("accessStatusAskAgain"));
        QCOMPARE(p.text("accessStatusAskAgain"), QStringLiteral("Allow Calendar Access"));

        p.n.f.permissionSystem.log.clear();
        p.press("accessStatusAskAgain");
        p.n.advance(250ms);
        const QStringList &log = p.n.f.permissionSystem.log;
        QVERIFY2(log.contains(QStringLiteral("forgetCalendarConsent"))
                     && log.indexOf(QStringLiteral("forgetCalendarConsent")) < log.indexOf(QStringLiteral("calendarRequest")),
                 qPrintable(log.join(QLatin1Char(' '))));
        p.n.f.permissionSystem.calendarStatus = PermissionStatusCode::calendarFullAccess;
        p.n.f.permissionSystem.answerCalendar(true);
        p.n.advance(1s);
        QTRY_VERIFY(p.shows("calendarEventList"));
        QVERIFY(!p.shows("calendarAccessCard"));
    }

    // No calendar server on the bus: the card says so and asks for nothing.
    void aCalendarServiceThatIsNotRunningSaysSo()
    {
        Pages p;
        QVERIFY(p.loadStack());
        p.n.f.permissionSystem.calendarStatus = PermissionStatusCode::unavailable;
        p.go(QStringLiteral("calendar"));
        p.n.advance(1s);
        QTRY_VERIFY(p.shows("calendarAccessCard"));
        QCOMPARE(p.text("accessStatusMessage"), QStringLiteral("The calendar service is not running."));
        QVERIFY(!p.shows("accessStatusAskAgain"));
        QVERIFY(!p.n.f.permissionSystem.log.contains(QStringLiteral("calendarRequest")));
        p.n.f.environment->packageServices().find<CalendarService>()->refresh();
        QCOMPARE(p.n.f.environment->packageServices().find<CalendarService>()->status(), CalendarService::notRunningStatus);
    }

    // A start reads no calendar; the first opening of the notch does, so the header's launcher
    // has its event dot before the calendar page was ever shown; later openings leave it to the
    // calendar's watch. With the calendar off, its launcher is not there and nothing is read.
    void theFirstOpeningGivesTheLauncherItsDot_data()
    {
        QTest::addColumn<bool>("calendarRuns");
        QTest::newRow("calendar on") << true;
        QTest::newRow("calendar off") << false;
    }
    void theFirstOpeningGivesTheLauncherItsDot()
    {
        QFETCH(bool, calendarRuns);
        Notch n(calendarRuns ? allPages : allPages - moduleIDs({"calendar"}));
        n.f.permissionSystem.calendarStatus = PermissionStatusCode::calendarFullAccess;
        const QDateTime start = QDateTime::currentDateTimeUtc().addSecs(3600);
        n.f.calendars.events.append({QStringLiteral("e1"), QStringLiteral("Event 1"), start, start.addSecs(1800), false});
        auto *launcher = qobject_cast<CalendarPageServices *>(n.pageServices(QStringLiteral("calendar")));
        QVERIFY(launcher);
        QVERIFY(n.f.calendars.reads.isEmpty());
        QVERIFY(!launcher->hasNextEvent());

        for (int opening = 1; opening <= 2; ++opening) {
            n.notch->showResting(false);
            n.notch->expand(QStringLiteral("home"));
            n.f.scheduler.runPending();
            QCOMPARE(n.f.calendars.reads.size(), calendarRuns ? 1 : 0);
            QCOMPARE(launcher->hasNextEvent(), calendarRuns);
            QCOMPARE(launcher->launcherAccessibilityLabel().endsWith(QLatin1String(", upcoming event available")), calendarRuns);
            n.notch->collapse();
            n.f.scheduler.runPending();
        }
        QCOMPARE(n.f.calendars.watchesMade, calendarRuns ? 1 : 0);
    }

    // Leaving within the settling time: the page reads nothing and never says it refreshed.
    void leavingAtOnceRefreshesNothing()
    {
        Pages p;
        QVERIFY(p.loadStack());
        p.n.f.permissionSystem.calendarStatus = PermissionStatusCode::calendarFullAccess;
        QObject *calendar = p.services.pageServices(QStringLiteral("calendar"));
        p.go(QStringLiteral("calendar"));
        p.n.advance(200ms);
        p.go(QStringLiteral("home"));
        p.n.advance(1s);
        QVERIFY(!calendar->property("detailHasRefreshed").toBool());
        QVERIFY(p.n.f.calendars.reads.isEmpty());
        QVERIFY(!p.n.notch->pages().permissionStates().contains(PermissionKind::calendar));
    }

    // The page changing while the calendar is read: that arrival writes nothing.
    void aSupersededRefreshWritesNothing()
    {
        Pages p;
        QVERIFY(p.loadStack());
        p.n.f.permissionSystem.calendarStatus = PermissionStatusCode::calendarFullAccess;
        QObject *calendar = p.services.pageServices(QStringLiteral("calendar"));
        int refreshes = 0;
        // The controller's own check refreshes first, then the page's arrival.
        QObject::connect(qobject_cast<CalendarPageServices *>(calendar), &CalendarPageServices::eventsRefreshRequested, p.n.notch, [&] {
            if (++refreshes == 2)
                p.n.notch->selectRoute(QStringLiteral("home"));
        });
        p.go(QStringLiteral("calendar"));
        p.n.advance(280ms);
        QCOMPARE(refreshes, 2);
        QCOMPARE(p.n.notch->contentRoute(), QStringLiteral("home"));
        QVERIFY(!calendar->property("detailHasRefreshed").toBool());
    }

    // Nothing recorded and the camera off: the service's text with the two ways out; "Try
    // Again" without consent says so and stays; "Camera Settings" opens the camera's settings.
    void cameraUnavailable_data() { addAppearanceRows(); }
    void cameraUnavailable()
    {
        QFETCH(AppearancePreference, preference);
        Pages p(preference);
        QVERIFY(p.loadCameraPage());
        QVERIFY(p.shows("cameraUnavailableState"));
        QCOMPARE(p.text("cameraStatus"), QStringLiteral("Camera Mirror is ready when you open it."));
        QCOMPARE(accessibleName(p.find("cameraTryAgain")), QStringLiteral("Try Again"));
        QCOMPARE(accessibleName(p.find("cameraSettings")), QStringLiteral("Camera Settings"));
        QVERIFY(!p.find("cameraActiveBadge"));
        p.harness.grabAndSave(QStringLiteral("NotchCameraPageUnavailable"));

        p.press("cameraTryAgain");
        QCOMPARE(p.text("cameraStatus"), CameraMirrorService::accessRequiredStatus);
        QVERIFY(p.shows("cameraUnavailableState"));
        // The camera's help: its state is read afresh when the help has shown a while.
        QVERIFY(!p.showsPermissionHelp());
        QVERIFY(!p.n.notch->pages().permissionStates().contains(PermissionKind::camera));
        p.press("cameraSettings");
        QVERIFY(p.showsPermissionHelp());
        p.n.advance(900ms);
        QVERIFY(p.n.notch->pages().permissionStates().contains(PermissionKind::camera));
    }

    // The camera running: the mirror with its badge 10 in from the frame's corner; consent
    // taken back shows the access card and stops the camera.
    void cameraMirror_data() { addAppearanceRows(); }
    void cameraMirror()
    {
        QFETCH(AppearancePreference, preference);
        Pages p(preference);
        QVERIFY(p.loadCameraPage());
        p.n.f.permissionSystem.cameraStatus = PermissionStatusCode::cameraAuthorized;
        p.press("cameraTryAgain");
        QCOMPARE(p.n.f.camera.count(QStringLiteral("start")), 1);
        QVERIFY(p.shows("cameraUnavailableState"));
        p.n.f.camera.reportActive();
        QVERIFY(p.shows("cameraMirror"));
        QVERIFY(!p.shows("cameraUnavailableState"));
        QQuickItem *video = p.find("cameraVideo");
        QVERIFY(video);
        QCOMPARE(p.n.f.camera.preview.data(), video);
        QQuickItem *page = p.find("cameraPage");
        QQuickItem *badge = p.find("cameraActiveBadge");
        const QPointF corner = badge->mapToItem(page, QPointF(badge->width(), badge->height()));
        QCOMPARE(corner, QPointF(page->width() - 10, page->height() - 10));
        QCOMPARE(accessibleName(badge), QStringLiteral("Camera active"));
        p.harness.grabAndSave(QStringLiteral("NotchCameraPageMirror"));

        p.n.f.permissionSystem.cameraStatus = PermissionStatusCode::cameraRestricted;
        p.n.notch->pages().refreshPermissionState(PermissionKind::camera);
        QVERIFY(p.shows("cameraAccessCard"));
        QVERIFY(!p.shows("cameraMirror"));
        QCOMPARE(p.text("accessStatusHeading"), QStringLiteral("Camera access restricted"));
        QVERIFY(p.n.f.camera.log.contains(QStringLiteral("stop")));
        p.harness.grabAndSave(QStringLiteral("NotchCameraPageRestricted"));
    }

    // As a user goes: the header's calendar launcher opens the calendar page, the home page's
    // camera tile the camera page.
    void reachedFromTheHeaderAndHome()
    {
        Pages p;
        p.n.f.environment->settings().setNotchContents({ModuleID(QStringLiteral("media")), ModuleID(QStringLiteral("calendar")),
                                                        ModuleID(QStringLiteral("cameraMirror"))});
        QVERIFY(p.harness.load(QStringLiteral(R"(
            Rectangle { color: "black"
                NotchExpandedColumn { x: 7; y: 6; width: 486; height: 150
                    services: testServices; active: true
                    viewState: NotchViewState {}
                }
            }
        )"),
                                 QSize(500, 160)));
        p.press("tavik-notch-calendar-launcher");
        QCOMPARE(p.n.notch->contentRoute(), QStringLiteral("calendar"));
        QTRY_VERIFY(p.shows("calendarProgress"));

        p.go(QStringLiteral("home"));
        QTRY_VERIFY(p.shows("homeCameraTile"));
        const QQuickItem *tile = p.find("homeCameraTile");
        QTest::mouseClick(p.harness.window(), Qt::LeftButton, {}, tile->mapToScene(QPointF(tile->width() / 2, tile->height() / 2)).toPoint());
        QCOMPARE(p.n.notch->contentRoute(), QStringLiteral("camera"));
        QTRY_VERIFY(p.shows("cameraUnavailableState"));
    }
};

QTEST_MAIN(NotchPermissionPagesTest)
#include "NotchPermissionPagesTest.moc"
