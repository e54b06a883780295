// SPDX-License-Identifier: GPL-3.0-or-later
#include "PermissionFixture.h"
#include "PermissionHelp.h"

#include <QSignalSpy>
#include <QTest>

using namespace std::chrono_literals;
namespace Code = PermissionStatusCode;

// Plays calendar requests through on a scheduler that is advanced by hand, so every limit can be
// tested to the millisecond without waiting. A request puts the question up after a pause, and
// then an answer, a time-out and a watcher that looks at the calendar status work against each
// other. The tests set the status and give the answer separately, because the service has to cope
// with either one coming first. Outcomes reach the callback, while a grant noticed by the watcher
// shows up as a refresh signal.
Q_DECLARE_METATYPE(PermissionKind)
Q_DECLARE_METATYPE(SystemAccessOutcome)

namespace
{
// A calendar request from "not requested", with every answer it gives recorded.
struct CalendarRequest {
    // Declared first and so destroyed last, after the spy that watches its service.
    PermissionFixture f;
    QList<SystemAccessOutcome> outcomes;
    std::unique_ptr<QSignalSpy> refresh;

    CalendarRequest()
    {
        // Made before the request, so that no signal can be missed.
        refresh = std::make_unique<QSignalSpy>(f.service.get(), &PermissionService::permissionRefreshRequested);
        // The callback keeps this object's address, so a CalendarRequest has to stay where it was
        // made.
        f.service->requestSystemAccess(PermissionKind::calendar, [this](SystemAccessOutcome o) { outcomes << o; });
    }
    //! Moves to the moment the consent question is up: 0.25 s after the request.
    void toQuestion()
    {
        f.scheduler.advance(250ms);
        QVERIFY(f.system.pendingCalendarAnswer);
    }
};
} // namespace

