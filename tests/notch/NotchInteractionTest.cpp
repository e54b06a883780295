// SPDX-License-Identifier: GPL-3.0-or-later
// The notch under the pointer, clicks, other applications coming to the front, the media pop-up
// and file drags: the controller's answers on the manual scheduler, with a recording panel.
#include "NotchFixture.h"

#include "FakeMediaProvider.h"
#include "MediaChangeEvent.h"
#include "MediaService.h"
#include "PermissionService.h"
#include "ShelfManaging.h"

#include "accessibility/Accessibility.h"

#include <QCoreApplication>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace
{
// The test screen's placement: preview 364 × 52, pop-up 364 × 72, in a window as wide as the screen.
constexpr qreal windowWidth = 1920;
// Works out at (1920 - 364) / 2 = 778. The preview and the pop-up are equally wide, so one left
// edge serves both in the click table.
constexpr qreal contentLeft = (windowWidth - 364) / 2;
// Clicks are given in window coordinates, so each one is passed together with this size. The width
// has to agree with contentLeft, or the points below would miss the centred content.
const QSizeF windowSize(windowWidth, 540);
//! The play/pause glyph's centre in the window: 12 from the content's right edge, 12 or 13 down.
QPointF glyphCentre(qreal top)
{
    // The 11 is half of the glyph's 22 points. With top 13 (preview) the centre is (1119, 24),
    // with top 12 (pop-up) it is (1119, 23).
    return QPointF(contentLeft + 364 - 12 - 11, top + 11);
}
} // namespace

// Lets the playback column of clicksWithMedia_data carry this enum through QVariant. The macro
// belongs at global scope, outside the unnamed namespace above.
Q_DECLARE_METATYPE(MediaPlaybackState)

class NotchInteractionTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // --- The pointer ---

    void previewComesAndGoesWithThePointer()
    {
        // Follows one whole visit: entering shows the preview at once and without animation,
        // leaving asks the host to compact and starts a 180 ms fade, and the state changes when
        // that fade ends.
        Notch n;
        rest(n);
        n.notch->pointerEntered();
        QCOMPARE(n.notch->presentationState(), VeskPresentationState::hoverPreview);
        QCOMPARE(n.notch->transitionAnimation(), NotchTransitionAnimation::none);
        QCOMPARE(n.hostLog, (QStringList{restingSizes, QStringLiteral("apply hoverPreview")}));
        QVERIFY(!n.notch->isHoverChromeSettled());

        // Emptied here so that the next comparison sees what leaving alone asks of the host.
        n.clearLogs();
        n.notch->pointerExited();
        QCOMPARE(n.hostLog, QStringList{QStringLiteral("compact")});
        QVERIFY(n.notch->isExpandedContentDismissing());
        QCOMPARE(n.notch->transitionAnimation(), NotchTransitionAnimation::dismiss);
        // The state keeps its value while the content fades.
        n.advance(170ms);
        QCOMPARE(n.notch->presentationState(), VeskPresentationState::hoverPreview);
        // 170 + 10 = 180 ms, the end of the fade. Checking on both sides of it pins the delay down
        // to a 10 ms window; code that reads the state earlier still sees hoverPreview.
        n.advance(10ms);
        QCOMPARE(n.notch->presentationState(), VeskPresentationState::resting);
        QVERIFY(!n.notch->isExpandedContentDismissing());
    }

    // Coming back at 100 ms falls inside the 180 ms fade, so the entry has to call off the pending
    // collapse and bring the content back.
    void leavingAndComingBackWithinTheDelayKeepsThePreview()
    {
        Notch n;
        rest(n);
        n.notch->pointerEntered();
        n.notch->pointerExited();
        n.advance(100ms);
        n.notch->pointerEntered();
        QVERIFY(!n.notch->isCollapsePending());
        QVERIFY(!n.notch->isExpandedContentDismissing());
        // Far longer than the 180 ms delay: a collapse timer that had survived the second entry
        // would have fired by now and left the notch at rest.
        n.advance(1s);
        QCOMPARE(n.notch->presentationState(), VeskPresentationState::hoverPreview);
    }

    // Two separate reasons hold the notch open after the pointer has gone. They share one body
    // because the outcome must be the same for both.
    void aDragOrAPromptKeepsThePinnedPageOpen_data()
    {
        QTest::addColumn<bool>("drag");
        QTest::newRow("file drag in flight") << true;
        QTest::newRow("calendar permission prompt in flight") << false;
    }

    void aDragOrAPromptKeepsThePinnedPageOpen()
    {
        QFETCH(bool, drag);
        Notch n;
        rest(n);
        n.notch->pointerEntered();
        if (drag) {
            // Targeting a drag pins the notch by itself, with no click, which is why the state
            // check after the branch holds for both rows.
            n.notch->drops().setDragTargeted(true);
        } else {
            n.notch->activateFromClick();
            n.notch->selectRoute(QStringLiteral("calendar"));
            // The calendar page asks for its permission after a short wait, not at the moment of
            // selection. At 280 ms the request is in flight, which the next check confirms before
            // the pointer leaves.
            n.advance(280ms);
            QCOMPARE(n.notch->pages().permissionsBeingRequested(), QSet<PermissionKind>{PermissionKind::calendar});
        }
        QCOMPARE(n.notch->presentationState(), VeskPresentationState::pinnedExpanded);
        n.clearLogs();
        n.notch->pointerExited();
        // The exit is still recorded although it closes nothing: whether the pointer is inside and
        // whether a collapse is due are separate facts.
        QVERIFY(!n.notch->pointerIsInside());
        QVERIFY(n.hostLog.isEmpty());
        QVERIFY(!n.notch->isCollapsePending());
        // Shows that the collapse was not merely postponed by the usual 180 ms; no timer was
        // started at all.
        n.advance(1s);
        QCOMPARE(n.notch->presentationState(), VeskPresentationState::pinnedExpanded);
    }

    void enteringThePinnedPageOnlyNotesThePointer()
    {
        Notch n;
        n.notch->expand(QStringLiteral("home"));
        // This first entry is needed, since an exit without one is ignored and there would be no
        // pending collapse for the second entry to cancel.
        n.notch->pointerEntered();
        n.notch->pointerExited();
        QVERIFY(n.notch->isCollapsePending());
        n.clearLogs();
        // Created after the first entry and exit, so the count covers the second entry alone. That
        // entry must cancel the collapse without a state change or a host request.
        QSignalSpy states(n.notch, &TavikNotchController::presentationStateChanged);
        n.notch->pointerEntered();
        QVERIFY(n.notch->pointerIsInside());
        QVERIFY(!n.notch->isCollapsePending());
        QVERIFY(n.notch->isHoverChromeSettled());
        QCOMPARE(states.count(), 0);
        QVERIFY(n.hostLog.isEmpty());
        n.advance(1s);
        QCOMPARE(n.notch->presentationState(), VeskPresentationState::pinnedExpanded);
    }

    // The notch was opened without the pointer, for example by a key, so a stray exit must not
    // close a page the pointer never reached.
    void exitWithoutEntryDoesNothing()
    {
        Notch n;
        n.notch->expand(QStringLiteral("home"));
        n.clearLogs();
        n.notch->pointerExited();
        QVERIFY(n.hostLog.isEmpty());
        QVERIFY(n.services.isEmpty());
        QVERIFY(!n.notch->isCollapsePending());
    }

    // After 220 ms in the preview the chrome settles and the media service is told it is visible.
    // The second row shows that a pointer passing through does not set this off.
    void chromeSettlesAndUpdatesTurnVisibleOnlyForAStayingPointer_data()
    {
        QTest::addColumn<bool>("stays");
        QTest::newRow("pointer stays") << true;
        QTest::newRow("pointer left before") << false;
    }

    void chromeSettlesAndUpdatesTurnVisibleOnlyForAStayingPointer()
    {
        QFETCH(bool, stays);
        Notch n;
        rest(n);
        n.notch->pointerEntered();
        // 210 ms is just short of the wait; the 10 ms advanced further down completes the 220.
        n.advance(210ms);
        QVERIFY(!n.notch->isHoverChromeSettled());
        if (!stays) {
            n.notch->pointerExited();
            n.notch->pointerEntered(); // back and away again: the preview stays, the wait does not come back
            n.notch->pointerExited();
        }
        n.clearLogs();
        // In the row where the pointer left, the last exit came at 210 ms, so its 180 ms fade is
        // still running at 220. The check therefore meets the expired wait itself, not a notch
        // that has already come to rest.
        n.advance(10ms);
        if (stays) {
            QVERIFY(n.notch->isHoverChromeSettled());
            QCOMPARE(n.services, QStringList{QStringLiteral("media visible")});
        } else {
            QVERIFY(!n.services.contains(QStringLiteral("media visible")));
        }
    }

    // --- Clicks ---

    void clickTable_data()
    {
        // Clicks with nothing playing. Each row gives the starting state, the point clicked, and
        // the state, page and host requests expected directly after the click.
        QTest::addColumn<QString>("start");
        QTest::addColumn<QPointF>("point");
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("route");
        QTest::addColumn<QStringList>("hostLog");

        const QPointF anywhere(contentLeft + 20, 20);
        QTest::newRow("resting opens home at first") << "resting" << anywhere << "pinnedExpanded" << "home"
                                                     << QStringList{restingSizes, QStringLiteral("expand")};
        QTest::newRow("resting opens the last page") << "resting, calendar before" << anywhere << "pinnedExpanded" << "calendar"
                                                      << QStringList{restingSizes, QStringLiteral("expand")};
        QTest::newRow("hidden opens") << "hidden" << anywhere << "pinnedExpanded" << "home" << QStringList{QStringLiteral("expand")};
        // The state is still pinnedExpanded here because it is read before the fade has run; the
        // end of the collapse is checked separately at the bottom of the test.
        QTest::newRow("pinned collapses") << "pinned" << anywhere << "pinnedExpanded" << "home" << QStringList{QStringLiteral("compact")};
        QTest::newRow("preview pins") << "hoverPreview" << anywhere << "pinnedExpanded" << "home" << QStringList{QStringLiteral("pinFromPreview")};
        // The point is on the play/pause glyph's place, (1119, 24), but with no media there is
        // nothing to toggle, so the click counts as one on the preview.
        QTest::newRow("preview glyph without media pins") << "hoverPreview" << glyphCentre(13) << "pinnedExpanded" << "home"
                                                          << QStringList{QStringLiteral("pinFromPreview")};
        // With no media the pop-up pins like the preview. With media playing, a click beside the
        // glyph does nothing in the pop-up, as clicksWithMedia shows.
        QTest::newRow("pop-up without media pins") << "mediaTransient" << glyphCentre(12) << "pinnedExpanded" << "home"
                                                   << QStringList{QStringLiteral("pinFromPreview")};
        // x = 10 lies far left of the content, which begins at 778. The click is not filtered by
        // the content's bounds here.
        QTest::newRow("outside the content still activates") << "resting" << QPointF(10, 300) << "pinnedExpanded" << "home"
                                                             << QStringList{restingSizes, QStringLiteral("expand")};
    }

    void clickTable()
    {
        QFETCH(QString, start);
        QFETCH(QPointF, point);
        QFETCH(QString, state);
        QFETCH(QString, route);
        QFETCH(QStringList, hostLog);

        Notch n;
        if (start.startsWith(QLatin1String("resting"))) {
            // Opens and closes the calendar first, so that the page is remembered; the click has
            // to return to it and not to home. The second of waiting lets the 180 ms collapse
            // finish.
            if (start.contains(QLatin1String("calendar"))) {
                n.notch->expand(QStringLiteral("calendar"));
                n.notch->collapse();
                n.advance(1s);
            }
            rest(n);
        } else if (start == QLatin1String("hidden")) {
            n.mode(VeskPresentationMode::onDemand);
        } else if (start == QLatin1String("pinned")) {
            n.notch->expand(QStringLiteral("home"));
            n.clearLogs();
        } else if (start == QLatin1String("hoverPreview")) {
            rest(n);
            n.notch->pointerEntered();
            n.clearLogs();
        } else {
            popUp(n);
        }

        n.notch->handlePrimaryClick(std::optional<QSizeF>(windowSize), point);
        // Several rows never call pointerEntered, so it is the click that records the pointer as
        // inside.
        QVERIFY(n.notch->pointerIsInside());
        QCOMPARE(n.hostLog, hostLog);
        QCOMPARE(n.notch->presentationStateRawValue(), state);
        QCOMPARE(n.notch->contentRoute(), route);
        QVERIFY(!n.services.contains(QStringLiteral("media playPause")));
        // Completes the pinned row: the click began the collapse, and 180 ms later the notch is at
        // rest.
        if (start == QLatin1String("pinned")) {
            n.advance(180ms);
            QCOMPARE(n.notch->presentationState(), VeskPresentationState::resting);
        }
    }

    void clicksWithMedia_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<MediaPlaybackState>("playback");
        QTest::addColumn<QString>("where");
        QTest::addColumn<QString>("outcome");

        const MediaPlaybackState playing = MediaPlaybackState::playing;
        // The glyph's target reaches a little past its edge: 3 points beyond still toggles, 5
        // points beyond does not. In the 364-wide pop-up the edge is at 778 + 364 - 12 = 1130, so
        // x = 1133 toggles and x = 1135 misses.
        QTest::newRow("preview: glyph") << "hoverPreview" << playing << "glyph" << "toggle";
        QTest::newRow("preview: glyph, paused") << "hoverPreview" << MediaPlaybackState::paused << "glyph" << "toggle";
        QTest::newRow("preview: 3 beyond the glyph") << "hoverPreview" << playing << "3 beyond" << "toggle";
        QTest::newRow("preview: 5 beyond the glyph") << "hoverPreview" << playing << "5 beyond" << "pin";
        QTest::newRow("preview: elsewhere") << "hoverPreview" << playing << "elsewhere" << "pin";
        // Stopped media counts as no media: the glyph's place pins, while paused media still
        // toggles.
        QTest::newRow("preview: stopped media") << "hoverPreview" << MediaPlaybackState::stopped << "glyph" << "pin";
        QTest::newRow("pop-up: glyph") << "mediaTransient" << playing << "glyph" << "toggle";
        QTest::newRow("pop-up: 3 beyond the glyph") << "mediaTransient" << playing << "3 beyond" << "toggle";
        // A miss differs by state: in the preview it pins the page, in the pop-up with media it is
        // ignored and the pop-up stays.
        QTest::newRow("pop-up: 5 beyond the glyph") << "mediaTransient" << playing << "5 beyond" << "nothing";
        QTest::newRow("pop-up: elsewhere") << "mediaTransient" << playing << "elsewhere" << "nothing";
        QTest::newRow("pop-up: outside the content") << "mediaTransient" << playing << "outside" << "nothing";
    }

    void clicksWithMedia()
    {
        QFETCH(QString, start);
        QFETCH(MediaPlaybackState, playback);
        QFETCH(QString, where);
        QFETCH(QString, outcome);

        Notch n;
        TestMedia media(n, playback);
        // Confirms the setup before any click: playing and paused give the compact content,
        // stopped does not. The frame chosen below depends on this.
        QCOMPARE(n.notch->hasCompactContent(), playback != MediaPlaybackState::stopped);
        const bool popUpStart = start == QLatin1String("mediaTransient");
        if (popUpStart) {
            popUp(n);
        } else {
            rest(n);
            n.notch->pointerEntered();
        }
        n.clearLogs();

        // The glyph: 22 points, 12 from the content's right edge, 12 (pop-up) or 13 down.
        const VeskPlacement &placement = *n.notch->placement().current();
        // The frame is read from the live placement, so the points follow the layout in use. The
        // preview has one frame with media and another without, and stopped media must take the
        // second.
        const qreal width = popUpStart ? placement.mediaTransientFrame.width()
                                       : (n.notch->hasCompactContent() ? placement.mediaHoverFrame : placement.hoverPreviewFrame).width();
        const qreal left = (windowWidth - width) / 2;
        const qreal middle = (popUpStart ? 12 : 13) + 11;
        // The glyph's centre. For the pop-up this is 778 + 364 - 12 - 11 = 1119 across and 12 + 11
        // = 23 down; the preview's glyph sits one point lower.
        QPointF point(left + width - 12 - 11, middle);
        if (where == QLatin1String("3 beyond"))
            point = QPointF(left + width - 12 + 3, middle);
        else if (where == QLatin1String("5 beyond"))
            point = QPointF(left + width - 12 + 5, middle);
        else if (where == QLatin1String("elsewhere"))
            point = QPointF(left + 20, middle);
        else if (where == QLatin1String("outside"))
            point = QPointF(10, 300);

        n.notch->handlePrimaryClick(std::optional<QSizeF>(windowSize), point);
        // Judged by the commands that reached the media source, not by a change of state, so a
        // click that both toggled and pinned would fail the checks that follow.
        const bool toggled = !media.source->sent.isEmpty();
        QCOMPARE(toggled, outcome == QLatin1String("toggle"));
        if (toggled)
            QCOMPARE(media.source->sent, QList<MediaCommand>{MediaCommand::playPause});
        if (outcome == QLatin1String("pin")) {
            QCOMPARE(n.notch->presentationState(), VeskPresentationState::pinnedExpanded);
            QCOMPARE(n.hostLog, QStringList{QStringLiteral("pinFromPreview")});
        } else {
            // Neither a toggle nor a miss may move the notch: it stays in its starting state and
            // the host is asked for nothing.
            QCOMPARE(n.notch->presentationState(), popUpStart ? VeskPresentationState::mediaTransient : VeskPresentationState::hoverPreview);
            QVERIFY(n.hostLog.isEmpty());
        }
    }

    // A click in the preview ends the entry's 220 ms wait early: the chrome is settled and the
    // media updates turn visible at once. The remembered page, calendar, is kept.
    void aPinFromThePreviewKeepsThePageAndSettles()
    {
        Notch n;
        n.notch->expand(QStringLiteral("calendar"));
        n.notch->collapse();
        n.advance(1s);
        n.notch->pointerEntered();
        n.clearLogs();
        n.notch->activateFromClick();
        QCOMPARE(n.notch->transitionAnimation(), NotchTransitionAnimation::pin);
        QCOMPARE(n.notch->contentRoute(), QStringLiteral("calendar"));
        QVERIFY(n.notch->isHoverChromeSettled());
        QVERIFY(n.services.contains(QStringLiteral("media visible")));
        // The visible-updates wait of the entry is over: nothing more comes of it.
        n.clearLogs();
        // Long past the 220 ms. A second "media visible" would mean that the entry's timer
        // outlived the pin.
        n.advance(1s);
        QVERIFY(n.services.isEmpty());
    }

    // --- Other applications ---

    void activationTable_data()
    {
        // Another application coming to the front closes a pinned notch, except around a
        // permission request, because the system's own prompt may also take the front.
        QTest::addColumn<bool>("ours");
        QTest::addColumn<QString>("permission");
        QTest::addColumn<int>("afterMs");
        QTest::addColumn<bool>("closes");

        QTest::newRow("this process") << true << "none" << 0 << false;
        QTest::newRow("another application") << false << "none" << 0 << true;
        QTest::newRow("while a request is in flight") << false << "inFlight" << 0 << false;
        QTest::newRow("within a second of a finished request") << false << "finished" << 900 << false;
        // The boundary is exact: 900 ms after the answer the notch stays, at 1000 ms it closes.
        QTest::newRow("a second after a finished request") << false << "finished" << 1000 << true;
    }

    void activationTable()
    {
        QFETCH(bool, ours);
        QFETCH(QString, permission);
        QFETCH(int, afterMs);
        QFETCH(bool, closes);

        Notch n;
        // The permission rows open the calendar, as it is the page that makes the request; home
        // makes none that would hold the notch open.
        n.notch->expand(permission == QLatin1String("none") ? QStringLiteral("home") : QStringLiteral("calendar"));
        if (permission != QLatin1String("none")) {
            n.advance(280ms);
            QVERIFY(!n.notch->pages().permissionsBeingRequested().isEmpty());
            if (permission == QLatin1String("finished")) {
                // Puts time between the request and its answer, so that the second of grace is
                // shown to run from the answer. In the 900 ms row at least 250 + 900 = 1150 ms
                // have passed since the request, and the notch still stays open.
                n.advance(250ms);
                // The status is changed before the answer is delivered, so code that reads it in
                // response finds the access already granted.
                n.f.permissionSystem.calendarStatus = PermissionStatusCode::calendarFullAccess;
                n.f.permissionSystem.answerCalendar(true);
                QVERIFY(n.notch->pages().permissionsBeingRequested().isEmpty());
            }
        }
        n.advance(std::chrono::milliseconds(afterMs));
        n.clearLogs();
        // A window without a desktop id of another process is never taken for ours.
        const qint32 pid = ours ? qint32(QCoreApplication::applicationPid()) : qint32(QCoreApplication::applicationPid()) + 1;
        // Our own row carries a foreign desktop id on purpose: the process id decides. The other
        // row has a different process id and an empty desktop id, and it must close the notch.
        n.notch->handleApplicationActivated(application(pid, ours ? "org.example.Editor" : ""));
        QCOMPARE(n.hostLog, closes ? QStringList{QStringLiteral("compact")} : QStringList());
        QCOMPARE(n.notch->isCollapsePending(), closes);
    }

    // The desktop's notice of an activation reaches the notch a turn late, maybe after the user pinned it.
    void lateActivationNotices_data()
    {
        // A notice counts when it names the application now in front and that application was not
        // already there when the notch was pinned. The columns vary these facts one by one.
        QTest::addColumn<bool>("editorInFrontAtPin");
        QTest::addColumn<bool>("oursCameBetween");
        QTest::addColumn<QString>("inFrontNow");
        QTest::addColumn<QString>("announced");
        QTest::addColumn<bool>("closes");

        QTest::newRow("the application already in front when it pinned") << true << false << "Editor" << "Editor" << false;
        // Our own activation in between ends the exception for the editor: its next notice is a
        // real switch away from the notch, so it closes.
        QTest::newRow("that application again, after ours came") << true << true << "Editor" << "Editor" << true;
        // The notice is out of date: the editor is announced, but our process is in front by the
        // time it arrives.
        QTest::newRow("an application no longer in front") << false << false << "ours" << "Editor" << false;
        QTest::newRow("another application now in front") << true << false << "Viewer" << "Viewer" << true;
    }

    void lateActivationNotices()
    {
        QFETCH(bool, editorInFrontAtPin);
        QFETCH(bool, oursCameBetween);
        QFETCH(QString, inFrontNow);
        QFETCH(QString, announced);
        QFETCH(bool, closes);

        Notch n;
        const qint32 ours = qint32(QCoreApplication::applicationPid());
        const QHash<QString, qint32> pids{{QStringLiteral("ours"), ours}, {QStringLiteral("Editor"), ours + 1}, {QStringLiteral("Viewer"), ours + 2}};
        n.f.accessibility.addApplication(ours, QStringLiteral("Tavikly"));
        n.f.accessibility.addApplication(ours + 1, QStringLiteral("Editor"));
        n.f.accessibility.addApplication(ours + 2, QStringLiteral("Viewer"));
        // Must be set before expand, since the application in front at the moment of pinning is
        // the one whose late notice is to be ignored.
        n.f.accessibility.frontmost = editorInFrontAtPin ? ours + 1 : ours;
        n.notch->expand(QStringLiteral("home"));
        if (oursCameBetween)
            n.notch->handleApplicationActivated(application(ours));
        // Changes what the desktop reports without announcing it. The notice follows separately
        // below, which allows the two to disagree as in the row with an application no longer in
        // front.
        n.f.accessibility.frontmost = pids.value(inFrontNow);
        n.clearLogs();
        n.notch->handleApplicationActivated(application(pids.value(announced)));
        QCOMPARE(n.hostLog, closes ? QStringList{QStringLiteral("compact")} : QStringList());
        QCOMPARE(n.notch->isCollapsePending(), closes);
    }

    // Activations concern the pinned page. The preview belongs to the pointer, so a switch of
    // application must leave it open.
    void activationLeavesAClosedNotchAlone()
    {
        Notch n;
        rest(n);
        n.notch->pointerEntered();
        n.clearLogs();
        n.notch->handleApplicationActivated(application(1));
        QVERIFY(n.hostLog.isEmpty());
        QCOMPARE(n.notch->presentationState(), VeskPresentationState::hoverPreview);
    }

    // --- The media pop-up ---

    void aNewTrackPopsUpForThreeSeconds()
    {
        // The full life of a pop-up: 3000 ms shown, then a 180 ms fade, then rest. The state stays
        // mediaTransient through the fade, and the track is let go when the fade ends.
        Notch n;
        rest(n);
        n.media().handlePlayingItemChanged(newTrack(QStringLiteral("First")));
        QCOMPARE(n.notch->presentationState(), VeskPresentationState::mediaTransient);
        QCOMPARE(n.notch->transitionAnimation(), NotchTransitionAnimation::transientIn);
        QCOMPARE(n.announced()->title, QStringLiteral("First"));
        QCOMPARE(n.hostLog, (QStringList{restingSizes, QStringLiteral("showMediaTransient 364x72")}));

        n.clearLogs();
        n.advance(2999ms);
        QVERIFY(!n.notch->announcement().isDismissing());
        // 2999 + 1 = 3000 ms: the fade begins on this very millisecond.
        n.advance(1ms);
        QVERIFY(n.notch->announcement().isDismissing());
        QCOMPARE(n.notch->transitionAnimation(), NotchTransitionAnimation::transientOut);
        QCOMPARE(n.notch->presentationState(), VeskPresentationState::mediaTransient);
        n.advance(180ms);
        QCOMPARE(n.notch->presentationState(), VeskPresentationState::resting);
        QCOMPARE(n.notch->transitionAnimation(), NotchTransitionAnimation::rest);
        QVERIFY(!n.notch->announcement().isDismissing());
        QVERIFY(!n.notch->announcement().hasItem());
        QCOMPARE(n.hostLog.last(), QStringLiteral("showResting"));
    }

    void noPopUpOutsideRest_data()
    {
        // A new track pops up from rest alone, and only if it is playing. The last row starts from
        // rest like a normal pop-up and differs just in the paused track.
        QTest::addColumn<QString>("start");
        QTest::newRow("pinned") << "pinned";
        QTest::newRow("hover preview") << "hoverPreview";
        QTest::newRow("hidden (on demand)") << "hidden";
        QTest::newRow("during a drag") << "drag";
        QTest::newRow("paused track") << "paused";
    }

    void noPopUpOutsideRest()
    {
        QFETCH(QString, start);
        Notch n;
        if (start == QLatin1String("pinned")) {
            n.notch->expand(QStringLiteral("home"));
        } else if (start == QLatin1String("hoverPreview")) {
            rest(n);
            n.notch->pointerEntered();
        } else if (start == QLatin1String("hidden")) {
            n.mode(VeskPresentationMode::onDemand);
        } else if (start == QLatin1String("drag")) {
            rest(n);
            n.notch->drops().setDragTargeted(true);
        } else {
            rest(n);
        }
        const VeskPresentationState before = n.notch->presentationState();
        n.clearLogs();
        n.media().handlePlayingItemChanged(newTrack(QStringLiteral("New"), start == QLatin1String("paused") ? MediaPlaybackState::paused
                                                                                                          : MediaPlaybackState::playing));
        QCOMPARE(n.notch->presentationState(), before);
        // No item and no timer may remain, or a track refused now could still pop up once the
        // notch comes to rest.
        QVERIFY(!n.notch->announcement().hasItem());
        QVERIFY(!n.notch->announcement().isPending());
        QVERIFY(n.hostLog.isEmpty());
    }

    void aTrackChangeDuringThePopUpSwapsAndRestartsTheTime()
    {
        Notch n;
        popUp(n);
        // The swap comes at 2 s, and the pop-up is still up 2999 ms later, 4999 ms after it
        // appeared. Without a restart it would have begun to fade at 3000.
        n.advance(2s);
        n.media().handlePlayingItemChanged(newTrack(QStringLiteral("Second")));
        QCOMPARE(n.notch->transitionAnimation(), NotchTransitionAnimation::trackSwap);
        QCOMPARE(n.announced()->title, QStringLiteral("Second"));
        // The swap happens inside the panel that is already up, so the host gets no new request.
        QVERIFY(n.hostLog.isEmpty());
        n.advance(2999ms);
        QVERIFY(!n.notch->announcement().isDismissing());
        n.advance(1ms);
        QVERIFY(n.notch->announcement().isDismissing());
    }

    void thePointerTakesOverThePopUp()
    {
        Notch n;
        popUp(n);
        n.advance(1s);
        n.notch->pointerEntered();
        QCOMPARE(n.notch->presentationState(), VeskPresentationState::hoverPreview);
        QCOMPARE(n.hostLog, (QStringList{restingSizes, QStringLiteral("apply hoverPreview")}));
        // The state changes on entry, but the track is kept for 150 ms more, so the outgoing
        // content still has something to draw while the preview takes over.
        n.advance(149ms);
        QVERIFY(n.notch->announcement().hasItem());
        n.advance(1ms);
        QVERIFY(!n.notch->announcement().hasItem());
        // The pop-up's own timer later finds the preview and leaves it.
        n.advance(3s);
        QCOMPARE(n.notch->presentationState(), VeskPresentationState::hoverPreview);
        QVERIFY(!n.notch->announcement().isDismissing());
    }

    void thePointerDuringTheFadeStillEndsAtRest()
    {
        // The fade that began is not called off by the pointer: the notch rests under it.
        Notch n;
        popUp(n);
        n.advance(3s);
        QVERIFY(n.notch->announcement().isDismissing());
        n.advance(90ms);
        n.notch->pointerEntered();
        QCOMPARE(n.notch->presentationState(), VeskPresentationState::hoverPreview);
        QVERIFY(!n.notch->announcement().isDismissing());
        // 90 + 90 = 180 ms since the fade began. The entry cleared the dismissing flag and showed
        // the preview, yet the fade's own timer still ends at rest.
        n.advance(90ms);
        QCOMPARE(n.notch->presentationState(), VeskPresentationState::resting);
    }

    void aHiddenRestStillPopsUp()
    {
        Notch n;
        // Set before the notch goes to rest, so that it rests hidden from the start; the pop-up
        // must still bring its panel out.
        n.f.environment->settings().setNotchlessRestingStyle(NotchlessRestingStyle::hideUntilHover);
        rest(n);
        QVERIFY(n.notch->restingSurfaceHiddenByPlacement());
        n.media().handlePlayingItemChanged(newTrack(QStringLiteral("First")));
        QCOMPARE(n.notch->presentationState(), VeskPresentationState::mediaTransient);
        QVERIFY(n.hostLog.contains(QStringLiteral("showMediaTransient 364x72")));
    }

    // --- File drags ---

    void dragEntersTheTrayAndLeavesBack_data()
    {
        // A drag opens the tray from any of these states, and leaving without a drop restores the
        // earlier state and page. The two logs hold the host's requests on the way in and on the
        // way back.
        QTest::addColumn<QString>("start");
        QTest::addColumn<bool>("shelfOn");
        QTest::addColumn<QStringList>("enterLog");
        QTest::addColumn<QStringList>("leaveLog");

        // From rest the host is asked to expand; from a preview, a pop-up or a pinned page it is
        // asked for showPinnedExpanded instead.
        QTest::newRow("resting") << "resting" << true << QStringList{QStringLiteral("expand"), QStringLiteral("apply pinnedExpanded")}
                                 << QStringList{QStringLiteral("showResting")};
        // With the shelf switched off the tray still opens for the drag; it is the drop that is
        // refused.
        QTest::newRow("resting, shelf off") << "resting" << false
                                            << QStringList{QStringLiteral("expand"), QStringLiteral("apply pinnedExpanded")}
                                            << QStringList{QStringLiteral("showResting")};
        QTest::newRow("hover preview") << "hoverPreview" << true
                                       << QStringList{QStringLiteral("showPinnedExpanded"), QStringLiteral("apply pinnedExpanded")}
                                       << QStringList{QStringLiteral("showHoverPreview")};
        QTest::newRow("pop-up") << "mediaTransient" << true
                                << QStringList{QStringLiteral("showPinnedExpanded"), QStringLiteral("apply pinnedExpanded")}
                                << QStringList{QStringLiteral("showMediaTransient 364x72")};
        // State and size are the same before and after, so this row is about the page: the drag
        // moves it to the tray and the leaving must return it to the calendar.
        QTest::newRow("pinned on the calendar") << "pinned" << true
                                                << QStringList{QStringLiteral("showPinnedExpanded"), QStringLiteral("apply pinnedExpanded")}
                                                << QStringList{QStringLiteral("showPinnedExpanded")};
    }

    void dragEntersTheTrayAndLeavesBack()
    {
        QFETCH(QString, start);
        QFETCH(bool, shelfOn);
        QFETCH(QStringList, enterLog);
        QFETCH(QStringList, leaveLog);

        Notch n(shelfOn ? allPages : moduleIDs({"media", "calendar", "cameraMirror", "clipboardHistory"}));
        QString route = QStringLiteral("home");
        if (start == QLatin1String("pinned")) {
            n.notch->expand(QStringLiteral("calendar"));
            route = QStringLiteral("calendar");
        } else if (start == QLatin1String("mediaTransient")) {
            popUp(n);
        } else {
            rest(n);
            if (start == QLatin1String("hoverPreview"))
                n.notch->pointerEntered();
        }
        const VeskPresentationState before = n.notch->presentationState();
        n.clearLogs();

        n.notch->drops().setDragTargeted(true);
        QCOMPARE(n.hostLog, enterLog);
        QCOMPARE(n.notch->presentationState(), VeskPresentationState::pinnedExpanded);
        QCOMPARE(n.notch->contentRoute(), QStringLiteral("tray"));
        // The session carries the page to go back to, so the tray can take its place without
        // losing it.
        QCOMPARE(n.notch->drops().session(), NotchDragSession::choosing(route));
        QCOMPARE(n.notch->drops().selectedTarget(), NotchDropTarget::tray);
        QVERIFY(n.services.contains(QStringLiteral("media visible")));
        // Straight to the tray: none of a page's own work.
        n.advance(300ms);
        // 300 ms exceeds the 280 ms after which a selected calendar page has made its permission
        // request, so a delayed start of page work would show up here.
        QVERIFY(n.serviceCalls().isEmpty());
        QVERIFY(n.notch->pages().permissionsBeingRequested().isEmpty());
        // A second enter changes nothing.
        n.clearLogs();
        n.notch->drops().setDragTargeted(true);
        QVERIFY(n.hostLog.isEmpty());

        // The folder and the file are real, so a refusal in the shelf-off row comes from the
        // missing shelf and not from a missing file. The folder is removed when it goes out of
        // scope.
        QTemporaryDir folder;
        QFile file(folder.filePath(QStringLiteral("report.txt")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        if (!shelfOn)
            QVERIFY(!n.notch->drops().performDrop({QUrl::fromLocalFile(file.fileName())}));

        // Also reached after the refused drop of the shelf-off row: a refusal leaves the session
        // open, and it is this leave that puts the earlier state back.
        n.notch->drops().setDragTargeted(false);
        QCOMPARE(n.hostLog, leaveLog);
        QCOMPARE(n.notch->presentationState(), before);
        QCOMPARE(n.notch->contentRoute(), route);
        QCOMPARE(n.notch->drops().session(), NotchDragSession::idle());
        // The pop-up comes back without its track and its timer.
        QVERIFY(!n.notch->announcement().hasItem());
        QVERIFY(!n.notch->announcement().isPending());
    }

    void aTrayDropStagesLocalFilesAndStaysOnTheTray()
    {
        Notch n;
        n.mode(VeskPresentationMode::onDemand);
        n.notch->drops().setDragTargeted(true);
        n.clearLogs();

        QTemporaryDir folder;
        QFile file(folder.filePath(QStringLiteral("report.txt")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        // One local file among two that cannot be staged: a web link, and a file URL that names
        // another host. The drop is accepted for the sake of the first, and the others are dropped
        // silently.
        const QList<QUrl> dropped{QUrl::fromLocalFile(file.fileName()), QUrl(QStringLiteral("https://example.com/a.txt")),
                                  QUrl(QStringLiteral("file://server/share/b.txt"))};
        QVERIFY(n.notch->drops().performDrop(dropped));
        const QList<ShelfItem> &items = n.f.environment->packageServices().get<ShelfManaging>().items();
        QCOMPARE(items.size(), 1);
        QCOMPARE(n.f.environment->packageServices().get<ShelfManaging>().resolvedURL(items.constFirst()), std::optional(QUrl::fromLocalFile(file.fileName())));
        // An accepted tray drop ends the session itself, without waiting for the drag-leave, and
        // the page stays on the tray to show what was added.
        QCOMPARE(n.notch->drops().session(), NotchDragSession::idle());
        QCOMPARE(n.notch->presentationState(), VeskPresentationState::pinnedExpanded);
        QCOMPARE(n.notch->contentRoute(), QStringLiteral("tray"));
        QCOMPARE(n.hostLog, QStringList{QStringLiteral("apply pinnedExpanded")});
        // The drag-leave after the drop changes nothing.
        n.clearLogs();
        n.notch->drops().setDragTargeted(false);
        QVERIFY(n.hostLog.isEmpty());
        QCOMPARE(n.notch->presentationState(), VeskPresentationState::pinnedExpanded);
    }

    void dropsWithNothingToStageAreRefused_data()
    {
        // Without a single local file the whole drop is refused, in contrast to the mixed drop
        // above, where one is enough.
        QTest::addColumn<QList<QUrl>>("urls");
        QTest::newRow("empty") << QList<QUrl>();
        QTest::newRow("web link") << QList<QUrl>{QUrl(QStringLiteral("https://example.com/a.txt"))};
        QTest::newRow("file of another host") << QList<QUrl>{QUrl(QStringLiteral("file://server/share/b.txt"))};
    }

    void dropsWithNothingToStageAreRefused()
    {
        QFETCH(QList<QUrl>, urls);
        Notch n;
        rest(n);
        n.notch->drops().setDragTargeted(true);
        QVERIFY(!n.notch->drops().performDrop(urls));
        // A refusal must not be remembered as an accepted drop, so that the drag-leave below still
        // restores the resting notch.
        QVERIFY(!n.notch->drops().acceptedCurrentDrop());
        QVERIFY(n.f.environment->packageServices().get<ShelfManaging>().items().isEmpty());
        n.notch->drops().setDragTargeted(false);
        QCOMPARE(n.notch->presentationState(), VeskPresentationState::resting);
    }

    // Dropped on the nearby side where nothing can send: refused, not kept on the shelf, and the
    // drag-leave that follows puts the rest back.
    void aNearbyDropWithoutNearbySharingIsRefused()
    {
        Notch n;
        QVERIFY(!n.sharing.offersNearbySharing);
        rest(n);
        n.notch->drops().setDragTargeted(true);
        // Chosen after the drag has entered, because entering selects the tray as the target.
        n.notch->drops().setSelectedTarget(NotchDropTarget::airDrop);
        QVERIFY(!n.notch->drops().performDrop({QUrl::fromLocalFile(QStringLiteral("/tmp/a.txt"))}));
        QVERIFY(!n.notch->drops().acceptedCurrentDrop());
        QVERIFY(n.sharing.transfers.isEmpty());
        QVERIFY(n.f.environment->packageServices().get<ShelfManaging>().items().isEmpty());
        n.notch->drops().setDragTargeted(false);
        QCOMPARE(n.notch->drops().session(), NotchDragSession::idle());
        QCOMPARE(n.notch->presentationState(), VeskPresentationState::resting);
    }

    void aNearbyDropSharesUntilTheTransferEnds()
    {
        Notch n;
        // Switched on before the drop; the test above shows the same drop refused when nothing
        // offers nearby sharing.
        n.sharing.offersNearbySharing = true;
        rest(n);
        n.notch->drops().setDragTargeted(true);
        n.notch->drops().setSelectedTarget(NotchDropTarget::airDrop);
        const QList<QUrl> dropped{QUrl::fromLocalFile(QStringLiteral("/tmp/a.txt"))};
        QVERIFY(n.notch->drops().performDrop(dropped));
        QCOMPARE(n.notch->drops().session(), NotchDragSession::sharing());
        QCOMPARE(n.sharing.transfers.size(), 1);
        QCOMPARE(n.sharing.transfers.constFirst().urls, dropped);
        // The files go to the transfer and not also to the shelf.
        QVERIFY(n.f.environment->packageServices().get<ShelfManaging>().items().isEmpty());

        n.clearLogs();
        // Unlike a leave while still choosing, this one must not restore the resting notch: the
        // transfer is running and the session stays in sharing.
        n.notch->drops().setDragTargeted(false);
        QVERIFY(n.hostLog.isEmpty());
        QCOMPARE(n.notch->drops().session(), NotchDragSession::sharing());
        // A pointer leaving during the transfer keeps the notch open too.
        n.notch->pointerEntered();
        n.notch->pointerExited();
        QVERIFY(!n.notch->isCollapsePending());

        // The transfer's end reported through its delegate is what closes the notch. The pointer
        // has already left, so the collapse starts right away and takes the usual 180 ms.
        n.sharing.transfers.constFirst().delegate->didShareItems();
        QCOMPARE(n.notch->drops().session(), NotchDragSession::idle());
        QCOMPARE(n.hostLog, QStringList{QStringLiteral("compact")});
        n.advance(180ms);
        QCOMPARE(n.notch->presentationState(), VeskPresentationState::resting);
    }
};

QTEST_MAIN(NotchInteractionTest)
#include "NotchInteractionTest.moc"
