// SPDX-License-Identifier: GPL-3.0-or-later
#include "PermissionFixture.h"

#include <QTest>

using namespace std::chrono_literals;
namespace Code = PermissionStatusCode;

// Checks how the permission service turns raw system answers, stored request marks and flags of
// the running session into one PermissionState. A test builds a fresh PermissionFixture, sets the
// raw answers on its system and reads the result back through its service. Reading a state can
// itself remove a mark or clear a flag, so the order of the checks inside a test matters. Where
// waiting is involved, the fixture's scheduler is moved forward by hand and no real time passes.
// The two metatypes let the enumerations travel as columns of the data rows.
Q_DECLARE_METATYPE(PermissionState)
Q_DECLARE_METATYPE(PermissionKind)

// Reading each permission's state from the system's raw answers, the marks and the flags.
class PermissionStateTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Both kinds follow the same rules, so one test body runs once for either.
    void accessibilityAndScreenRecording_data()
    {
        QTest::addColumn<PermissionKind>("kind");
        QTest::newRow("accessibility") << PermissionKind::accessibility;
        QTest::newRow("screenRecording") << PermissionKind::screenRecording;
    }

    // Takes one fixture through a chain of situations. The steps build on the marks left by
    // earlier ones, so they cannot be reordered freely.
    void accessibilityAndScreenRecording()
    {
        QFETCH(PermissionKind, kind);
        PermissionFixture f;
        // A reference into the fixture: assigning to granted below changes the system's raw answer
        // for the kind under test.
        bool &granted = kind == PermissionKind::accessibility ? f.system.trusted : f.system.screenPreflight;

        QCOMPARE(f.service->state(kind), PermissionState::notRequested);
        // The raw answer stays "no"; the mark alone turns not requested into denied.
        f.markCurrent(kind);
        QCOMPARE(f.service->state(kind), PermissionState::denied);

        // A mark left by another install or location counts as absent.
        f.defaults.setString(InstallFingerprint::storageKey, QStringLiteral("team|id|/elsewhere"));
        QCOMPARE(f.service->state(kind), PermissionState::notRequested);

        // Marks the kind for the current install again, so that the hasMark check below shows the
        // granted read removing it.
        f.markCurrent(kind);
        granted = true;
        // This read has a side effect: finding the permission granted also drops the mark.
        QCOMPARE(f.service->state(kind), PermissionState::granted);
        QVERIFY(!f.hasMark(kind));

        // Trust withdrawn later: the mark is gone, so the state is not requested, not denied.
        granted = false;
        QCOMPARE(f.service->state(kind), PermissionState::notRequested);

        // Without a display there is nothing to grant.
        f.system.display = false;
        // Set to true so that the result shows the absent display outranking a grant.
        granted = true;
        QCOMPARE(f.service->state(kind), PermissionState::unavailable);
    }

    void requiresRelaunchHoldsUntilGranted()
    {
        PermissionFixture f;
        // The outcome is ignored, since the test is about the flag the request leaves behind in
        // the service.
        f.service->requestSystemAccess(PermissionKind::screenRecording, [](SystemAccessOutcome) {});
        QVERIFY(f.service->screenRecordingRequestNeedsRelaunch());
        QCOMPARE(f.service->state(PermissionKind::screenRecording), PermissionState::requiresRelaunch);
        // Read twice on purpose: a read without a grant must not use up the flag.
        QCOMPARE(f.service->state(PermissionKind::screenRecording), PermissionState::requiresRelaunch);

        f.system.screenPreflight = true;
        QCOMPARE(f.service->state(PermissionKind::screenRecording), PermissionState::granted);
        // The granted read above cleared the flag. Without that, the next refusal would again read
        // as requiring a relaunch instead of not requested.
        QVERIFY(!f.service->screenRecordingRequestNeedsRelaunch());
        f.system.screenPreflight = false;
        QCOMPARE(f.service->state(PermissionKind::screenRecording), PermissionState::notRequested);
    }

    void camera_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<PermissionState>("expected");
        QTest::newRow("not determined") << Code::cameraNotDetermined << PermissionState::notRequested;
        QTest::newRow("restricted") << Code::cameraRestricted << PermissionState::restricted;
        QTest::newRow("denied") << Code::cameraDenied << PermissionState::denied;
        QTest::newRow("authorised") << Code::cameraAuthorized << PermissionState::granted;
        QTest::newRow("no device") << Code::unavailable << PermissionState::unavailable;
        // A raw number outside the named codes must end as unavailable, not as one of the real
        // answers.
        QTest::newRow("negative") << -1 << PermissionState::unavailable;
    }

    // The mark is set for every row to show that it has no say here: an undetermined camera stays
    // not requested even when marked, where accessibility would read denied.
    void camera()
    {
        QFETCH(int, status);
        QFETCH(PermissionState, expected);
        PermissionFixture f;
        f.markCurrent(PermissionKind::camera);
        f.system.cameraStatus = status;
        QCOMPARE(f.service->state(PermissionKind::camera), expected);
        // The camera's mark is never touched by a state read.
        QVERIFY(f.hasMark(PermissionKind::camera));
    }

    // The attempted and confirmed columns describe the session before the read. The last two
    // columns describe what the read itself leaves behind: whether the mark survives and whether
    // the confirmation does.
    void calendar_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("attempted");
        QTest::addColumn<bool>("confirmed");
        QTest::addColumn<PermissionState>("expected");
        QTest::addColumn<bool>("markRemains");
        QTest::addColumn<bool>("confirmedAfter");

        // With no request in this session, the read drops the mark that the test set beforehand.
        QTest::newRow("undetermined, no request") << Code::calendarNotDetermined << false << false << PermissionState::notRequested << false << false;
        QTest::newRow("undetermined after request") << Code::calendarNotDetermined << true << false << PermissionState::needsReview << true << false;
        // The user's yes outranks a system status that still says undetermined.
        QTest::newRow("undetermined, answered yes") << Code::calendarNotDetermined << true << true << PermissionState::granted << true << true;
        // A confirmation implies a request, so the test sends one although attempted is false. The
        // restricted answer then withdraws the confirmation.
        QTest::newRow("restricted") << Code::calendarRestricted << false << true << PermissionState::restricted << true << false;
        QTest::newRow("denied") << Code::calendarDenied << false << true << PermissionState::denied << true << false;
        QTest::newRow("full access") << Code::calendarFullAccess << false << false << PermissionState::granted << false << false;
        // Differs from the row above in its history: after a confirmed request the mark stays.
        QTest::newRow("full access, answered yes") << Code::calendarFullAccess << true << true << PermissionState::granted << true << true;
        // Write-only access counts as denied and also cancels an earlier yes.
        QTest::newRow("write only") << Code::calendarWriteOnly << true << true << PermissionState::denied << true << false;
        QTest::newRow("no source") << Code::unavailable << false << false << PermissionState::unavailable << true << false;
    }

    void calendar()
    {
        QFETCH(int, status);
        QFETCH(bool, attempted);
        QFETCH(bool, confirmed);
        QFETCH(PermissionState, expected);
        QFETCH(bool, markRemains);
        QFETCH(bool, confirmedAfter);

        PermissionFixture f;
        f.markCurrent(PermissionKind::calendar);
        if (attempted || confirmed) {
            // Reach the flags the way the application does: a request answered by the user.
            f.system.calendarStatus = Code::calendarNotDetermined;
            // The order is request, 250 ms on the clock, the user's answer, pending work, then two
            // more seconds, so the flags have settled before they are compared.
            f.service->requestSystemAccess(PermissionKind::calendar, [](SystemAccessOutcome) {});
            f.scheduler.advance(250ms);
            f.system.answerCalendar(confirmed);
            f.scheduler.runPending();
            f.scheduler.advance(2s);
            // Sets the mark afresh, so markRemains measures the later read and not the request.
            f.markCurrent(PermissionKind::calendar);
        }
        // Confirms the starting point before the row's status is applied; a wrong flag here would
        // make the results below meaningless.
        QCOMPARE(f.service->calendarAccessConfirmedByRequest(), confirmed);
        QCOMPARE(f.service->calendarRequestAttemptedThisSession(), attempted || confirmed);

        // Applied only now, because the request above had to run against an undetermined status.
        f.system.calendarStatus = status;
        // Must come before the two checks below, which look at what this read changed.
        QCOMPARE(f.service->state(PermissionKind::calendar), expected);
        QCOMPARE(f.hasMark(PermissionKind::calendar), markRemains);
        QCOMPARE(f.service->calendarAccessConfirmedByRequest(), confirmedAfter);
    }

    // Two raw sources can grant access, preflight and access, while functional tells whether a
    // monitor can really be installed.
    void inputMonitoring_data()
    {
        QTest::addColumn<bool>("preflight");
        QTest::addColumn<int>("access");
        QTest::addColumn<bool>("functional");
        QTest::addColumn<bool>("marked");
        QTest::addColumn<PermissionState>("expected");

        // Preflight alone suffices, even against a denied access answer.
        QTest::newRow("preflight, monitor installs") << true << Code::inputAccessDenied << true << false << PermissionState::granted;
        QTest::newRow("preflight, no monitor") << true << Code::inputAccessGranted << false << false << PermissionState::requiresRelaunch;
        QTest::newRow("access granted") << false << Code::inputAccessGranted << true << false << PermissionState::granted;
        // A grant without a working monitor asks for a relaunch, and the mark does not change
        // that.
        QTest::newRow("access granted, no monitor") << false << Code::inputAccessGranted << false << true << PermissionState::requiresRelaunch;
        QTest::newRow("denied, unmarked") << false << Code::inputAccessDenied << true << false << PermissionState::notRequested;
        // Differs from the row above in the mark alone, which turns not requested into needs
        // review.
        QTest::newRow("denied, marked") << false << Code::inputAccessDenied << true << true << PermissionState::needsReview;
        QTest::newRow("unknown, marked") << false << Code::inputAccessUnknown << true << true << PermissionState::needsReview;
        QTest::newRow("no gestures") << false << Code::unavailable << true << true << PermissionState::unavailable;
    }

    void inputMonitoring()
    {
        QFETCH(bool, preflight);
        QFETCH(int, access);
        QFETCH(bool, functional);
        QFETCH(bool, marked);
        QFETCH(PermissionState, expected);

        PermissionFixture f;
        f.system.listenPreflight = preflight;
        f.system.inputAccess = access;
        f.system.inputFunctional = functional;
        if (marked)
            f.markCurrent(PermissionKind::inputMonitoring);
        QCOMPARE(f.service->state(PermissionKind::inputMonitoring), expected);
        // The general and the dedicated call must agree.
        QCOMPARE(f.service->inputMonitoringState(), expected);
        // The read neither adds nor removes the mark. No row pairs a mark with a granted result.
        QCOMPARE(f.hasMark(PermissionKind::inputMonitoring), marked);

        f.system.display = false;
        QCOMPARE(f.service->inputMonitoringState(), PermissionState::unavailable);
    }

    void canPrompt()
    {
        PermissionFixture f;
        f.system.trusted = true;
        // Accessibility may prompt whether trust is present or not, as the two checks show.
        QVERIFY(f.service->canPrompt(PermissionKind::accessibility));
        f.system.trusted = false;
        QVERIFY(f.service->canPrompt(PermissionKind::accessibility));

        QVERIFY(f.service->canPrompt(PermissionKind::screenRecording));
        f.markCurrent(PermissionKind::screenRecording);
        // One current mark is enough to stop another screen recording prompt.
        QVERIFY(!f.service->canPrompt(PermissionKind::screenRecording));

        QVERIFY(f.service->canPrompt(PermissionKind::camera));
        f.system.cameraStatus = Code::cameraDenied;
        QVERIFY(!f.service->canPrompt(PermissionKind::camera));

        QVERIFY(f.service->canPrompt(PermissionKind::calendar));

        // Input Monitoring may be asked again while it needs review and preflight says no.
        f.markCurrent(PermissionKind::inputMonitoring);
        // Establishes the state on which the next check depends.
        QCOMPARE(f.service->inputMonitoringState(), PermissionState::needsReview);
        QVERIFY(f.service->canPrompt(PermissionKind::inputMonitoring));

        // Without a display nothing can be asked, accessibility included.
        f.system.display = false;
        QVERIFY(!f.service->canPrompt(PermissionKind::accessibility));
        QVERIFY(!f.service->canPrompt(PermissionKind::inputMonitoring));

        // A translocated copy may prompt for nothing.
        f.system.display = true;
        f.identity.path = QStringLiteral("/private/var/folders/x/apptranslocation/Tavikly");
        for (const PermissionKind kind : allCases<PermissionKind>())
            QVERIFY2(!f.service->canPrompt(kind), qPrintable(rawValue(kind)));
    }

    // A grantAtMs of -1 means that access never comes. The answerAtMs column is the exact moment
    // at which the callback must run.
    void confirmations_data()
    {
        QTest::addColumn<bool>("quick");
        QTest::addColumn<int>("grantAtMs");
        QTest::addColumn<int>("answerAtMs");
        QTest::addColumn<bool>("expected");

        // Even an existing grant is reported at 300 ms, the first look, and not at once.
        QTest::newRow("quick, already granted") << true << 0 << 300 << true;
        // The grant at 1200 misses the look at 300 and is found by the next one, a second later at
        // 1300.
        QTest::newRow("quick, granted late in the wait") << true << 1200 << 1300 << true;
        QTest::newRow("quick, never") << true << -1 << 1300 << false;
        QTest::newRow("slow, already granted") << false << 0 << 2000 << true;
        // The slow form looks at 2000 and again at 7000, so a grant at 3000 is reported at 7000.
        QTest::newRow("slow, granted in the second wait") << false << 3000 << 7000 << true;
        QTest::newRow("slow, never") << false << -1 << 7000 << false;
    }

    void confirmations()
    {
        QFETCH(bool, quick);
        QFETCH(int, grantAtMs);
        QFETCH(int, answerAtMs);
        QFETCH(bool, expected);

        // Calendar and input monitoring share the same timings. A new fixture per pass starts the
        // clock from zero.
        for (const bool calendar : {true, false}) {
            PermissionFixture f;
            if (grantAtMs >= 0) {
                // Changes both raw sources at once, so the same callback serves either pass.
                f.scheduler.after(std::chrono::milliseconds(grantAtMs), [&f] {
                    f.system.calendarStatus = Code::calendarFullAccess;
                    f.system.inputAccess = Code::inputAccessGranted;
                });
            }
            // Optional, so that a callback that never ran differs from one that answered false.
            std::optional<bool> answer;
            std::optional<std::chrono::nanoseconds> answeredAt;
            auto done = [&](bool ok) {
                answer = ok;
                answeredAt = f.scheduler.elapsed();
            };
            if (calendar)
                quick ? f.service->confirmCalendarAccessQuickly(done) : f.service->confirmCalendarAccess(done);
            else
                quick ? f.service->confirmInputMonitoringAccessQuickly(done) : f.service->confirmInputMonitoringAccess(done);
            // Ten seconds cover the longest wait in the rows, 7000 ms.
            f.scheduler.advance(10s);
            QVERIFY(answer);
            QCOMPARE(*answer, expected);
            QCOMPARE(*answeredAt, std::chrono::nanoseconds(std::chrono::milliseconds(answerAtMs)));
        }
    }
};

QTEST_GUILESS_MAIN(PermissionStateTest)
#include "PermissionStateTest.moc"
