// SPDX-License-Identifier: GPL-3.0-or-later
// Which upcoming events the calendar service keeps and how it shows them, over calendars the
// test fills, at a fixed time in a fixed zone and locale.
#include "CalendarService.h"

#include "FakeCalendarSource.h"
#include "FakePermissionChecking.h"
#include "ManualScheduler.h"

#include <QLocale>
#include <QSignalSpy>
#include <QTest>

#include <thread>

// addColumn() and QFETCH carry values through Qt's meta-type system, so the types used as data
// columns below are declared to it.
Q_DECLARE_METATYPE(PermissionState)
Q_DECLARE_METATYPE(std::optional<QString>)
Q_DECLARE_METATYPE(QList<CalendarSourceEvent>)

namespace
{
// Monday 14 December 2026, 09:00 UTC.
const QDateTime now(QDate(2026, 12, 14), QTime(9, 0), Qt::UTC);

// The id doubles as the title, which lets the tests compare either with the same word. Minutes
// count from now: timed("standup", 30) runs from 09:30 to 10:00, and a negative start lies before
// now.
CalendarSourceEvent timed(const QString &id, int startMinutes, int lengthMinutes = 30)
{
    const QDateTime start = now.addSecs(startMinutes * 60);
    return {id, id, start, start.addSecs(lengthMinutes * 60), false};
}

//! An all-day event from \a day for \a days days; the end is the day after its last, at midnight.
CalendarSourceEvent allDay(const QString &id, QDate day, int days = 1)
{
    // For example, "trip" from 15 December for 3 days covers the 15th to the 17th and ends on the
    // 18th at 00:00.
    return {id, id, QDateTime(day, QTime(0, 0), Qt::UTC), QDateTime(day.addDays(days), QTime(0, 0), Qt::UTC), true};
}

// Keeps the order of the events, so a comparison covers the sorting too.
QStringList ids(const QList<CalendarEventSummary> &events)
{
    QStringList result;
    for (const CalendarEventSummary &event : events)
        result << event.id;
    return result;
}

// A service with all it depends on. The service is the last member because it is built from the
// others; it is also destroyed first, while they still exist. Its clock returns the fixed now, so
// time passes for the limits through the scheduler but the span of days it reads stays put.
struct Calendar {
    FakePermissionChecking permissions;
    FakeCalendars calendars;
    ManualScheduler scheduler;
    CalendarService service{permissions, scheduler, calendars.factory(), [] { return now; }};

    // The service is already built when this body runs, so the access set here takes effect from
    // the first refresh(). Tests change the same entry later and refresh again to grant or
    // withdraw access.
    explicit Calendar(PermissionState access = PermissionState::granted) { permissions.states[PermissionKind::calendar] = access; }
};

// A Qt message handler is a plain function without captures, so what it collects and the handler
// it passes on to are kept at file level.
QtMessageHandler previousHandler = nullptr;
QStringList calendarWarnings;
// Takes out the warnings of the calendar category and hands all other messages to the handler that
// was installed before, so they still appear in the test's output.
void recordCalendarWarnings(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtWarningMsg && qstrcmp(context.category, "tavikly.calendar") == 0)
        calendarWarnings << message;
    else
        previousHandler(type, context, message);
}
} // namespace

// Each test fills the fake calendars, calls refresh() and looks at the events, the next title, the
// status and the signals. A refresh checks the permission, makes a new source and starts a read,
// and the result is published when that read ends. The fake answers at once unless holdReads is
// set; then the test ends the read itself with finishHeldRead(), or lets the scheduler advance
// past the time limit.
class CalendarServiceTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    // Qt Test calls the function ending in _data first and then its namesake once for each row.
    void upcomingEventsAreChosen_data();
    void upcomingEventsAreChosen();
    void anEventWithoutIdOrTitleIsNamedByItsStart_data();
    void anEventWithoutIdOrTitleIsNamedByItsStart();
    void theNextEventTitlesTheStatus_data();
    void theNextEventTitlesTheStatus();
    void aRefreshReadsTheNextSevenDaysFromANewSource();
    void withoutAccessNothingIsReadAndEverythingClears_data();
    void withoutAccessNothingIsReadAndEverythingClears();
    void anIdenticalRefreshNotifiesNothing();
    void skippedCalendarsAreLoggedAndTheRestShown();
    void aChangeReadsTheCalendarsAgainWhileAccessLasts();
    void aReadEndsLaterAndRefreshesMeanwhileAreOneMoreRead();
    void aReadWithoutAnAnswerIsAbandonedAfterItsLimit();
    void aServerThatDidNotAnswerIsNotRunning();
    void lostAccessAbandonsTheReadUnderWay();
};

