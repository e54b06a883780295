// SPDX-License-Identifier: GPL-3.0-or-later
// The calendar service over the Evolution Data Server that the test session's bus activates:
// events written into the local "system-calendar" through libecal come back upcoming, the
// recurring one expanded and the ended one left out.
#include "CalendarService.h"
#include "PermissionService.h"

#include "FakeInstallIdentity.h"
#include "ManualScheduler.h"
#include "SessionCalendarServer.h"

#include "defaults/MemoryDefaults.h"
#include "eds/SystemCalendarSource.h"
#include "permissions/LinuxPermissionSystem.h"

#include <libecal/libecal.h>

#include <QLocale>
#include <QTest>

#include <algorithm>

namespace
{
const QString serverPrefix = QStringLiteral("org.gnome.evolution.dataserver.");

QString icalTime(const QDateTime &time)
{
    return time.toUTC().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'"));
}

QString icalDate(QDate date)
{
    return date.toString(QStringLiteral("yyyyMMdd"));
}

QString vevent(const QString &uid, const QString &summary, const QString &start, const QString &end, const QString &extra = {})
{
    return QStringLiteral("BEGIN:VEVENT\r\nUID:%1\r\nDTSTAMP:20260101T000000Z\r\nSUMMARY:%2\r\n%3\r\n%4\r\n%5END:VEVENT\r\n")
        .arg(uid, summary, start, end, extra);
}

} // namespace

class EdsCalendarSessionTest : public QObject
{
    Q_OBJECT

private:
    ESourceRegistry *m_registry = nullptr;
    ECalClient *m_client = nullptr;
    QStringList m_written;
    QDateTime m_now;

    void write(const QString &component)
    {
        QString whyNot;
        const QString uid = SessionCalendarServer::writeEvent(m_client, component, whyNot);
        QVERIFY2(!uid.isEmpty(), qPrintable(whyNot));
        m_written << uid;
    }

    void remove(const QString &uid)
    {
        SessionCalendarServer::removeEvent(m_client, uid);
        m_written.removeAll(uid);
    }

    struct Permissions {
        MemoryDefaults defaults;
        ManualScheduler scheduler;
        FakeInstallIdentity identity;
        std::unique_ptr<PermissionService> service;
    };

    //! The permission service over this desktop, with the user's consent to calendar use kept.
    static std::unique_ptr<Permissions> consentedPermissions()
    {
        auto permissions = std::make_unique<Permissions>();
        permissions->defaults.setBoolean(PermissionConsentKeys::calendar, true);
        LinuxPermissionSystem::Options options;
        options.display = XcbDisplay();
        options.defaults = &permissions->defaults;
        permissions->service = std::make_unique<PermissionService>(permissions->defaults, permissions->scheduler,
                                                                   LinuxPermissionSystem::calls(options), permissions->identity);
        return permissions;
    }

    //! The calendar service over the session's server, consent kept, at the time \a now gives.
    struct Calendar {
        std::unique_ptr<Permissions> permissions = consentedPermissions();
        CalendarService service;
        explicit Calendar(CalendarService::WallClock now = {})
            : service(*permissions->service, permissions->scheduler,
                      [] { return makeSystemCalendarSource(QStringLiteral(TAVIK_MODULE_FOLDER)); }, std::move(now))
        {
        }
    };

    //! Refreshes \a calendar and waits for its read to end, on the read's own thread.
    static void read(CalendarService &calendar)
    {
        calendar.refresh();
        QVERIFY(calendar.isReading());
        // Not the first end of reading: a change the watch reports as the read ends starts the
        // next within the same pass of the event loop.
        QTRY_VERIFY_WITH_TIMEOUT(!calendar.isReading(), 60000);
    }

private Q_SLOTS:
    void initTestCase()
    {
        if (!qEnvironmentVariableIsSet("TAVIK_TEST_SESSION"))
            QSKIP("needs the session's own bus, so it runs only inside scripts/test-session");
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }

    // First, before this test opens anything of the server's: the refresh starts it itself.
    void aFreshDesktopHasNoUpcomingEvents()
    {
        Calendar reader;
        CalendarService &calendar = reader.service;
        // The server's calendar factory can be started on this bus.
        QCOMPARE(reader.permissions->service->state(PermissionKind::calendar), PermissionState::granted);
        read(calendar);
        QVERIFY(calendar.events().isEmpty());
        QCOMPARE(calendar.nextEventTitle(), std::nullopt);
        QCOMPARE(calendar.status(), CalendarService::noEventsStatus);
    }

