// SPDX-License-Identifier: GPL-3.0-or-later
#include "PermissionFixture.h"
#include "PermissionHelp.h"

#include <QSignalSpy>
#include <QTest>

#include <limits>

using namespace std::chrono_literals;
namespace Code = PermissionStatusCode;

// Drives the requests of PermissionService on a hand-moved clock and checks the state, sentence
// and banner style they answer with, along with the fake system's log, the stored marks and the
// help that was opened. Cases that need only the final answer use requestNow(); the others keep
// the callback and move the clock in steps to look in between. What the fake reports must be set
// before the step that reads it, and shortfall texts before remake(), because the service receives
// its system calls once, when it is made.
Q_DECLARE_METATYPE(PermissionState)
Q_DECLARE_METATYPE(PermissionKind)
Q_DECLARE_METATYPE(AppBanner::Style)

namespace
{
// Begins with a space because it follows directly after a finished sentence.
const QString pathHint = QStringLiteral(" Enable the Tavikly entry that matches this path: /opt/tavikly/bin");

// Runs a request to its answer on the manual clock.
PermissionRequestResult requestNow(PermissionFixture &f, PermissionKind kind)
{
    std::optional<PermissionRequestResult> result;
    f.service->request(kind, [&](PermissionRequestResult r) { result = r; });
    // Far longer than the 1.55 s a touchpad request takes, the longest wait that a case below
    // traces step by step. It costs no real time.
    f.scheduler.advance(10s);
    // QVERIFY cannot be used in a function that returns a value. qFatal ends the whole test
    // program, so a request without an answer cannot pass unnoticed.
    if (!result)
        qFatal("the request did not answer");
    return *result;
}
} // namespace