// The main thread never waits for the calendars: a refresh starts a read, and the events come
// when it ends. Refreshes while it runs (the page opened again and again) are one more read.
void CalendarServiceTest::aReadEndsLaterAndRefreshesMeanwhileAreOneMoreRead()
{
    Calendar calendar;
    // Keeps a read open until finishHeldRead(), which makes the state during a read visible.
    calendar.calendars.holdReads = true;
    calendar.calendars.events = {timed("standup", 30)};
    QSignalSpy reading(&calendar.service, &CalendarService::readingChanged);
    calendar.service.refresh();
    QVERIFY(calendar.service.isReading());
    QVERIFY(calendar.service.events().isEmpty());
    // Only the first occurrences of each event are asked for: as many as are ever kept.
    QCOMPARE(calendar.calendars.occurrencesAsked, QList<int>{CalendarService::maximumEvents});

    // None of these five starts a read of its own; together they leave one request waiting.
    for (int i = 0; i < 5; ++i)
        calendar.service.refresh();
    QCOMPARE(calendar.calendars.reads.size(), 1);

    // The fake answers with the events it holds when the read is finished, so "retro" is in the
    // first answer although it was added after that read began.
    calendar.calendars.events << timed("retro", 60);
    QVERIFY(calendar.calendars.finishHeldRead());
    QCOMPARE(ids(calendar.service.events()), (QStringList{"standup", "retro"}));
    // The refreshes that came meanwhile: one read, started as the first ended.
    QCOMPARE(calendar.calendars.reads.size(), 2);
    QVERIFY(calendar.service.isReading());
    // The first signal came when reading began. The follow-up read starts without a pause in
    // between, so isReading() stays true and no second signal is sent.
    QCOMPARE(reading.count(), 1);

    // No refresh came during the second read, so nothing follows it: reading ends, the second
    // signal is sent and the count of reads stays at 2.
    QVERIFY(calendar.calendars.finishHeldRead());
    QVERIFY(!calendar.service.isReading());
    QCOMPARE(reading.count(), 2);
    QCOMPARE(calendar.calendars.reads.size(), 2);
    QCOMPARE(calendar.calendars.readsAbandoned, 0);
}

// A server that never answers costs the main thread nothing: past the limit the read is given
// up (its calls cancelled), the page says the service is not running, and the next refresh reads
// afresh. What the abandoned read would bring later is never shown.
void CalendarServiceTest::aReadWithoutAnAnswerIsAbandonedAfterItsLimit()
{
    Calendar calendar;
    calendar.calendars.events = {timed("standup", 30)};
    calendar.service.refresh();
    // A first read that is answered gives the service an event to show, so the test can see when
    // it is taken away.
    QCOMPARE(calendar.service.events().size(), 1);

    calendar.calendars.holdReads = true;
    // The first call starts a read that gets no answer; the second is remembered until that read
    // is over.
    calendar.service.refresh();
    calendar.service.refresh();
    // One millisecond short of the limit the read still runs and the earlier event is still shown.
    calendar.scheduler.advance(CalendarService::readTimeout - std::chrono::milliseconds(1));
    QVERIFY(calendar.service.isReading());
    QCOMPARE(calendar.service.events().size(), 1);

    // This millisecond reaches the limit exactly, which is enough to give the read up.
    calendar.scheduler.advance(std::chrono::milliseconds(1));
    QCOMPARE(calendar.calendars.readsAbandoned, 1);
    QCOMPARE(calendar.service.status(), CalendarService::notRunningStatus);
    QVERIFY(calendar.service.events().isEmpty());
    QCOMPARE(calendar.service.nextEventTitle(), std::nullopt);
    // The refresh that came meanwhile reads again, once.
    QCOMPARE(calendar.calendars.reads.size(), 3);
    // Three reads so far: the answered one, the abandoned one and its follow-up. The abandoned
    // read is no longer held, so the one left is the follow-up.
    QCOMPARE(calendar.calendars.heldReads.size(), 1);

    // The follow-up read has a full time limit of its own. No refresh waited behind it, so after
    // the second timeout no fourth read starts and no timer is left in the scheduler.
    calendar.scheduler.advance(CalendarService::readTimeout);
    QCOMPARE(calendar.calendars.readsAbandoned, 2);
    QVERIFY(!calendar.service.isReading());
    QCOMPARE(calendar.calendars.reads.size(), 3);
    QCOMPARE(calendar.scheduler.pendingCount(), 0);

    // Two timeouts in a row do not block the service; the next refresh shows the event again.
    calendar.calendars.holdReads = false;
    calendar.service.refresh();
    QCOMPARE(ids(calendar.service.events()), QStringList{"standup"});
}