// The calendar request: the answer racing its 15 s time-out, the re-checks and the watcher.
class CalendarRequestTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void questionComesAfterAPauseWithMarkAndWatcher()
    {
        CalendarRequest r;
        // One millisecond short of the pause: nothing has been asked or marked. toQuestion() then
        // adds its full 250 ms, so the checks below run at 499 ms.
        r.f.scheduler.advance(249ms);
        QVERIFY(!r.f.hasMark(PermissionKind::calendar));
        QVERIFY(!r.f.system.pendingCalendarAnswer);
        r.toQuestion();
        QVERIFY(r.f.hasMark(PermissionKind::calendar));
        QVERIFY(r.f.service->calendarRequestAttemptedThisSession());
        QVERIFY(r.f.service->isCalendarWatcherRunning());
    }

    void answerBeforeTheTimeOutWins()
    {
        CalendarRequest r;
        r.toQuestion();
        r.f.scheduler.advance(14s);
        // Set before the answer, so that the service finds the grant in the status and needn't
        // rely on the answer alone; calendarAccessConfirmedByRequest() therefore stays false.
        r.f.system.calendarStatus = Code::calendarFullAccess;
        r.f.system.answerCalendar(true);
        QCOMPARE(r.outcomes, (QList<SystemAccessOutcome>{{PermissionState::granted, false, false}}));
        QVERIFY(!r.f.hasMark(PermissionKind::calendar));
        QVERIFY(!r.f.service->calendarAccessConfirmedByRequest());
        QVERIFY(!r.f.service->calendarRequestAttemptedThisSession());
        QVERIFY(!r.f.service->isCalendarWatcherRunning());

        // The time-out still fires, finds the race decided, and does nothing.
        r.f.scheduler.advance(2min);
        QCOMPARE(r.outcomes.size(), 1);
        QCOMPARE(r.refresh->count(), 0);
    }

    void grantedWhileStatusStillUndeterminedStaysGranted()
    {
        CalendarRequest r;
        r.toQuestion();
        // The status isn't changed here, so the answer is the sole evidence of the grant. The
        // service remembers it and reports granted on the strength of it.
        r.f.system.answerCalendar(true);
        QCOMPARE(r.outcomes.size(), 1);
        QCOMPARE(r.outcomes[0].state, PermissionState::granted);
        QVERIFY(r.f.service->calendarAccessConfirmedByRequest());
        QCOMPARE(r.f.service->calendarState(), PermissionState::granted);
        // A definite status overrides the remembered grant: write-only access counts as denied,
        // and the confirmation is gone too.
        r.f.system.calendarStatus = Code::calendarWriteOnly;
        QCOMPARE(r.f.service->calendarState(), PermissionState::denied);
        QVERIFY(!r.f.service->calendarAccessConfirmedByRequest());
    }

    void timeOutBeforeTheAnswerWins()
    {
        CalendarRequest r;
        r.toQuestion();
        r.f.scheduler.advance(15s - 1ms);
        QVERIFY(r.outcomes.isEmpty());
        r.f.scheduler.advance(1ms);
        // The last flag is set when the time-out decides without a clear status, unlike in the
        // answered cases.
        QCOMPARE(r.outcomes, (QList<SystemAccessOutcome>{{PermissionState::needsReview, false, true}}));
        QVERIFY(r.f.service->isCalendarWatcherRunning());

        // An answer after the time-out is dropped; the watcher notices the grant instead.
        r.f.scheduler.advance(1s);
        r.f.system.calendarStatus = Code::calendarFullAccess;
        r.f.system.answerCalendar(true);
        QCOMPARE(r.outcomes.size(), 1);
        QCOMPARE(r.refresh->count(), 0);
        // Started at the question; checks at 18.8 s after it.
        r.f.scheduler.advance(18800ms - 16s - 1ms);
        QCOMPARE(r.refresh->count(), 0);
        r.f.scheduler.advance(1ms);
        QCOMPARE(r.refresh->count(), 1);
        QCOMPARE(r.refresh->first().first().value<PermissionKind>(), PermissionKind::calendar);
        QVERIFY(!r.f.hasMark(PermissionKind::calendar));
        QVERIFY(!r.f.service->isCalendarWatcherRunning());
    }

    void answerAndTimeOutAtTheSameInstantResumeOnce_data()
    {
        QTest::addColumn<bool>("answerFirst");
        QTest::addColumn<SystemAccessOutcome>("expected");
        QTest::newRow("answer first") << true << SystemAccessOutcome{PermissionState::granted, false, false};
        QTest::newRow("time-out first") << false << SystemAccessOutcome{PermissionState::needsReview, false, true};
    }

    void answerAndTimeOutAtTheSameInstantResumeOnce()
    {
        QFETCH(bool, answerFirst);
        QFETCH(SystemAccessOutcome, expected);
        PermissionFixture f;
        QList<SystemAccessOutcome> outcomes;
        // Both sides fall due 15.25 s from now; of timers due together, the one made first runs first.
        const auto answerAtTheTimeOut = [&f] { f.scheduler.after(15250ms - f.scheduler.elapsed(), [&f] { f.system.answerCalendar(true); }); };
        // Made before the request, the answer's timer is older than the time-out and runs first.
        // It is set for the full 15.25 s.
        if (answerFirst)
            answerAtTheTimeOut();
        f.service->requestSystemAccess(PermissionKind::calendar, [&](SystemAccessOutcome o) { outcomes << o; });
        f.scheduler.advance(250ms);
        QVERIFY(f.system.pendingCalendarAnswer);
        // With the question up, the time-out's timer already exists, so the answer's is the
        // younger one and loses. 250 ms have passed, which leaves 15 s.
        if (!answerFirst)
            answerAtTheTimeOut();

        f.scheduler.advance(15s - 1ms);
        QVERIFY(outcomes.isEmpty());
        f.scheduler.advance(1ms);
        QCOMPARE(outcomes, QList<SystemAccessOutcome>{expected});
        // Long enough for the losing side to show itself if it were to call back a second time.
        f.scheduler.advance(2min);
        QCOMPARE(outcomes.size(), 1);
    }

    void timedOutRequestAsksToBringTheAppForward()
    {
        PermissionFixture f;
        std::optional<PermissionRequestResult> result;
        // Goes through request() instead of requestSystemAccess(), which turns the outcome into a
        // message and a banner style.
        f.service->request(PermissionKind::calendar, [&](PermissionRequestResult r) { result = r; });
        f.scheduler.advance(15250ms);
        QVERIFY(result);
        QCOMPARE(result->state, PermissionState::needsReview);
        QCOMPARE(result->message, QStringLiteral("Calendar dialog didn't appear. Make sure Tavikly is in front, then tap Request again."));
        QCOMPARE(result->style, AppBanner::Style::information);
    }

    void timeOutWithFullAccessGrants()
    {
        CalendarRequest r;
        r.toQuestion();
        // No answer is ever given: at the time-out the service reads the status again, and full
        // access there counts as a normal grant.
        r.f.system.calendarStatus = Code::calendarFullAccess;
        r.f.scheduler.advance(15s);
        QCOMPARE(r.outcomes, (QList<SystemAccessOutcome>{{PermissionState::granted, false, false}}));
        QVERIFY(!r.f.hasMark(PermissionKind::calendar));
        QVERIFY(!r.f.service->calendarAccessConfirmedByRequest());
        QVERIFY(!r.f.service->calendarRequestAttemptedThisSession());
        QVERIFY(!r.f.service->isCalendarWatcherRunning());
    }

    void timeOutWithRefusalRechecksThenOpensHelp()
    {
        CalendarRequest r;
        r.toQuestion();
        r.f.system.calendarStatus = Code::calendarDenied;
        r.f.scheduler.advance(15s);
        // A refusal found at the time-out isn't reported at once; the same 1.3 s of re-checks as
        // after a refused answer come first.
        QVERIFY(r.outcomes.isEmpty());
        r.f.scheduler.advance(1300ms);
        QCOMPARE(r.outcomes, (QList<SystemAccessOutcome>{{PermissionState::denied, true, false}}));
    }

    void refusalRechecksQuicklyThenOpensHelp()
    {
        CalendarRequest r;
        r.toQuestion();
        r.f.system.calendarStatus = Code::calendarDenied;
        r.f.system.answerCalendar(false);
        QVERIFY(r.outcomes.isEmpty());
        // The re-checks take 1.3 s in all. Up to the last millisecond neither an outcome nor the
        // settings page may appear.
        r.f.scheduler.advance(1299ms);
        QVERIFY(r.outcomes.isEmpty());
        QVERIFY(r.f.system.openedURLs.isEmpty());
        r.f.scheduler.advance(1ms);
        QCOMPARE(r.outcomes, (QList<SystemAccessOutcome>{{PermissionState::denied, true, false}}));
        QCOMPARE(r.f.system.openedURLs, QList<QUrl>{PermissionHelp::systemSettingsURL(PermissionKind::calendar)});
        // Still running after the refusal, so that access granted later in the settings can be
        // noticed.
        QVERIFY(r.f.service->isCalendarWatcherRunning());
    }

    void refusalThenGrantedDuringTheRecheck()
    {
        CalendarRequest r;
        r.toQuestion();
        // Refused while the status is still undetermined. The grant arrives 300 ms into the
        // re-checks, and one more second completes the 1.3 s, so the outcome is granted and no
        // settings page opens.
        r.f.system.answerCalendar(false);
        r.f.scheduler.advance(300ms);
        QVERIFY(r.outcomes.isEmpty());
        r.f.system.calendarStatus = Code::calendarFullAccess;
        r.f.scheduler.advance(1s);
        QCOMPARE(r.outcomes, (QList<SystemAccessOutcome>{{PermissionState::granted, false, false}}));
        QVERIFY(r.f.system.openedURLs.isEmpty());
    }

    void watcherChecksOnItsScheduleAndGivesUp()
    {
        CalendarRequest r;
        r.toQuestion();
        r.f.scheduler.advance(15s);
        QCOMPARE(r.outcomes.size(), 1);
        // A grant 40 s after the watcher started is seen at its 68.8 s check, not before.
        r.f.scheduler.advance(40s - 15s);
        r.f.system.calendarStatus = Code::calendarFullAccess;
        // The watcher stands at 40 s, so this step ends at 68.799 s, one millisecond before the
        // check.
        r.f.scheduler.advance(68800ms - 40s - 1ms);
        QCOMPARE(r.refresh->count(), 0);
        r.f.scheduler.advance(1ms);
        QCOMPARE(r.refresh->count(), 1);

        // A grant after the last check goes unnoticed.
        CalendarRequest late;
        late.toQuestion();
        late.f.scheduler.advance(68800ms);
        QVERIFY(!late.f.service->isCalendarWatcherRunning());
        late.f.system.calendarStatus = Code::calendarFullAccess;
        late.f.scheduler.advance(10min);
        QCOMPARE(late.refresh->count(), 0);
        // Nothing is left on the scheduler, so a watcher that has given up sets no further timers.
        QCOMPARE(late.f.scheduler.pendingCount(), 0);
    }

    void askingAgainWhileReviewIsDueOnlyRereads()
    {
        CalendarRequest r;
        r.toQuestion();
        r.f.scheduler.advance(15s);
        QCOMPARE(r.outcomes.size(), 1);
        // Cleared so that the log holds just what the second request does: it activates the
        // application and puts up no new question.
        r.f.system.log.clear();
        r.f.service->requestSystemAccess(PermissionKind::calendar, [&r](SystemAccessOutcome o) { r.outcomes << o; });
        // The second outcome is there without advancing the clock, so it is given during the call
        // itself.
        QCOMPARE(r.outcomes.size(), 2);
        QCOMPARE(r.outcomes[1], (SystemAccessOutcome{PermissionState::needsReview, false, false}));
        QCOMPARE(r.f.system.log, QStringList{QStringLiteral("activate")});
    }

    void secondRequestReplacesTheWatcher()
    {
        // Two requests in quick succession both start from "not requested".
        CalendarRequest r;
        // Issued before the first request's 250 ms pause has passed, so both questions fall due
        // together in toQuestion().
        r.f.service->requestSystemAccess(PermissionKind::calendar, [&r](SystemAccessOutcome o) { r.outcomes << o; });
        r.toQuestion();
        QVERIFY(r.f.service->isCalendarWatcherRunning());
        r.f.system.calendarStatus = Code::calendarFullAccess;
        r.f.scheduler.advance(300ms);
        // One watcher noticed the grant; the replaced one no longer checks.
        QCOMPARE(r.refresh->count(), 1);
        r.f.scheduler.advance(2min);
        QCOMPARE(r.refresh->count(), 1);
    }

    void serviceGoneBeforeTheTimeOut()
    {
        CalendarRequest r;
        r.toQuestion();
        // The question is still open, so both the time-out and the answer come after the service's
        // end. Neither may reach the callback.
        r.f.service.reset();
        r.f.scheduler.advance(2min);
        r.f.system.answerCalendar(true);
        QVERIFY(r.outcomes.isEmpty());
    }
};

QTEST_GUILESS_MAIN(CalendarRequestTest)
#include "CalendarRequestTest.moc"