// User-facing requests: what is prompted, what is marked, and the sentence that comes back.
class PermissionRequestTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void settledStatesAnswerWithoutPrompting_data()
    {
        QTest::addColumn<PermissionKind>("kind");
        QTest::addColumn<QString>("message");
        QTest::addColumn<AppBanner::Style>("style");

        QTest::newRow("granted accessibility") << PermissionKind::accessibility << QStringLiteral("Accessibility is already granted.")
                                               << AppBanner::Style::success;
        QTest::newRow("restricted camera") << PermissionKind::camera << QStringLiteral("Camera is unavailable on this computer.")
                                           << AppBanner::Style::error;
        QTest::newRow("no gestures") << PermissionKind::inputMonitoring
                                     << QStringLiteral("Touchpad Gestures is unavailable on this computer.") << AppBanner::Style::error;
        // Unlike the other rows, this state does not come from a setting of the fake. The test
        // reaches it through an earlier request in the same session.
        QTest::newRow("needs relaunch") << PermissionKind::screenRecording
                                        << QStringLiteral("Screen Capture is now available. Quit and reopen Tavikly "
                                                          "to finish applying access.")
                                        << AppBanner::Style::information;
    }

    void settledStatesAnswerWithoutPrompting()
    {
        QFETCH(PermissionKind, kind);
        QFETCH(QString, message);
        QFETCH(AppBanner::Style, style);

        PermissionFixture f;
        // All rows share these settings; each kind reads only its own.
        f.system.trusted = true;
        f.system.cameraStatus = Code::cameraRestricted;
        f.system.inputAccess = Code::unavailable;
        // A first request that prompts without being granted leaves the state at "requires
        // relaunch". Its calls are cleared from the log, so that only those of the second request
        // are compared.
        if (kind == PermissionKind::screenRecording) {
            f.service->requestSystemAccess(kind, [](SystemAccessOutcome) {});
            f.system.log.clear();
        }

        const PermissionRequestResult result = requestNow(f, kind);
        QCOMPARE(result.message, message);
        QCOMPARE(result.style, style);
        // One "activate" and nothing more. A request that prompts logs a second "activate" and
        // then the prompt, as the next case shows.
        QCOMPARE(f.system.log, QStringList{QStringLiteral("activate")});
    }

    void firstPromptedRequestNeedsRelaunch_data()
    {
        QTest::addColumn<PermissionKind>("kind");
        QTest::addColumn<QString>("prompt");
        QTest::newRow("accessibility") << PermissionKind::accessibility << QStringLiteral("accessibilityPrompt");
        QTest::newRow("screenRecording") << PermissionKind::screenRecording << QStringLiteral("screenRequest");
    }

    void firstPromptedRequestNeedsRelaunch()
    {
        QFETCH(PermissionKind, kind);
        QFETCH(QString, prompt);
        // The fake goes on reporting the permission as missing after the prompt. For a first
        // request in this session the service takes that as granted but not yet effective, hence
        // the relaunch.
        PermissionFixture f;

        const PermissionRequestResult result = requestNow(f, kind);
        QCOMPARE(result.state, PermissionState::requiresRelaunch);
        QCOMPARE(result.message, permissionTitle(kind) + QStringLiteral(" is enabled. Quit and reopen Tavikly to finish applying access."));
        QCOMPARE(result.style, AppBanner::Style::information);
        QCOMPARE(f.system.log, (QStringList{QStringLiteral("activate"), QStringLiteral("activate"), prompt}));
        // The mark and the fingerprint are stored together: the mark says that the question was
        // asked, the fingerprint which install asked it. A later process needs both to know that
        // its own prompt is used up.
        QVERIFY(f.hasMark(kind));
        QCOMPARE(f.defaults.string(InstallFingerprint::storageKey), InstallFingerprint::current(f.identity));
    }

    void promptAnsweredAtOnceGrants()
    {
        PermissionFixture f;
        // Runs while the prompt is being made, so the read that follows it already finds the
        // permission granted.
        f.system.onPrompt = [&f] { f.system.trusted = true; };
        const PermissionRequestResult result = requestNow(f, PermissionKind::accessibility);
        QCOMPARE(result.state, PermissionState::granted);
        QCOMPARE(result.message, QStringLiteral("Accessibility granted."));
        QCOMPARE(result.style, AppBanner::Style::success);
        // The mark only serves while a permission is missing, so it is gone once the state reads
        // granted.
        QVERIFY(!f.hasMark(PermissionKind::accessibility));
    }

    void laterProcessOpensHelpInstead()
    {
        PermissionFixture f;
        // The mark is there, but this service has not asked in its own session. That is how things
        // look to a process started after the one that prompted, so the state is "denied" and not
        // "requires relaunch".
        f.markCurrent(PermissionKind::accessibility);
        QSignalSpy refresh(f.service.get(), &PermissionService::permissionRefreshRequested);

        const PermissionRequestResult result = requestNow(f, PermissionKind::accessibility);
        QCOMPARE(result.state, PermissionState::denied);
        QCOMPARE(result.message, QStringLiteral("Showed how Accessibility is granted on this desktop."));
        QCOMPARE(result.style, AppBanner::Style::information);
        QVERIFY(!f.system.log.contains(QStringLiteral("accessibilityPrompt")));
        QCOMPARE(f.system.openedURLs, QList<QUrl>{PermissionHelp::systemSettingsURL(PermissionKind::accessibility)});
        // Exactly three refresh signals for one request; one more or one fewer fails.
        QCOMPARE(refresh.count(), 3);
    }

    // A shortfall is the system's own reason why a permission cannot be had. It must appear in the
    // sentence whether or not the install has asked before, so each reason has a row for both.
    void probeOnlyRequestSaysWhatIsMissing_data()
    {
        QTest::addColumn<PermissionKind>("kind");
        QTest::addColumn<bool>("askedBefore");
        QTest::addColumn<QString>("message");

        const QString noWindowManager = QStringLiteral("no EWMH window manager runs on this display");
        const QString noComposite = QStringLiteral("the X server has no Composite extension");
        QTest::newRow("no EWMH window manager, first request")
            << PermissionKind::accessibility << false
            << QStringLiteral("Accessibility cannot be granted: no EWMH window manager runs on this display.");
        QTest::newRow("no EWMH window manager, asked before")
            << PermissionKind::accessibility << true
            << QStringLiteral("Accessibility cannot be granted: no EWMH window manager runs on this display.");
        QTest::newRow("no Composite, first request")
            << PermissionKind::screenRecording << false
            << QStringLiteral("Screen Capture cannot be granted: the X server has no Composite extension.");
        QTest::newRow("no Composite, asked before")
            << PermissionKind::screenRecording << true
            << QStringLiteral("Screen Capture cannot be granted: the X server has no Composite extension.");
    }

    void probeOnlyRequestSaysWhatIsMissing()
    {
        QFETCH(PermissionKind, kind);
        QFETCH(bool, askedBefore);
        QFETCH(QString, message);
        PermissionFixture f;
        f.system.accessibilityShortfall = QStringLiteral("no EWMH window manager runs on this display");
        f.system.screenCaptureShortfall = QStringLiteral("the X server has no Composite extension");
        // The service made with the fixture already holds calls from before the shortfalls were
        // set; only a new one knows them.
        f.remake();
        if (askedBefore)
            f.markCurrent(kind);

        const PermissionRequestResult result = requestNow(f, kind);
        QCOMPARE(result.message, message);
        QCOMPARE(result.style, AppBanner::Style::error);
        // Nothing was enabled, so no relaunch is asked for, now or later.
        QCOMPARE(result.state, PermissionState::denied);
        // An ordinary first request that stays ungranted ends in "requires relaunch". With a known
        // shortfall a relaunch would change nothing, so neither flag may be set, and the state
        // read again afterwards must still be "denied".
        QVERIFY(!f.service->accessibilityRequestNeedsRelaunch());
        QVERIFY(!f.service->screenRecordingRequestNeedsRelaunch());
        QCOMPARE(f.service->state(kind), PermissionState::denied);
    }

    void probeOnlyRequestGrantsWhatIsThereNow()
    {
        // The window manager started meanwhile: the request's probe finds it.
        PermissionFixture f;
        f.system.accessibilityShortfall = QStringLiteral("no EWMH window manager runs on this display");
        f.remake();
        // The shortfall text is still set when the prompt turns the permission on. A granted state
        // has to win over the old reason, or the message would be the error sentence.
        f.system.onPrompt = [&f] { f.system.trusted = true; };
        const PermissionRequestResult result = requestNow(f, PermissionKind::accessibility);
        QCOMPARE(result.state, PermissionState::granted);
        QCOMPARE(result.message, QStringLiteral("Accessibility granted."));
    }

    void cameraFirstRequest_data()
    {
        QTest::addColumn<bool>("consented");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("helpOpened");
        // Columns: the user's answer, the sentence, and how many help addresses are opened. Only
        // the refusal opens one.
        QTest::newRow("yes") << true << QStringLiteral("Camera granted.") << 0;
        // Never the path hint for the camera.
        QTest::newRow("no") << false << QStringLiteral("Showed how Camera is granted on this desktop.") << 1;
    }

    void cameraFirstRequest()
    {
        QFETCH(bool, consented);
        QFETCH(QString, message);
        QFETCH(int, helpOpened);
        PermissionFixture f;
        std::optional<PermissionRequestResult> result;
        f.service->request(PermissionKind::camera, [&](PermissionRequestResult r) { result = r; });
        // The mark is stored before the user answers, so a question still open when the process
        // ends counts as asked. The camera question also goes out without waiting for the clock.
        QVERIFY(f.hasMark(PermissionKind::camera));
        QCOMPARE(f.system.log.last(), QStringLiteral("cameraRequest"));
        QVERIFY(!result);

        // The status is set before the answer is delivered, so that whatever the service reads
        // while handling the answer agrees with it.
        f.system.cameraStatus = consented ? Code::cameraAuthorized : Code::cameraDenied;
        f.system.answerCamera(consented);
        QVERIFY(result);
        QCOMPARE(result->message, message);
        QCOMPARE(f.system.openedURLs.size(), helpOpened);
    }

    void inputMonitoringFirstRequestNeedsReview()
    {
        PermissionFixture f;
        f.system.inputAccess = Code::inputAccessUnknown;
        std::optional<PermissionRequestResult> result;
        f.service->request(PermissionKind::inputMonitoring, [&](PermissionRequestResult r) { result = r; });
        QVERIFY(f.hasMark(PermissionKind::inputMonitoring));
        // The prompt is due at 250 ms. Stopping one millisecond short pins the delay from both
        // sides.
        f.scheduler.advance(249ms);
        QVERIFY(!f.system.log.contains(QStringLiteral("listenRequest")));
        f.scheduler.advance(1ms);
        // Skips the two entries logged before the prompt; the two calls that ask for touchpad
        // access must follow in this order.
        QCOMPARE(f.system.log.mid(2), (QStringList{QStringLiteral("listenRequest"), QStringLiteral("hidRequest")}));
        // The answer comes 1300 ms after the prompt, at 250 + 1300 = 1550 ms in all; again the
        // clock stops one millisecond before.
        f.scheduler.advance(1299ms);
        QVERIFY(!result);
        f.scheduler.advance(1ms);
        QVERIFY(result);
        // The access still reads as unknown, so the result is neither granted nor denied. A first
        // request leaves it at the explanation and opens no help.
        QCOMPARE(result->state, PermissionState::needsReview);
        QCOMPARE(result->message,
                 QStringLiteral("Touchpad Gestures could not be confirmed. On this desktop, Touchpad Gestures is granted "
                                "when the X server offers XInput 2.4 touchpad gestures and no other program already "
                                "receives touchpad swipes."));
        QVERIFY(f.system.openedURLs.isEmpty());
    }

    void inputMonitoringAgainRevealsThenOpensHelp()
    {
        PermissionFixture f;
        // With the mark in place this counts as a repeated request, and the help is opened in
        // addition to the sentence a first request gives.
        f.markCurrent(PermissionKind::inputMonitoring);
        const PermissionRequestResult result = requestNow(f, PermissionKind::inputMonitoring);
        QCOMPARE(result.state, PermissionState::needsReview);
        QCOMPARE(result.message,
                 QStringLiteral("Touchpad Gestures could not be confirmed. On this desktop, Touchpad Gestures is granted "
                                "when the X server offers XInput 2.4 touchpad gestures and no other program already "
                                "receives touchpad swipes."));
        const qsizetype reveal = f.system.log.indexOf(QStringLiteral("reveal"));
        // Above zero means that "reveal" was logged, and not as the first entry. The help address
        // has to be the entry right behind it.
        QVERIFY(reveal > 0);
        QCOMPARE(f.system.log.at(reveal + 1), QStringLiteral("open:") + PermissionHelp::systemSettingsURL(PermissionKind::inputMonitoring).toString());
    }

    // Asking for touchpad gestures again probes the X server once more and says what it found,
    // with the remedy, rather than pointing at help that has nothing more to say.
    void touchpadRequestSaysWhatItFound_data()
    {
        // The texts carry no final full stop, because the message adds it after the reason.
        QTest::addColumn<QString>("found");
        QTest::newRow("swipes held elsewhere")
            << QStringLiteral("another program already receives touchpad swipes (the X server gives them to one program at a "
                              "time). Quit it, or turn gestures off");
        QTest::newRow("no XInput 2.4") << QStringLiteral("the X server does not offer XInput 2.4 touchpad gestures");
    }

    void touchpadRequestSaysWhatItFound()
    {
        QFETCH(QString, found);
        PermissionFixture f;
        f.system.touchpadGesturesShortfall = found;
        // Needed for the new shortfall to reach the service, which takes its calls when it is
        // made.
        f.remake();
        f.markCurrent(PermissionKind::inputMonitoring);
        const PermissionRequestResult result = requestNow(f, PermissionKind::inputMonitoring);
        QVERIFY(result.state != PermissionState::granted);
        QCOMPARE(result.message, QStringLiteral("Touchpad Gestures cannot be granted: ") + found + QLatin1Char('.'));
        QCOMPARE(result.style, AppBanner::Style::error);
        // The mark does not stop the probe. Without it a repeated request could only repeat an old
        // finding.
        QVERIFY(f.system.log.contains(QStringLiteral("listenRequest")));

        // Once the other program lets go, the same request grants it.
        f.system.listenPreflight = true;
        // The service is the same and the shortfall text is still set, so the grant has to come
        // from reading the state anew during the second request.
        f.system.inputAccess = PermissionStatusCode::inputAccessGranted;
        f.system.inputFunctional = true;
        QCOMPARE(requestNow(f, PermissionKind::inputMonitoring).state, PermissionState::granted);
    }

    void inputMonitoringHelpSaysWhatWasShown()
    {
        PermissionFixture f;
        f.markCurrent(PermissionKind::inputMonitoring);
        std::optional<PermissionRequestResult> result;
        f.service->request(PermissionKind::inputMonitoring, [&](PermissionRequestResult r) { result = r; });
        // Stops at 550 ms, after the prompt at 250 ms and before the answer at 1550 ms, so the
        // stored fingerprint can change in the middle of the request.
        f.scheduler.advance(550ms);
        // The mark stops counting before the last read (another install stored its fingerprint).
        f.defaults.setString(InstallFingerprint::storageKey, QStringLiteral("other|id|/elsewhere"));
        f.scheduler.advance(1s);
        QVERIFY(result);
        // The mark now belongs to another install, so the state falls back to "not requested". The
        // sentence must still tell what the user saw, which is the help.
        QCOMPARE(result->state, PermissionState::notRequested);
        QCOMPARE(result->message, QStringLiteral("Showed how Touchpad Gestures is granted on this desktop."));
        QCOMPARE(result->style, AppBanner::Style::information);
    }

    void inputMonitoringGrantedByTheRequest()
    {
        PermissionFixture f;
        f.system.inputAccess = Code::inputAccessUnknown;
        std::optional<PermissionRequestResult> result;
        f.service->request(PermissionKind::inputMonitoring, [&](PermissionRequestResult r) { result = r; });
        // 250 ms until the prompt and 300 ms after it; the request is still waiting for its last
        // read.
        f.scheduler.advance(250ms + 300ms);
        QVERIFY(!result);
        // Granted between the prompt and the last read. The answer at 1550 ms must carry the new
        // state and not the one found earlier.
        f.system.inputAccess = Code::inputAccessGranted;
        f.scheduler.advance(1s);
        QVERIFY(result);
        QCOMPARE(result->message, QStringLiteral("Touchpad Gestures granted."));
    }

    void resultMessages_data()
    {
        QTest::addColumn<PermissionKind>("kind");
        QTest::addColumn<bool>("marked");
        QTest::addColumn<PermissionState>("state");
        QTest::addColumn<QString>("message");
        QTest::addColumn<AppBanner::Style>("style");

        // Screen recording marked earlier, still not granted after the help opened.
        QTest::newRow("pane opened") << PermissionKind::screenRecording << true << PermissionState::denied
                                     << QStringLiteral("Showed how Screen Capture is granted on this desktop.")
                                     << AppBanner::Style::information;
        QTest::newRow("camera denied earlier") << PermissionKind::camera << true << PermissionState::denied
                                               << QStringLiteral("Showed how Camera is granted on this desktop.") << AppBanner::Style::information;
        // No mark is needed here: the system's own refusal is enough for "denied".
        QTest::newRow("calendar refused earlier") << PermissionKind::calendar << false << PermissionState::denied
                                                  << QStringLiteral("Showed how Calendar is granted on this desktop.")
                                                  << AppBanner::Style::information;
    }

    void resultMessages()
    {
        QFETCH(PermissionKind, kind);
        QFETCH(bool, marked);
        QFETCH(PermissionState, state);
        QFETCH(QString, message);
        QFETCH(AppBanner::Style, style);
        PermissionFixture f;
        if (marked)
            f.markCurrent(kind);
        // Both refusals are set for every row. The screen capture row is not affected by them and
        // gets its "denied" from the mark.
        f.system.cameraStatus = Code::cameraDenied;
        f.system.calendarStatus = Code::calendarDenied;
        const PermissionRequestResult result = requestNow(f, kind);
        QCOMPARE(result.state, state);
        QCOMPARE(result.message, message);
        QCOMPARE(result.style, style);
    }

    void stillNotGrantedWhenNoHelpOpened()
    {
        // A calendar question that timed out leaves the state "needs review"; asking again only
        // re-reads it. Refused in between: no help opens, and the message says so.
        PermissionFixture f;
        int reads = 0;
        // At this value no read refuses, so the status stays "not determined" until the test
        // lowers the limit.
        int refuseFromRead = std::numeric_limits<int>::max();
        PermissionSystemCalls calls = f.system.calls();
        // Replaced in a copy of the fake's calls before the service is made from it. The lambda
        // refers to the two counters above, which are declared before the service and so outlive
        // it.
        calls.calendarAuthorizationStatus = [&] {
            // The read is counted before the comparison. If 5 reads were done when the limit is
            // set to 5 + 3 = 8, reads 6 and 7 still say "not determined" and read 8 is the first
            // to refuse.
            return ++reads >= refuseFromRead ? Code::calendarDenied : Code::calendarNotDetermined;
        };
        PermissionService service(f.defaults, f.scheduler, calls, f.identity);
        service.requestSystemAccess(PermissionKind::calendar, [](SystemAccessOutcome) {});
        // The question is never answered; sixteen seconds take the service past its time limit for
        // it.
        f.scheduler.advance(16s);
        QVERIFY(service.calendarRequestAttemptedThisSession());

        // The request's two reads of the state before still say "needs review"; the third refuses.
        refuseFromRead = reads + 3;
        std::optional<PermissionRequestResult> result;
        service.request(PermissionKind::calendar, [&](PermissionRequestResult r) { result = r; });
        // No clock step is needed: a request that only reads the state again answers before it
        // returns.
        QVERIFY(result);
        QCOMPARE(result->state, PermissionState::denied);
        // The path hint belongs to this sentence alone among those tested here, used when a
        // permission is refused and no help was shown.
        QCOMPARE(result->message, QStringLiteral("Calendar is still not granted for this build.") + pathHint);
        QCOMPARE(result->style, AppBanner::Style::error);
        QVERIFY(f.system.openedURLs.isEmpty());
    }

    void translocatedCopyOnlyReports()
    {
        PermissionFixture f;
        // The service keeps using the fixture's identity object, so the new path counts without a
        // remake().
        f.identity.path = QStringLiteral("/private/var/AppTranslocation/X/d/Tavikly");
        const PermissionRequestResult result = requestNow(f, PermissionKind::accessibility);
        QCOMPARE(result.state, PermissionState::notRequested);
        QCOMPARE(result.message, QStringLiteral("Move Tavikly to Applications before granting permissions."));
        QCOMPARE(result.style, AppBanner::Style::error);

        f.system.log.clear();
        std::optional<SystemAccessOutcome> outcome;
        f.service->requestSystemAccess(PermissionKind::camera, [&](SystemAccessOutcome o) { outcome = o; });
        // The outcome is read right after the call, so the service has to answer at once and leave
        // nothing scheduled on the clock.
        QCOMPARE(*outcome, (SystemAccessOutcome{PermissionState::notRequested, false, false}));
        // Not even "activate" is logged and no mark is stored. A mark left by this copy would make
        // the first real request look like a repeated one.
        QVERIFY(f.system.log.isEmpty());
        QVERIFY(!f.hasMark(PermissionKind::camera));
    }

    void serviceGoneBeforeTheAnswer()
    {
        // Scheduled work and late answers find the service gone and do nothing.
        PermissionFixture f;
        bool answered = false;
        // The two requests wait for different things, this one for the clock and the camera for
        // the user's answer, so both ways back into the service are covered.
        f.service->request(PermissionKind::inputMonitoring, [&](PermissionRequestResult) { answered = true; });
        f.service->request(PermissionKind::camera, [&](PermissionRequestResult) { answered = true; });
        f.service.reset();
        // Runs the steps that the touchpad request had scheduled before its service was destroyed.
        f.scheduler.advance(10s);
        // The fake still holds the camera callback and calls it now. It must notice that the
        // service is gone and must not pass the answer on.
        f.system.answerCamera(true);
        QVERIFY(!answered);
    }
};

// Banners are only compared as values and no widget is shown, so a core application is enough.
QTEST_GUILESS_MAIN(PermissionRequestTest)
#include "PermissionRequestTest.moc"