// Here the read does end, unlike in the timeout test, but the source reports that it could not be
// reached. The status is the same as after a timeout, and the event from the first refresh is
// cleared.
void CalendarServiceTest::aServerThatDidNotAnswerIsNotRunning()
{
    Calendar calendar;
    calendar.calendars.events = {timed("standup", 30)};
    calendar.service.refresh();
    calendar.calendars.unreachable = true;
    calendar.calendars.events.clear();
    calendar.calendars.skipped = {QStringLiteral("Team: did not answer within 2 s")};
    calendar.service.refresh();
    QCOMPARE(calendar.service.status(), CalendarService::notRunningStatus);
    QVERIFY(calendar.service.events().isEmpty());
}

// The first refresh starts a read and the second one waits behind it. When the third finds the
// access denied, the running read is abandoned, the waiting one is dropped, so the count of reads
// stays at 1, and the timer for the limit is removed from the scheduler.
void CalendarServiceTest::lostAccessAbandonsTheReadUnderWay()
{
    Calendar calendar;
    calendar.calendars.holdReads = true;
    calendar.service.refresh();
    calendar.service.refresh();
    calendar.permissions.states[PermissionKind::calendar] = PermissionState::denied;
    calendar.service.refresh();
    QVERIFY(!calendar.service.isReading());
    QCOMPARE(calendar.calendars.readsAbandoned, 1);
    QCOMPARE(calendar.calendars.reads.size(), 1);
    QCOMPARE(calendar.service.status(), CalendarService::accessRequiredStatus);
    QCOMPARE(calendar.scheduler.pendingCount(), 0);
}

// An event added while the page is open shows without waiting for another refresh: a burst of
// changes from the watch's thread is one read on the main thread; without access nothing is followed.
void CalendarServiceTest::aChangeReadsTheCalendarsAgainWhileAccessLasts()
{
    Calendar calendar;
    // The callback the service hands over for changes to the calendars; it is empty as long as
    // nothing is watched, here before the first refresh.
    QVERIFY(!calendar.calendars.changed);
    calendar.service.refresh();
    QVERIFY(calendar.calendars.changed);
    QVERIFY(calendar.service.events().isEmpty());

    calendar.calendars.events = {timed("standup", 30)};
    QSignalSpy events(&calendar.service, &CalendarService::eventsChanged);
    // The callback is copied into the thread, and join() makes sure that all three calls are over
    // before the next check.
    std::thread([changed = calendar.calendars.changed] {
        changed();
        changed();
        changed();
    }).join();
    // The calls from the other thread have only queued work for this one. Nothing is read until
    // the event loop runs, which QTRY_COMPARE does while it waits.
    QVERIFY(calendar.service.events().isEmpty());
    QTRY_COMPARE(events.count(), 1);
    QCOMPARE(calendar.service.events().size(), 1);
    // One read from the refresh at the start and one for the three changes together. Processing
    // the events once more gives a surplus queued read the chance to show up.
    QCOMPARE(calendar.calendars.reads.size(), 2);
    QCoreApplication::processEvents();
    QCOMPARE(calendar.calendars.reads.size(), 2);
    // One watch stands for all the refreshes.
    calendar.service.refresh();
    QCOMPARE(calendar.calendars.watchesMade, 1);

    calendar.permissions.states[PermissionKind::calendar] = PermissionState::denied;
    calendar.service.refresh();
    // The refresh without access also ends the watch, so its callback is empty again.
    QVERIFY(!calendar.calendars.changed);
}

