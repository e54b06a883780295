// SPDX-License-Identifier: GPL-3.0-or-later
#include "AppState.h"
#include "FakePermissionAccess.h"
#include "FollowUpLoop.h"
#include "ManualScheduler.h"
#include "PermissionRowModel.h"

#include <QPointer>
#include <QSignalSpy>
#include <QTest>

using namespace std::chrono_literals;

namespace
{
using State = PermissionState;
using Confirmation = FakePermissionAccess::Confirmation;

//! One card over a fake access and a manual clock.
struct Card {
    // Members are built in this order and destroyed in reverse. The row is made from the clock,
    // the state and the access, so it must stay last: it is built after them and goes before them.
    ManualScheduler scheduler;
    AppState state{scheduler};
    FakePermissionAccess access;
    std::unique_ptr<PermissionRowModel> row;

    // The card gets an empty requirement list and counts as required unless a test says otherwise.
    explicit Card(PermissionKind kind, PermissionUsage usage = PermissionUsage::required)
        : row(std::make_unique<PermissionRowModel>(kind, usage, QList<PermissionRequirement>{}, state, access, scheduler))
    {
    }

    // Gives the message of the banner now shown, or an empty string when there is none, so a test
    // can compare the text without unwrapping the optional.
    [[nodiscard]] QString banner() const
    {
        const std::optional<AppBanner> shown = state.banner();
        return shown ? shown->message : QString();
    }
};
} // namespace