    void cleanupTestCase()
    {
        // Only the session's own bus and server; never the user's.
        if (!qEnvironmentVariableIsSet("TAVIK_TEST_SESSION"))
            return;
        for (const QString &uid : std::as_const(m_written))
            SessionCalendarServer::removeEvent(m_client, uid);
        g_clear_object(&m_client);
        g_clear_object(&m_registry);
        // The server this test started goes, so its bus names are free for the tests that play it.
        SessionCalendarServer::end();
        // The server takes its time to end when the machine is busy.
        QTRY_VERIFY_WITH_TIMEOUT(SessionCalendarServer::pids().isEmpty(), 60000);
    }

    void writtenEventsComeBackUpcoming()
    {
        QString whyNot;
        m_client = SessionCalendarServer::connectLocal(m_registry, whyNot);
        if (!m_client)
            QSKIP(qPrintable(whyNot));

        m_now = QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch(), Qt::UTC);
        const QDate today = QDate::currentDate();
        const QDateTime timed = m_now.addSecs(3600);
        // Weekly from 13 days ago: the one occurrence in the coming week is tomorrow, an hour on.
        const QDateTime firstWeekly = m_now.addDays(-13).addSecs(3600);
        write(vevent("tavik-timed", "Planning", "DTSTART:" + icalTime(timed), "DTEND:" + icalTime(timed.addSecs(3600))));
        write(vevent("tavik-weekly", "Weekly sync", "DTSTART:" + icalTime(firstWeekly), "DTEND:" + icalTime(firstWeekly.addSecs(1800)),
                     "RRULE:FREQ=WEEKLY\r\n"));
        write(vevent("tavik-ended", "Conference", "DTSTART;VALUE=DATE:" + icalDate(today.addDays(-3)),
                     "DTEND;VALUE=DATE:" + icalDate(today.addDays(-1))));
        write(vevent("tavik-today", "Holiday", "DTSTART;VALUE=DATE:" + icalDate(today), "DTEND;VALUE=DATE:" + icalDate(today.addDays(1))));

        Calendar reader([this] { return m_now; });
        QCOMPARE(reader.permissions->service->state(PermissionKind::calendar), PermissionState::granted);
        CalendarService &calendar = reader.service;
        read(calendar);

        const QList<CalendarEventSummary> events = calendar.events();
        QStringList ids;
        for (const CalendarEventSummary &event : events)
            ids << event.id;
        QCOMPARE(ids, (QStringList{"tavik-today", "tavik-timed", "tavik-weekly"}));

        const CalendarEventSummary holiday = events.at(0);
        QCOMPARE(holiday.title, QStringLiteral("Holiday"));
        QVERIFY(holiday.isAllDay);
        // A date-valued start is the day's local midnight; the end is the next day's, exclusive.
        QCOMPARE(holiday.startDate, QDateTime(today, QTime(0, 0), Qt::LocalTime).toUTC());
        QCOMPARE(holiday.endDate, QDateTime(today.addDays(1), QTime(0, 0), Qt::LocalTime).toUTC());

        QCOMPARE(events.at(1), (CalendarEventSummary{"tavik-timed", "Planning", timed, timed.addSecs(3600), false}));
        const QDateTime weekly = firstWeekly.addDays(14);
        QCOMPARE(events.at(2), (CalendarEventSummary{"tavik-weekly", "Weekly sync", weekly, weekly.addSecs(1800), false}));