// Runs once before the first test. Expected titles such as "10:13 PM" depend on both settings; the
// test of the title's form sets its own locale for each row.
void CalendarServiceTest::initTestCase()
{
    // Short times in a known form: the test's zone is UTC and its locale American English.
    qputenv("TZ", "UTC");
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

// The ids in "kept" are in the order shown. The ended events differ by kind: "old call" ran from
// 23:00 to 23:30 the evening before and is kept, because a timed event is not dropped for having
// ended, while an all-day event is.
void CalendarServiceTest::upcomingEventsAreChosen_data()
{
    QTest::addColumn<QList<CalendarSourceEvent>>("events");
    QTest::addColumn<QStringList>("kept");

    // e1 starts one hour after now and e9 nine hours after. They are given out of order, with e9
    // third, so the service has to sort before it cuts the list at eight.
    QList<CalendarSourceEvent> nine;
    for (int i : {5, 3, 9, 1, 7, 2, 8, 4, 6})
        nine << timed(QStringLiteral("e%1").arg(i), i * 60);
    QTest::newRow("nine keep the eight earliest") << nine << QStringList{"e1", "e2", "e3", "e4", "e5", "e6", "e7", "e8"};

    // "yesterday" ends on 14 December at 00:00, nine hours before now, and is dropped. "ends now"
    // ends at exactly 09:00 and stays, so the bound includes now itself.
    QTest::newRow("an ended all-day event is dropped, one ending now kept")
        << QList<CalendarSourceEvent>{timed("lunch", 180), allDay("yesterday", now.date().addDays(-1)),
                                      {"ends now", "ends now", now.addDays(-1), now, true}}
        << QStringList{"ends now", "lunch"};
    // "holiday" starts at 00:00 and so comes before "standup" at 09:30; all-day events get no
    // place of their own in the order.
    QTest::newRow("an all-day event of today sorts by its start")
        << QList<CalendarSourceEvent>{timed("standup", 30), allDay("holiday", now.date()), allDay("trip", now.date().addDays(1), 3)}
        << QStringList{"holiday", "standup", "trip"};
    // A timed event the source returns although it began earlier still counts, and comes first.
    QTest::newRow("a timed event begun earlier is kept first")
        << QList<CalendarSourceEvent>{timed("review", 60), timed("workshop", -90, 240), timed("old call", -600, 30)}
        << QStringList{"old call", "workshop", "review"};
    // c and d start at 09:30, b and a at 10:00. Within each pair the given order holds, so b stays
    // before a; a sort that also looked at the ids would swap them.
    QTest::newRow("equal starts keep the source's order")
        << QList<CalendarSourceEvent>{timed("b", 60), timed("c", 30), timed("a", 60), timed("d", 30)} << QStringList{"c", "d", "b", "a"};
    // This event covers 7 December and ended on the 8th at 00:00.
    QTest::newRow("nothing upcoming") << QList<CalendarSourceEvent>{allDay("last week", now.date().addDays(-7))} << QStringList{};
}

void CalendarServiceTest::upcomingEventsAreChosen()
{
    QFETCH(QList<CalendarSourceEvent>, events);
    QFETCH(QStringList, kept);

    Calendar calendar;
    calendar.calendars.events = events;
    calendar.service.refresh();
    QCOMPARE(ids(calendar.service.events()), kept);
    if (kept.isEmpty()) {
        QCOMPARE(calendar.service.nextEventTitle(), std::nullopt);
        QCOMPARE(calendar.service.status(), CalendarService::noEventsStatus);
    } else {
        // The ids double as titles in these rows, so the first kept id is also the start of the
        // title. The time after the separator differs from row to row and is checked in other
        // tests.
        QVERIFY(calendar.service.nextEventTitle()->startsWith(kept.first() + QStringLiteral(" · ")));
        QCOMPARE(calendar.service.status(), *calendar.service.nextEventTitle());
    }
    // Each summary carries its event as the source gave it.
    for (const CalendarEventSummary &summary : calendar.service.events()) {
        // Finds the source event by its id, so the ids within a row have to be distinct.
        const auto source = std::find_if(events.cbegin(), events.cend(), [&](const CalendarSourceEvent &e) { return e.id == summary.id; });
        QCOMPARE(summary, CalendarService::summary(*source));
        QCOMPARE(summary.startDate, source->start);
        QCOMPARE(summary.endDate, source->end);
        QCOMPARE(summary.isAllDay, source->isAllDay);
    }
}

// A missing id is made from the title and the start in seconds, with at least one decimal:
// 1700000000000 ms gives "1700000000.0", and 1700000000123 ms gives "1700000000.123". A missing
// title becomes "Event" first and then goes into the id as well. A given id is used unchanged.
void CalendarServiceTest::anEventWithoutIdOrTitleIsNamedByItsStart_data()
{
    QTest::addColumn<std::optional<QString>>("id");
    QTest::addColumn<std::optional<QString>>("title");
    QTest::addColumn<qint64>("startMilliseconds");
    QTest::addColumn<QString>("summaryId");
    QTest::addColumn<QString>("summaryTitle");

    const std::optional<QString> none;
    QTest::newRow("no id, no title") << none << none << qint64(1700000000000) << "Event-1700000000.0" << "Event";
    QTest::newRow("no id, a title") << none << std::optional<QString>("Standup") << qint64(1700000000000) << "Standup-1700000000.0"
                                    << "Standup";
    QTest::newRow("half a second") << none << none << qint64(1700000000500) << "Event-1700000000.5" << "Event";
    QTest::newRow("milliseconds") << none << none << qint64(1700000000123) << "Event-1700000000.123" << "Event";
    QTest::newRow("an id") << std::optional<QString>("uid-7") << none << qint64(1700000000000) << "uid-7" << "Event";
    // An empty title is the event's title, not a missing one.
    QTest::newRow("an empty title") << none << std::optional<QString>("") << qint64(1700000000000) << "-1700000000.0" << "";
}

void CalendarServiceTest::anEventWithoutIdOrTitleIsNamedByItsStart()
{
    QFETCH(std::optional<QString>, id);
    QFETCH(std::optional<QString>, title);
    QFETCH(qint64, startMilliseconds);
    QFETCH(QString, summaryId);
    QFETCH(QString, summaryTitle);

    Calendar calendar(PermissionState::granted);
    const QDateTime start = QDateTime::fromMSecsSinceEpoch(startMilliseconds, Qt::UTC);
    calendar.calendars.events = {{id, title, start, start.addSecs(3600), false}};
    calendar.service.refresh();
    QCOMPARE(calendar.service.events().size(), 1);
    QCOMPARE(calendar.service.events().first().id, summaryId);
    QCOMPARE(calendar.service.events().first().title, summaryTitle);
    // 1700000000 is 14 November 2023, 22:13:20 UTC; the title drops the seconds. The event lies
    // years before now and is still kept, as it is a timed one.
    QCOMPARE(calendar.service.nextEventTitle(), summaryTitle + QStringLiteral(" · 10:13 PM"));
}

// The time as the notch's page writes it: hour and minute, also where the locale's short form
// has the seconds (the C locale's does).
void CalendarServiceTest::theNextEventTitlesTheStatus_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("title");
    QTest::newRow("en_US") << QLocale(QLocale::English, QLocale::UnitedStates) << "Event · 9:45 AM";
    QTest::newRow("C") << QLocale::c() << "Event · 09:45";
}