// One permission card over a fake permission access and a manual clock: its operations, their
// follow-up checks and their timing, what triggers a refresh, and cards that go mid-way.
class PermissionRowModelTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The granted state is put into the fake after the card is built, and the card goes on saying
    // notRequested until refresh() asks. With holdCompletions left off the fake answers within the
    // call, so the new state can be checked on the next line.
    void startsNotRequestedUntilTheFirstRefresh()
    {
        Card card(PermissionKind::camera);
        card.access.states.insert(PermissionKind::camera, State::granted);
        QCOMPARE(card.row->snapshot().state, State::notRequested);
        QCOMPARE(card.row->stateLabel(), QStringLiteral("Not requested"));
        card.row->refresh();
        QCOMPARE(card.row->snapshot().state, State::granted);
        QCOMPARE(card.row->stateLabel(), QStringLiteral("Granted"));
    }

    // Walks one request through its stages. Holding the fake's answers keeps the card in between
    // them, where the disabled button and isRequesting() can be seen.
    void requestShowsItsBannerRenewsTheTokenAndRefreshes()
    {
        Card card(PermissionKind::screenRecording);
        card.access.prompts.insert(PermissionKind::screenRecording, true);
        card.row->refresh();
        QVERIFY(card.row->canShowSystemPrompt());
        QCOMPARE(card.row->primaryTitle(), QStringLiteral("Request Access"));
        // Switched on only after the first refresh, which therefore answered at once. From here
        // the request and every state read wait until the test lets them go.
        card.access.holdCompletions = true;
        // The token is only compared for change: a new value is what tells the cards to read their
        // states again.
        const QUuid token = card.state.permissionRefreshToken();

        card.row->performPrimaryAction();
        QVERIFY(card.row->isRequesting());
        QVERIFY(card.row->didAttemptRequest());
        QVERIFY(!card.row->primaryEnabled());
        QCOMPARE(card.access.requests, QList<PermissionKind>{PermissionKind::screenRecording});

        // The prompt is used up before the request completes, so the refresh that follows finds
        // none left and canShowSystemPrompt() turns false once the card has settled.
        card.access.prompts.insert(PermissionKind::screenRecording, false);
        // The request's own answer already sets the snapshot and the banner, while the state reads
        // it sets off are still held.
        card.access.completeRequest(State::granted, QStringLiteral("Screen Capture granted."), AppBanner::Style::success);
        QCOMPARE(card.row->snapshot().state, State::granted);
        QCOMPARE(card.banner(), QStringLiteral("Screen Capture granted."));
        QVERIFY(card.state.permissionRefreshToken() != token);
        // Still requesting until its own refresh answers (the token's refresh reads too).
        QVERIFY(card.row->isRequesting());
        QCOMPARE(card.access.heldStates.size(), 2);
        card.access.releaseAllStates();
        QVERIFY(!card.row->isRequesting());
        QVERIFY(!card.row->canShowSystemPrompt());
        QCOMPARE(card.row->showsTestAccess(), true);
        // No calendar confirmations for other kinds.
        card.scheduler.advance(10s);
        QVERIFY(card.access.confirmations.isEmpty());
    }

    // Follows the confirmation loop through five passes on the manual clock. The first pass spends
    // 7 s in the full confirmation and the others take no time, so they start at 0 s, 7.3 s, 8.3
    // s, 10.3 s and 15.3 s.
    void calendarConfirmsFiveTimesAfterARequest()
    {
        Card card(PermissionKind::calendar);
        card.access.prompts.insert(PermissionKind::calendar, true);
        card.row->refresh();
        card.access.holdCompletions = true;
        card.row->requestAccess();
        // The request ends without access being granted, which is the case in which the hint below
        // is shown.
        card.access.completeRequest(State::notRequested);
        card.access.releaseAllStates();
        QVERIFY(!card.row->isRequesting());
        // The request is over but the clock has not run a task yet, so no confirmation has been
        // asked for.
        QVERIFY(card.access.confirmations.isEmpty());
        // The hint shows while access is not granted after a request.
        QVERIFY(card.row->stateMessage().startsWith(QStringLiteral("If you already allowed access")));

        // The loop starts in a task of its own; each pass confirms quickly, then fully when that
        // says no, reads the state and refreshes. Pauses count from the end of each pass.
        QList<std::chrono::nanoseconds> passStarts;
        // Plays one pass, which must open with a single quick confirmation on hold. A yes ends the
        // confirming there, while a no must bring up the full one before the state is read.
        const auto runPass = [&](bool quickly) {
            QCOMPARE(card.access.heldConfirmations.size(), 1);
            QCOMPARE(card.access.heldConfirmations.first().which, Confirmation::calendarQuickly);
            passStarts << card.scheduler.elapsed();
            if (quickly) {
                card.access.completeConfirmation(true);
            } else {
                card.access.completeConfirmation(false);
                QCOMPARE(card.access.heldConfirmations.first().which, Confirmation::calendar);
                // The full confirmation takes its time; the next pause starts after it.
                card.scheduler.advance(7s);
                card.access.completeConfirmation(false);
            }
            // The pass ends only when its state read is answered. Until then the next pause does
            // not start to count.
            card.access.releaseAllStates();
            QVERIFY(card.access.heldConfirmations.isEmpty());
        };
        // No time passes between here and the first pass, so that pass must carry this same
        // reading.
        const std::chrono::nanoseconds start = card.scheduler.elapsed();
        card.scheduler.runPending();
        runPass(false);
        // Four pauses lie between five passes, as the first pass has none before it.
        const QList<std::chrono::milliseconds> pauses{300ms, 1000ms, 2000ms, 5000ms};
        for (std::chrono::milliseconds pause : pauses) {
            const std::chrono::nanoseconds passEnd = card.scheduler.elapsed();
            // Stopping 1 ms short shows that the pass does not come early, and the last
            // millisecond shows that it does not come late. For the first pause that is 299 ms and
            // then 1 ms.
            card.scheduler.advance(pause - 1ms);
            QVERIFY(card.access.heldConfirmations.isEmpty());
            card.scheduler.advance(1ms);
            QCOMPARE(card.scheduler.elapsed() - passEnd, std::chrono::nanoseconds(pause));
            // Granted early, the passes still all run.
            card.access.states.insert(PermissionKind::calendar, State::granted);
            runPass(true);
        }
        QCOMPARE(passStarts.size(), 5);
        QCOMPARE(passStarts.first(), start);
        // A minute is far longer than the longest pause, so a sixth pass would show up here. The
        // finished loop is also gone from the card's list.
        card.scheduler.advance(60s);
        QVERIFY(card.access.heldConfirmations.isEmpty());
        QCOMPARE(card.row->snapshot().state, State::granted);
        QVERIFY(card.row->runningLoops().isEmpty());
    }

    // Follows the plain refresh loop, which reads the state without confirming. Counted from its
    // start the three reads fall at 0.5 s, at 1.5 s where the second pause is cancelled, and at
    // 6.5 s.
    void followUpsRunAfterOpeningTheHelpAndGoOnAfterACancelledPause()
    {
        Card card(PermissionKind::inputMonitoring);
        // A denied state turns the primary action from requesting access into opening the help.
        card.access.states.insert(PermissionKind::inputMonitoring, State::denied);
        card.row->refresh();
        QCOMPARE(card.row->primaryTitle(), QStringLiteral("Open Permissions"));
        const QUuid token = card.state.permissionRefreshToken();
        card.row->performPrimaryAction();
        QCOMPARE(card.access.openedSettings, QList<PermissionKind>{PermissionKind::inputMonitoring});
        QCOMPARE(card.banner(), QStringLiteral("Showed how Touchpad Gestures is granted on this desktop."));
        QCOMPARE(card.state.banner()->style, AppBanner::Style::information);
        QVERIFY(card.state.permissionRefreshToken() != token);

        // The refresh and the renewed token have read the state already. Clearing the log lets the
        // counts below stand for follow-up passes alone.
        card.access.stateReads.clear();
        // The loop starts in a scheduled task, so it is listed as running only after this, and it
        // then waits in its first pause.
        card.scheduler.runPending();
        QCOMPARE(card.row->runningLoops().size(), 1);
        card.scheduler.advance(499ms);
        QVERIFY(card.access.stateReads.isEmpty());
        card.scheduler.advance(1ms);
        QCOMPARE(card.access.stateReads.size(), 1);

        // The second pause is cut short: its refresh runs at once, and the third follows 5 s later.
        card.scheduler.advance(1s);
        // Cancelling ends the pause but not the loop: the waiting pass runs within this call, and
        // the next pause counts from here.
        card.row->runningLoops().first()->cancelPause();
        QCOMPARE(card.access.stateReads.size(), 2);
        card.scheduler.advance(4999ms);
        QCOMPARE(card.access.stateReads.size(), 2);
        card.scheduler.advance(1ms);
        QCOMPARE(card.access.stateReads.size(), 3);
        QVERIFY(card.row->runningLoops().isEmpty());
        card.scheduler.advance(60s);
        QCOMPARE(card.access.stateReads.size(), 3);
    }

    // Each row names the confirmations that a kind goes through, in order. The quick answer
    // matters only where a quick calendar confirmation is asked for, so it has no effect in the
    // input monitoring and camera rows.
    void checkAgainConfirmsByKindThenFollowsUp_data()
    {
        QTest::addColumn<PermissionKind>("kind");
        QTest::addColumn<bool>("quickAnswer");
        QTest::addColumn<QList<Confirmation>>("confirmations");
        QTest::newRow("input monitoring") << PermissionKind::inputMonitoring << false << QList<Confirmation>{Confirmation::inputMonitoring};
        QTest::newRow("calendar, quick yes") << PermissionKind::calendar << true << QList<Confirmation>{Confirmation::calendarQuickly};
        QTest::newRow("calendar, quick no") << PermissionKind::calendar << false
                                            << QList<Confirmation>{Confirmation::calendarQuickly, Confirmation::calendar};
        QTest::newRow("camera") << PermissionKind::camera << false << QList<Confirmation>{};
    }

    // Checks that checkAgain() first confirms, then reads the state once, and only then starts the
    // follow-up loop.
    void checkAgainConfirmsByKindThenFollowsUp()
    {
        QFETCH(PermissionKind, kind);
        QFETCH(bool, quickAnswer);
        QFETCH(QList<Confirmation>, confirmations);

        Card card(kind);
        card.access.holdCompletions = true;
        // This differs from the notRequested a new card starts with, so finding it in the snapshot
        // proves that the read arrived.
        card.access.states.insert(kind, State::needsReview);
        card.row->checkAgain();
        // An answer can put the next confirmation on hold, so the list is looked at again each
        // time. With a quick no, the first round answers calendarQuickly, which brings up
        // calendar, and the second round answers that. For the camera the loop does not run at
        // all.
        while (!card.access.heldConfirmations.isEmpty())
            card.access.completeConfirmation(card.access.heldConfirmations.first().which == Confirmation::calendarQuickly && quickAnswer);
        QCOMPARE(card.access.confirmations, confirmations);
        // One read is waiting, asked for after the last confirmation was answered.
        QCOMPARE(card.access.heldStates.size(), 1);
        card.access.releaseAllStates();
        QCOMPARE(card.row->snapshot().state, State::needsReview);
        QVERIFY(!card.row->isRequesting());
        card.scheduler.runPending();
        QCOMPARE(card.row->runningLoops().size(), 1);
    }

    // Destroys the card while two of its confirmations are unanswered, then delivers the answers.
    // Callbacks and loops must notice that the card is gone and do nothing.
    void aCardGoneMidLoopIsNeverWritten()
    {
        Card card(PermissionKind::calendar);
        card.access.prompts.insert(PermissionKind::calendar, true);
        card.row->refresh();
        card.access.holdCompletions = true;
        card.row->requestAccess();
        card.access.completeRequest(State::denied);
        card.access.releaseAllStates();
        card.scheduler.runPending();
        // This is the quick confirmation of the first pass in the loop that the request started.
        QCOMPARE(card.access.heldConfirmations.size(), 1);
        // A follow-up loop too, waiting in its pause.
        card.row->checkAgain();
        // The second one held is the quick confirmation that checkAgain() itself asks for.
        QCOMPARE(card.access.heldConfirmations.size(), 2);

        // A QPointer becomes null when its object is destroyed, so it proves that the row has
        // really gone and that no loop keeps it alive.
        QPointer<PermissionRowModel> gone = card.row.get();
        card.row.reset();
        QVERIFY(gone.isNull());
        // Answers arrive after the card went: nothing is written, no further pass starts.
        card.access.completeConfirmation(false);
        // The two calls answer the two confirmations on hold. The loop after them is there to
        // drain whatever a late answer might still have asked for.
        card.access.completeConfirmation(false);
        while (!card.access.heldConfirmations.isEmpty())
            card.access.completeConfirmation(false);
        card.access.releaseAllStates();
        // Completions are still being held, so a read begun during this minute would stay in
        // heldStates and be seen.
        card.scheduler.advance(60s);
        QCOMPARE(card.access.heldStates.size(), 0);
        // Still the two from before: a quick no did not go on to the full confirmation once the
        // card was gone.
        QCOMPARE(card.access.confirmations.size(), 2);
        QCOMPARE(card.scheduler.pendingCount(), 0);
    }

    // Three cards share one state and one access, so each signal shows which of them it reaches.
    void refreshesFollowTheTokenAndTheirOwnKind()
    {
        ManualScheduler scheduler;
        AppState state(scheduler);
        FakePermissionAccess access;
        PermissionRowModel camera(PermissionKind::camera, PermissionUsage::required, {}, state, access, scheduler);
        PermissionRowModel cameraOptional(PermissionKind::camera, PermissionUsage::optional, {}, state, access, scheduler);
        PermissionRowModel calendar(PermissionKind::calendar, PermissionUsage::required, {}, state, access, scheduler);

        // A change in one kind is read by both camera cards, whatever their usage, and not by the
        // calendar card.
        access.notify(PermissionKind::camera);
        // The outer parentheses are needed because the macro would otherwise split its arguments
        // at the comma inside the braces.
        QCOMPARE(access.stateReads, (QList<PermissionKind>{PermissionKind::camera, PermissionKind::camera}));
        access.stateReads.clear();
        // The token concerns no kind in particular, so all three cards read again.
        state.renewPermissionRefreshToken();
        QCOMPARE(access.stateReads.size(), 3);
        QVERIFY(access.stateReads.contains(PermissionKind::calendar));
    }

    // A test's result replaces the snapshot's time and adds a diagnostic, and the next ordinary
    // refresh removes the diagnostic and sets a later time.
    void testAccessShowsTheDiagnosticUntilTheNextRefresh()
    {
        Card card(PermissionKind::accessibility);
        card.access.states.insert(PermissionKind::accessibility, State::granted);
        card.row->refresh();
        // Half a minute in the past, so the time of the diagnosis cannot be mistaken for the time
        // of the refresh before it or after it.
        const QDateTime tested = QDateTime::currentDateTime().addSecs(-30);
        card.access.diagnoses.insert(PermissionKind::accessibility,
                                     {PermissionKind::accessibility, State::granted, tested, QStringLiteral("Focused app identified.")});
        card.row->testAccess();
        QCOMPARE(card.row->diagnostic(), QStringLiteral("Focused app identified."));
        QCOMPARE(card.row->snapshot().checkedAt, tested);
        QCOMPARE(card.row->checkedText(), PermissionRowModel::checkedText(tested));

        card.row->refresh();
        QVERIFY(card.row->diagnostic().isEmpty());
        QVERIFY(card.row->snapshot().checkedAt > tested);
    }

    // One call does two things: it makes the access forget the declined consent and then requests
    // again. The denied state together with the declined consent is what makes the card offer
    // this.
    void askAgainForgetsTheDeclinedConsentAndRequests()
    {
        Card card(PermissionKind::camera);
        card.access.states.insert(PermissionKind::camera, State::denied);
        card.access.declinedConsents.insert(PermissionKind::camera);
        card.row->refresh();
        QVERIFY(card.row->showsAskAgain());
        card.row->askAgain();
        QCOMPARE(card.access.forgottenConsents, QList<PermissionKind>{PermissionKind::camera});
        QCOMPARE(card.access.requests, QList<PermissionKind>{PermissionKind::camera});
        QVERIFY(!card.row->showsAskAgain());
        QVERIFY(card.row->didAttemptRequest());
    }

    // Keeps the done callbacks so that one pass can be answered twice.
    void secondAnswerOfAPassStartsNothingTwice()
    {
        ManualScheduler scheduler;
        QList<std::function<void()>> answers;
        // The first pause is zero and the first pass runs within start(), as an answer is there
        // before the clock has moved.
        auto loop = FollowUpLoop::start(scheduler, {0ms, 100ms}, [&answers](std::function<void()> done) { answers << done; });
        QCOMPARE(answers.size(), 1);
        answers.first()();
        // The first call ended the pass and began the 100 ms pause. This repeat must be ignored,
        // or a second pause would run beside it and a third answer would turn up below.
        answers.first()();
        scheduler.advance(100ms);
        QCOMPARE(answers.size(), 2);
        QCOMPARE(loop->passesStarted(), 2);
        // The loop counts as finished when its last pass answers, not when that pass starts.
        answers.last()();
        QVERIFY(loop->isFinished());
    }
};

// Runs on a QCoreApplication without any GUI, which is enough as no test here opens a window.
QTEST_GUILESS_MAIN(PermissionRowModelTest)
#include "PermissionRowModelTest.moc"