        QCOMPARE(calendar.nextEventTitle(), QStringLiteral("Holiday · 12:00 AM"));
        QCOMPARE(calendar.status(), QStringLiteral("Holiday · 12:00 AM"));
    }

    // An event added while the service follows the calendars comes in without another refresh.
    // The watch opens the server's views on its own thread: events written before they stand are
    // read at the first change after, so each try writes one more.
    void anEventAddedLaterComesInByItself()
    {
        if (!m_client)
            QSKIP("the calendar factory did not start");
        Calendar reader([this] { return m_now; });
        CalendarService &calendar = reader.service;
        read(calendar);
        const auto has = [&calendar](const QString &id) {
            const QList<CalendarEventSummary> events = calendar.events();
            return std::any_of(events.cbegin(), events.cend(), [&id](const CalendarEventSummary &event) { return event.id == id; });
        };
        QVERIFY(!has(QStringLiteral("tavik-later-0")));
        bool seen = false;
        for (int i = 0; i < 20 && !seen; ++i) {
            const QDateTime start = m_now.addSecs(7200 + 60 * i);
            const QString uid = QStringLiteral("tavik-later-%1").arg(i);
            write(vevent(uid, "Added later", "DTSTART:" + icalTime(start), "DTEND:" + icalTime(start.addSecs(600))));
            seen = QTest::qWaitFor([&] { return has(uid); }, 1500);
        }
        QVERIFY(seen);
    }

    // An event repeating every second for a week costs the read no more than the first of its
    // occurrences the page can show: the calendar's other events stay, none skipped for time.
    void anEventEverySecondKeepsTheOthers()
    {
        if (!m_client)
            QSKIP("the calendar factory did not start");
        const QDateTime soon = m_now.addSecs(600);
        const QDateTime everySecond = m_now.addSecs(1800);
        write(vevent("tavik-soon", "Soon", "DTSTART:" + icalTime(soon), "DTEND:" + icalTime(soon.addSecs(600))));
        write(vevent("tavik-every-second", "Tick", "DTSTART:" + icalTime(everySecond), "DTEND:" + icalTime(everySecond.addSecs(1)),
                     "RRULE:FREQ=SECONDLY;UNTIL=" + icalTime(everySecond.addDays(7)) + "\r\n"));
        Calendar reader([this] { return m_now; });
        CalendarService &calendar = reader.service;
        read(calendar);

        QStringList ids;
        for (const CalendarEventSummary &event : calendar.events())
            ids << event.id;
        // Today's holiday and the event before the ticks start, then the first ticks.
        QStringList expected{"tavik-today", "tavik-soon"};
        while (expected.size() < CalendarService::maximumEvents)
            expected << QStringLiteral("tavik-every-second");
        QCOMPARE(ids, expected);
        QCOMPARE(calendar.events().at(3).startDate, everySecond.addSecs(1));
        remove(QStringLiteral("tavik-every-second"));
    }

    // A summary of a megabyte comes as its first line cut to a label's length.
    void aHugeSummaryComesCut()
    {
        if (!m_client)
            QSKIP("the calendar factory did not start");
        const QDateTime start = m_now.addSecs(300);
        // Folded as a server writes it: one unfolded line of megabytes costs libical's parser
        // minutes. A megabyte is far past the cut, yet within what a loaded server parses in
        // the read's time limit; ten made the server skip the calendar on two slow cores.
        QString huge = QStringLiteral("Huge ");
        while (huge.size() < 1024 * 1024)
            huge += QStringLiteral("\r\n ") + QString(70, QLatin1Char('x'));
        write(vevent("tavik-huge", huge, "DTSTART:" + icalTime(start), "DTEND:" + icalTime(start.addSecs(600))));
        Calendar reader([this] { return m_now; });
        CalendarService &calendar = reader.service;
        read(calendar);
        const QList<CalendarEventSummary> events = calendar.events();
        const auto found = std::find_if(events.cbegin(), events.cend(), [](const CalendarEventSummary &event) { return event.id == "tavik-huge"; });
        QVERIFY(found != events.cend());
        const CalendarEventSummary first = *found;
        QVERIFY2(first.title.size() <= 300 && first.title.size() >= 100, qPrintable(QString::number(first.title.size())));
        QVERIFY(first.title.startsWith(QStringLiteral("Huge xxx")));
        remove(QStringLiteral("tavik-huge"));
    }

    // A calendar factory that hangs: each read gives up on its own, says the service is not
    // running, and leaves no thread behind, however often the page asks.
    void aStoppedServerLeavesNoThreadBehind()
    {
        if (!m_client)
            QSKIP("the calendar factory did not start");
        Calendar reader([this] { return m_now; });
        CalendarService &calendar = reader.service;
        // The libraries' own threads come with the first read.
        read(calendar);
        const int before = SessionCalendarServer::threadCount();
        {
            SessionCalendarServer::StoppedFactory stopped;
            QVERIFY(stopped.stopsAny());
            for (int open = 0; open < 3; ++open) {
                read(calendar);
                QCOMPARE(calendar.status(), CalendarService::notRunningStatus);
            }
            // The reads' threads end as their loops do; none stays blocked on the server.
            QTRY_VERIFY2_WITH_TIMEOUT(SessionCalendarServer::threadCount() <= before,
                                      qPrintable(QStringLiteral("%1 threads, %2 before").arg(SessionCalendarServer::threadCount()).arg(before)),
                                      20000);
        }
    }
};

QTEST_GUILESS_MAIN(EdsCalendarSessionTest)
#include "EdsCalendarSessionTest.moc"