void CalendarServiceTest::theNextEventTitlesTheStatus()
{
    QFETCH(QLocale, locale);
    QFETCH(QString, title);
    // A default-constructed QLocale is the current default, saved here to be put back.
    const QLocale previous;
    QLocale::setDefault(locale);
    Calendar calendar;
    // The nameless event is listed second but starts at 09:45, before "Design review" at 11:30, so
    // it gives the title.
    calendar.calendars.events = {timed("Design review", 150), {std::nullopt, std::nullopt, now.addSecs(45 * 60), now.addSecs(3600), false}};
    calendar.service.refresh();
    // Put back before the checks, because a failing QCOMPARE returns from the function and would
    // leave the row's locale in place for later tests.
    QLocale::setDefault(previous);
    QCOMPARE(calendar.service.nextEventTitle(), title);
    QCOMPARE(calendar.service.status(), title);
    QCOMPARE(calendar.service.events().size(), 2);
}

void CalendarServiceTest::aRefreshReadsTheNextSevenDaysFromANewSource()
{
    Calendar calendar;
    QCOMPARE(calendar.service.store(), nullptr);
    calendar.service.refresh();
    const CalendarSource *first = calendar.service.store();
    calendar.service.refresh();
    QVERIFY(calendar.service.store() != first);
    QCOMPARE(calendar.calendars.sourcesMade, 2);
    // Seven days to the minute, from 14 December 09:00 to 21 December 09:00, not to the end of a
    // day. Both reads ask for the same span because the clock stands still.
    const QPair<QDateTime, QDateTime> week{now, QDateTime(QDate(2026, 12, 21), QTime(9, 0), Qt::UTC)};
    QCOMPARE(calendar.calendars.reads, (QList<QPair<QDateTime, QDateTime>>{week, week}));
}

void CalendarServiceTest::withoutAccessNothingIsReadAndEverythingClears_data()
{
    QTest::addColumn<PermissionState>("access");
    QTest::addColumn<QString>("status");
    QTest::newRow("never asked") << PermissionState::notRequested << CalendarService::accessRequiredStatus;
    QTest::newRow("revoked") << PermissionState::denied << CalendarService::accessRequiredStatus;
    QTest::newRow("restricted") << PermissionState::restricted << CalendarService::accessRequiredStatus;
    // Asking for access would not bring a server that is not there.
    QTest::newRow("no calendar server") << PermissionState::unavailable << QStringLiteral("The calendar service is not running.");
}

// Starts with access so that there is an event, a title and a status to lose, then changes the
// permission for the same service.
void CalendarServiceTest::withoutAccessNothingIsReadAndEverythingClears()
{
    QFETCH(PermissionState, access);
    QFETCH(QString, status);
    Calendar calendar;
    calendar.calendars.events = {timed("standup", 30)};
    calendar.service.refresh();
    QCOMPARE(calendar.service.events().size(), 1);

    calendar.permissions.states[PermissionKind::calendar] = access;
    // Created after the first refresh, so each spy counts just the one change made by the loss of
    // access.
    QSignalSpy events(&calendar.service, &CalendarService::eventsChanged);
    QSignalSpy next(&calendar.service, &CalendarService::nextEventTitleChanged);
    QSignalSpy statusSpy(&calendar.service, &CalendarService::statusChanged);
    calendar.service.refresh();
    QCOMPARE(calendar.service.status(), status);
    QCOMPARE(calendar.service.nextEventTitle(), std::nullopt);
    QVERIFY(calendar.service.events().isEmpty());
    QCOMPARE(events.count(), 1);
    QCOMPARE(next.count(), 1);
    QCOMPARE(statusSpy.count(), 1);
    // The calendars are not read without access, though a new source stands for the look.
    QCOMPARE(calendar.calendars.reads.size(), 1);
    QCOMPARE(calendar.calendars.sourcesMade, 2);
}

void CalendarServiceTest::anIdenticalRefreshNotifiesNothing()
{
    Calendar calendar;
    calendar.calendars.events = {timed("standup", 30), allDay("holiday", now.date())};
    QSignalSpy events(&calendar.service, &CalendarService::eventsChanged);
    QSignalSpy next(&calendar.service, &CalendarService::nextEventTitleChanged);
    QSignalSpy status(&calendar.service, &CalendarService::statusChanged);
    calendar.service.refresh();
    QCOMPARE(events.count(), 1);
    QCOMPARE(next.count(), 1);
    QCOMPARE(status.count(), 1);

    // The second read brings equal events, so the three counts stay at 1.
    calendar.service.refresh();
    QCOMPARE(events.count(), 1);
    QCOMPARE(next.count(), 1);
    QCOMPARE(status.count(), 1);

    // Only what changed is announced: a later event joins, the first stays the same.
    calendar.calendars.events << timed("retro", 300);
    // "retro" starts at 14:00 and changes the list, so eventsChanged is sent again. "holiday",
    // from 00:00, remains the first event, so the title and the status that repeats it stay as
    // they were.
    calendar.service.refresh();
    QCOMPARE(events.count(), 2);
    QCOMPARE(next.count(), 1);
    QCOMPARE(status.count(), 1);
}

void CalendarServiceTest::skippedCalendarsAreLoggedAndTheRestShown()
{
    Calendar calendar;
    calendar.calendars.events = {timed("standup", 30)};
    calendar.calendars.skipped = {QStringLiteral("Team: did not open within 2 s")};
    calendarWarnings.clear();
    // Installed just for the refresh and taken out before the checks, so that a failing check is
    // reported through the usual handler.
    previousHandler = qInstallMessageHandler(recordCalendarWarnings);
    calendar.service.refresh();
    qInstallMessageHandler(previousHandler);

    // One skipped calendar gives one warning. It has to contain the source's reason, and the
    // events of the other calendars are shown as usual.
    QCOMPARE(calendarWarnings.size(), 1);
    QVERIFY2(calendarWarnings.first().contains(QStringLiteral("Team: did not open within 2 s")), qPrintable(calendarWarnings.first()));
    QCOMPARE(ids(calendar.service.events()), QStringList{"standup"});
}

// The service and its fakes need an event loop but no display, so a QCoreApplication is enough.
QTEST_GUILESS_MAIN(CalendarServiceTest)
#include "CalendarServiceTest.moc"
