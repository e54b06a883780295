// SPDX-License-Identifier: GPL-3.0-or-later
#include "NotchFixture.h"

#include "AppSettings.h"
#include "MediaService.h"
#include "PermissionService.h"

#include <QSignalSpy>
#include <QTest>

using namespace std::chrono_literals;

namespace
{
// Drives the notch controller against recording fakes and compares its public state with the
// logged panel and service calls. For the transition table, reach() brings a notch to a Start and
// run() makes the one call an Event stands for; the later tests call the controller directly.
// runPending() runs work queued for a later turn and advance() moves the manual clock, so a test
// can stop just short of a delay. Logs are cleared after a setup wherever the comparison is meant
// to cover the tested step alone, which makes the order of clearing, acting and advancing matter.
enum class Start { hiddenNoHost, hiddenWithHost, resting, pinned };
// showResting and showRestingAnimated are one controller call with its flag false and true; the
// others map to one call each.
enum class Event { startPersistentSurface, hide, showResting, showRestingAnimated, expand, toggle, collapse, finishCollapse };

//! Brings a fresh notch to \a start in persistent mode, then clears the logs.
void reach(Notch &n, Start start)
{
    // A fresh notch is already hidden and has no panel, so hiddenNoHost needs no step.
    // hiddenWithHost rests first and then hides, which leaves a panel behind that later calls act
    // on.
    switch (start) {
    case Start::hiddenNoHost:
        break;
    case Start::hiddenWithHost:
        n.notch->showResting(false);
        n.notch->hide();
        break;
    case Start::resting:
        n.notch->showResting(false);
        break;
    case Start::pinned:
        n.notch->expand(QStringLiteral("home"));
        break;
    }
    // Queued work has to run before the logs are cleared; otherwise the panel's late hide from
    // hiddenWithHost would turn up in the log of the tested event.
    n.f.scheduler.runPending();
    n.clearLogs();
}

// Expanding goes to the media page while reach() pins on home, so the expand event on a pinned
// notch changes the page as well.
void run(TavikNotchController &notch, Event event)
{
    switch (event) {
    case Event::startPersistentSurface:
        notch.startPersistentSurface();
        break;
    case Event::hide:
        notch.hide();
        break;
    case Event::showResting:
        notch.showResting(false);
        break;
    case Event::showRestingAnimated:
        notch.showResting(true);
        break;
    case Event::expand:
        notch.expand(QStringLiteral("media"));
        break;
    case Event::toggle:
        notch.toggle();
        break;
    case Event::collapse:
        notch.collapse();
        break;
    case Event::finishCollapse:
        notch.finishCollapse();
        break;
    }
}
} // namespace

// Qt Test carries table cells as QVariant, so each of these types needs a metatype before it can
// be a column.
Q_DECLARE_METATYPE(Start)
Q_DECLARE_METATYPE(Event)
Q_DECLARE_METATYPE(VeskPresentationMode)
Q_DECLARE_METATYPE(VeskPresentationState)
Q_DECLARE_METATYPE(NotchTransitionAnimation)
Q_DECLARE_METATYPE(std::optional<NotchObservation>)

// The notch's states and transitions on a recording panel, its pages with their delayed work,
// and the calendar and camera consent it asks for, all on the manual clock.
class NotchControllerTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void transitionTable_data()
    {
        QTest::addColumn<VeskPresentationMode>("mode");
        QTest::addColumn<Start>("start");
        QTest::addColumn<Event>("event");
        // How far the clock moves after the event: 0 looks at the state right after the call, 180
        // at the end of the collapse delay.
        QTest::addColumn<int>("laterMs");
        QTest::addColumn<VeskPresentationState>("state");
        QTest::addColumn<NotchTransitionAnimation>("animation");
        QTest::addColumn<bool>("dismissing");
        QTest::addColumn<bool>("collapsePending");
        // The exact panel calls in order, from the event on; those of the setup have been cleared.
        QTest::addColumn<QStringList>("host");
        // The last observation asked of the media service, or empty when none was ever asked.
        QTest::addColumn<std::optional<NotchObservation>>("media");

        using S = VeskPresentationState;
        using A = NotchTransitionAnimation;
        const auto persistent = VeskPresentationMode::persistent;
        const auto onDemand = VeskPresentationMode::onDemand;
        const std::optional<NotchObservation> ambient = NotchObservation::ambient;
        const std::optional<NotchObservation> visible = NotchObservation::visible;
        // Typed as the column is, so that it can be streamed as a cell.
        const std::optional<NotchObservation> untouched;
        const QString pin = QStringLiteral("apply pinnedExpanded");
        const QString applyHidden = QStringLiteral("apply hidden");
        const QString hide = QStringLiteral("hide");
        const QString rest = QStringLiteral("showResting");

        // With no panel yet there is nothing to resize, so the log starts with showResting; rows
        // that rest with a panel already made log restingSizes before it.
        QTest::newRow("persistent start from hidden rests and makes the panel")
            << persistent << Start::hiddenNoHost << Event::startPersistentSurface << 0 << S::resting << A::none << false << false
            << QStringList{rest} << ambient;
        QTest::newRow("persistent start does nothing on demand")
            << onDemand << Start::hiddenNoHost << Event::startPersistentSurface << 0 << S::hidden << A::none << false << false
            << QStringList{} << untouched;
        // The pinned state survives, and the panel is fitted and pinned again rather than opened
        // or put to rest.
        QTest::newRow("persistent start keeps an open notch")
            << persistent << Start::pinned << Event::startPersistentSurface << 0 << S::pinnedExpanded << A::none << false << false
            << QStringList{restingSizes, pin} << ambient;
        // "apply hidden" and "hide" are separate entries because the panel's own hide is queued
        // for a later turn; the test runs that turn before it compares.
        QTest::newRow("hide from pinned")
            << persistent << Start::pinned << Event::hide << 0 << S::hidden << A::none << false << false
            << QStringList{applyHidden, hide} << ambient;
        // Hiding must not create a panel just to hide it, yet the media service is still asked for
        // ambient observation.
        QTest::newRow("hide before any panel makes none")
            << persistent << Start::hiddenNoHost << Event::hide << 0 << S::hidden << A::none << false << false << QStringList{}
            << ambient;
        QTest::newRow("rest without animation")
            << persistent << Start::pinned << Event::showResting << 0 << S::resting << A::none << false << false
            << QStringList{restingSizes, rest} << ambient;
        QTest::newRow("rest with animation")
            << persistent << Start::pinned << Event::showRestingAnimated << 0 << S::resting << A::rest << false << false
            << QStringList{restingSizes, rest} << ambient;
        // This row and the next differ in the panel call alone: "expand" plays the opening, while
        // "showPinnedExpanded" keeps an open panel open without playing it again.
        QTest::newRow("expand from rest opens")
            << persistent << Start::resting << Event::expand << 0 << S::pinnedExpanded << A::none << false << false
            << QStringList{restingSizes, QStringLiteral("expand")} << visible;
        QTest::newRow("expand while pinned pins again without opening")
            << persistent << Start::pinned << Event::expand << 0 << S::pinnedExpanded << A::none << false << false
            << QStringList{restingSizes, QStringLiteral("showPinnedExpanded")} << visible;
        QTest::newRow("toggle from hidden opens on its page")
            << persistent << Start::hiddenNoHost << Event::toggle << 0 << S::pinnedExpanded << A::none << false << false
            << QStringList{QStringLiteral("expand")} << visible;
        // Looked at before the delay ends: the state is still pinnedExpanded while the content is
        // dismissed and the panel shrinks, and media has already dropped to ambient.
        QTest::newRow("toggle from pinned dismisses first")
            << persistent << Start::pinned << Event::toggle << 0 << S::pinnedExpanded << A::dismiss << true << true
            << QStringList{QStringLiteral("compact")} << ambient;
        // The same event 180 ms on: the delayed part has run, both flags are cleared and the panel
        // rests.
        QTest::newRow("toggle from pinned rests after the delay")
            << persistent << Start::pinned << Event::toggle << 180 << S::resting << A::none << false << false
            << QStringList{QStringLiteral("compact"), restingSizes, rest} << ambient;
        // The mode decides where a collapse ends: persistent rests, on demand hides.
        QTest::newRow("toggle from pinned hides after the delay on demand")
            << onDemand << Start::pinned << Event::toggle << 180 << S::hidden << A::none << false << false
            << QStringList{QStringLiteral("compact"), applyHidden, hide} << ambient;
        // There is no open content to dismiss, so the collapse takes effect at once, without
        // "compact" and without the delay.
        QTest::newRow("collapse at rest rests again")
            << persistent << Start::resting << Event::collapse << 0 << S::resting << A::none << false << false
            << QStringList{restingSizes, rest} << ambient;
        QTest::newRow("collapse at rest hides on demand")
            << onDemand << Start::resting << Event::collapse << 0 << S::hidden << A::none << false << false
            << QStringList{applyHidden, hide} << ambient;
        // Collapsing is not a way to stay hidden: in persistent mode it brings the resting surface
        // up.
        QTest::newRow("collapse from hidden shows the rest")
            << persistent << Start::hiddenWithHost << Event::collapse << 0 << S::resting << A::none << false << false
            << QStringList{restingSizes, rest} << ambient;
        // Called directly, the end of the collapse runs without a dismissal before it, so
        // "compact" is not in the log.
        QTest::newRow("finish collapse hides on demand")
            << onDemand << Start::pinned << Event::finishCollapse << 0 << S::hidden << A::none << false << false
            << QStringList{applyHidden, hide} << ambient;
    }
    void transitionTable()
    {
        QFETCH(VeskPresentationMode, mode);
        QFETCH(Start, start);
        QFETCH(Event, event);
        QFETCH(int, laterMs);
        QFETCH(VeskPresentationState, state);
        QFETCH(NotchTransitionAnimation, animation);
        QFETCH(bool, dismissing);
        QFETCH(bool, collapsePending);
        QFETCH(QStringList, host);
        QFETCH(std::optional<NotchObservation>, media);

        Notch n;
        reach(n, start);
        // The mode is set after the start is reached, because reach() relies on persistent mode to
        // come to rest; an on-demand row thus begins from a state built in persistent mode.
        n.mode(mode);
        // Read before the event, so that a panel made in the setup can be told from one made by
        // the event.
        const bool hadHost = n.hostsMade > 0;
        run(*n.notch, event);
        // The panel's hide runs on a later turn.
        n.f.scheduler.runPending();
        // The clock moves after the queued turn has run, so the 180 ms are counted from the event.
        n.advance(std::chrono::milliseconds(laterMs));

        QCOMPARE(n.notch->presentationState(), state);
        QCOMPARE(n.notch->transitionAnimation(), animation);
        QCOMPARE(n.notch->isExpandedContentDismissing(), dismissing);
        QCOMPARE(n.notch->isCollapsePending(), collapsePending);
        QCOMPARE(n.hostLog, host);
        QCOMPARE(n.notch->compactObservation(), media);
        // The request reaches the media service itself.
        QCOMPARE(rawValue(n.f.environment->packageServices().get<MediaService>().observationMode()),
                 media ? rawValue(*media) : rawValue(MediaObservationMode::stopped));
        // One panel at most is ever made: it exists if the setup made it or if the event logged a
        // panel call, and it is reused after that.
        QCOMPARE(n.hostsMade, hadHost || !host.isEmpty() ? 1 : 0);
        // Holds for every row: a transition by itself starts no drag and does not mark the rest as
        // hidden by placement.
        QCOMPARE(n.notch->drops().session(), NotchDragSession::idle());
        QCOMPARE(n.notch->restingSurfaceHiddenByPlacement(), false);
    }

    // The delay counts from the latest collapse. At 100 + 170 = 270 ms the first one would have
    // ended long ago, yet the notch is still pinned; 10 ms more completes 180 ms from the second.
    // The shrink is asked of the panel twice, the rest once.
    void secondCollapseRestartsTheDelay()
    {
        Notch n;
        reach(n, Start::pinned);
        n.notch->collapse();
        n.advance(100ms);
        n.notch->collapse();
        n.advance(170ms);
        QCOMPARE(n.notch->presentationState(), VeskPresentationState::pinnedExpanded);
        QVERIFY(n.notch->isExpandedContentDismissing());
        n.advance(10ms);
        QCOMPARE(n.notch->presentationState(), VeskPresentationState::resting);
        QVERIFY(!n.notch->isExpandedContentDismissing());
        QCOMPARE(n.hostLog, (QStringList{QStringLiteral("compact"), QStringLiteral("compact"), restingSizes, QStringLiteral("showResting")}));
    }

    // Opens and closes the notch with the media module left out, then sends the panel's expand
    // report: none of these may ask for an observation or a refresh.
    void mediaIsLeftAloneWhileItsModuleIsOff()
    {
        Notch n(moduleIDs({"calendar"}));
        reach(n, Start::resting);
        n.notch->toggle();
        // 300 ms outlasts both the 280 ms page delay and the 180 ms collapse delay, so everything
        // either toggle scheduled has run.
        n.advance(300ms);
        n.notch->toggle();
        n.advance(300ms);
        n.notch->surfaceDidExpand();
        QCOMPARE(n.notch->presentationState(), VeskPresentationState::resting);
        QCOMPARE(n.notch->compactObservation(), std::nullopt);
        QVERIFY(!n.services.contains(QStringLiteral("media refresh")));
        QVERIFY(!n.notch->hasCompactContent());
    }

    // Being hidden by placement is a flag beside the presentation state: the notch stays resting
    // while its panel is hidden, and the flag's signal fires when the flag flips, not on each
    // refresh.
    void zeroHeightRestHidesAndALaterRestShows()
    {
        Notch n;
        reach(n, Start::resting);
        AppSettings &settings = n.f.environment->settings();
        QSignalSpy hiddenChanges(n.notch, &TavikNotchController::restingSurfaceHiddenByPlacementChanged);

        settings.setNotchlessRestingStyle(NotchlessRestingStyle::hideUntilHover);
        n.notch->refreshPlacement();
        QVERIFY(n.notch->restingSurfaceHiddenByPlacement());
        // The resting frame has no height, but the hover preview keeps its size, so there is still
        // an area to hover.
        QCOMPARE(n.notch->placement().current()->restingFrame.height(), 0.0);
        QCOMPARE(n.notch->placement().current()->hoverPreviewFrame.width(), 364.0);
        QVERIFY(n.hostLog.endsWith(restingSizes)); // the panel hides on a later turn
        n.f.scheduler.runPending();
        QCOMPARE(n.hostLog.last(), QStringLiteral("hide"));
        QCOMPARE(n.notch->presentationState(), VeskPresentationState::resting);

        // Resting again on the same placement keeps the panel hidden.
        n.clearLogs();
        n.notch->showResting(false);
        n.f.scheduler.runPending();
        QVERIFY(!n.hostLog.contains(QStringLiteral("showResting")));
        QCOMPARE(n.hostLog.last(), QStringLiteral("hide"));
        // Still 1 from the first hide: resting again on an unchanged placement leaves the flag as
        // it was.
        QCOMPARE(hiddenChanges.count(), 1);

        n.clearLogs();
        settings.setNotchlessRestingStyle(NotchlessRestingStyle::fakeNotch);
        n.notch->refreshPlacement();
        n.f.scheduler.runPending();
        QVERIFY(!n.notch->restingSurfaceHiddenByPlacement());
        // Once the frame has height again, the refresh itself brings the panel back; no call to
        // showResting is needed.
        QCOMPARE(n.hostLog, (QStringList{restingSizes, QStringLiteral("showResting")}));
        QCOMPARE(hiddenChanges.count(), 2);

        // Opened from a hidden rest: the hide the placement refresh asked for does not close the
        // panel that has opened meanwhile.
        settings.setNotchlessRestingStyle(NotchlessRestingStyle::hideUntilHover);
        n.clearLogs();
        // Nothing runs the scheduler between the setting and this call, so a hide queued on the
        // way is still waiting when the panel opens. The log compared below has no "hide" in it.
        n.notch->expand(QStringLiteral("home"));
        n.f.scheduler.runPending();
        QCOMPARE(n.notch->presentationState(), VeskPresentationState::pinnedExpanded);
        QCOMPARE(n.hostLog, (QStringList{restingSizes, QStringLiteral("expand")}));
    }

    // A refresh that yields the same placement still sends the sizes to the panel, but does not
    // emit changed; listeners hear of real differences alone.
    void identicalPlacementRefitsWithoutNotifying()
    {
        Notch n;
        reach(n, Start::resting);
        QVERIFY(n.notch->placement().current());
        QSignalSpy placementChanges(&n.notch->placement(), &NotchPlacement::changed);
        n.notch->refreshPlacement();
        QCOMPARE(placementChanges.count(), 0);
        QCOMPARE(n.hostLog, QStringList{restingSizes});

        // A different screen is a different placement.
        n.f.screens.screenList.clear();
        // The new screen has another id, another size and a 37 high strip above its available
        // area, so the placement must differ.
        n.f.screens.addScreen(2, Rect(0, 0, 2560, 1440), Rect(0, 0, 2560, 1403));
        n.notch->refreshPlacement();
        QCOMPARE(placementChanges.count(), 1);
        QCOMPARE(n.notch->placement().current()->displayID, 2u);
        // The rest is 185 wide and centred: 2560 / 2 = 1280, less half the width, 92.5. It fills
        // the strip between 1403 and 1440, which is 37 high.
        QCOMPARE(n.notch->placement().current()->restingFrame, Rect(1280 - 92.5, 1403, 185, 37));
    }

    // Losing every screen keeps the last placement instead of clearing it, and the panel is not
    // touched at all.
    void noDisplayKeepsThePlacement()
    {
        Notch n;
        reach(n, Start::resting);
        const std::optional<VeskPlacement> before = n.notch->placement().current();
        QVERIFY(before);
        QSignalSpy placementChanges(&n.notch->placement(), &NotchPlacement::changed);
        n.f.screens.screenList.clear();
        n.notch->refreshPlacement();
        QCOMPARE(n.notch->placement().current(), before);
        QCOMPARE(placementChanges.count(), 0);
        QVERIFY(n.hostLog.isEmpty());
    }

    // The setting holds a screen's stable identifier, not its number. "wide-id" picks screen 2; an
    // identifier that no screen has falls back to screen 1.
    void theStoredDisplayIsChosen()
    {
        Notch n;
        n.f.screens.addScreen(2, Rect(1920, 0, 2560, 1440), Rect(1920, 0, 2560, 1400), QStringLiteral("Wide"), QStringLiteral("wide-id"));
        n.f.environment->settings().setNotchDisplayID(QStringLiteral("wide-id"));
        n.notch->refreshPlacement();
        QCOMPARE(n.notch->placement().current()->displayID, 2u);
        n.f.environment->settings().setNotchDisplayID(QStringLiteral("unplugged"));
        n.notch->refreshPlacement();
        QCOMPARE(n.notch->placement().current()->displayID, 1u);
    }

    void finishCollapseOnTheCameraPageStopsTheCameraAndKeepsThePage()
    {
        Notch n;
        // Granted beforehand, so that the page's delayed check can start the camera without a
        // prompt.
        n.f.permissionSystem.cameraStatus = PermissionStatusCode::cameraAuthorized;
        n.notch->expand(QStringLiteral("camera"));
        // A page's side effect runs 280 ms after the page is chosen.
        n.advance(280ms);
        QVERIFY(n.services.contains(QStringLiteral("camera start")));
        QCOMPARE(n.f.camera.log.count(QStringLiteral("start")), 1); // the device itself
        n.notch->toggle();
        // Cleared after the toggle, so the "camera stop" found below comes from the end of the
        // collapse and not from its start.
        n.services.clear();
        n.advance(180ms);
        QCOMPARE(n.notch->presentationState(), VeskPresentationState::resting);
        QVERIFY(n.services.contains(QStringLiteral("camera stop")));
        // The device's own log is not cleared, so a count of 1 means it was stopped once in the
        // whole test.
        QCOMPARE(n.f.camera.log.count(QStringLiteral("stop")), 1);
        QCOMPARE(n.notch->contentRoute(), QStringLiteral("camera"));
        n.clearLogs();
        // Toggling open goes back to the page the notch was closed on.
        n.notch->toggle();
        QCOMPARE(n.notch->contentRoute(), QStringLiteral("camera"));
        QCOMPARE(n.hostLog.last(), QStringLiteral("expand"));
    }

    // The panel may report that it has shrunk while the collapse delay is still running. The
    // report is then ignored: the flags stay and no service is called, since the delayed end of
    // the collapse does that work.
    void compactWhilePinnedChangesNothing()
    {
        Notch n;
        reach(n, Start::pinned);
        n.notch->collapse();
        n.clearLogs();
        // Made after collapse(), so the change that collapse() itself causes is not counted.
        QSignalSpy dismissing(n.notch, &TavikNotchController::isExpandedContentDismissingChanged);
        n.notch->surfaceDidCompact();
        QVERIFY(n.notch->isExpandedContentDismissing());
        QVERIFY(n.notch->isCollapsePending());
        QCOMPARE(dismissing.count(), 0);
        QVERIFY(n.services.isEmpty());
        // At rest the report clears what the collapse left.
        n.advance(180ms);
        n.clearLogs();
        // With the notch at rest the same report is acted on: it stops the camera and asks for
        // ambient media again.
        n.notch->surfaceDidCompact();
        QCOMPARE(n.services, (QStringList{QStringLiteral("camera stop"), QStringLiteral("media ambient")}));
    }

    void hostReportsSetTheMediaMode_data()
    {
        QTest::addColumn<Start>("start");
        QTest::addColumn<std::optional<NotchObservation>>("media");
        QTest::newRow("pinned watches") << Start::pinned << std::optional(NotchObservation::visible);
        QTest::newRow("resting is left alone") << Start::resting << std::optional<NotchObservation>();
        QTest::newRow("hidden is left alone") << Start::hiddenWithHost << std::optional<NotchObservation>();
    }
    // The panel's report that it has expanded counts only while the notch is pinned; a late one at
    // rest or hidden must not turn media up to visible.
    void hostReportsSetTheMediaMode()
    {
        QFETCH(Start, start);
        QFETCH(std::optional<NotchObservation>, media);
        Notch n;
        reach(n, start);
        n.notch->surfaceDidExpand();
        // compactObservation() still holds the value asked for in the setup, so it is read only if
        // the report caused a service call; an empty log stands for "left alone".
        QCOMPARE(n.services.isEmpty() ? std::nullopt : n.notch->compactObservation(), media);
    }

    // --- Pages ---

    void unavailablePageFallsBackToHome()
    {
        // The camera and tray modules are missing here, so asking for the camera opens home.
        Notch n(moduleIDs({"media", "calendar"}));
        n.notch->expand(QStringLiteral("camera"));
        QCOMPARE(n.notch->contentRoute(), QStringLiteral("home"));
        n.advance(280ms);
        // What runs is home's side effect, the media refresh, and not that of the page asked for;
        // the permission system is never consulted.
        QCOMPARE(n.serviceCalls(), QStringList{QStringLiteral("media refresh")});
        QVERIFY(n.f.permissionSystem.log.isEmpty());
        QVERIFY(!n.notch->pages().isRouteAvailable(QStringLiteral("tray")));
        QVERIFY(n.notch->pages().isRouteAvailable(QStringLiteral("calendar")));
        QVERIFY(n.notch->pages().isRouteAvailable(QStringLiteral("home")));
        // A name no feature registered is no page either.
        QVERIFY(!n.notch->pages().isRouteAvailable(QStringLiteral("nowhere")));
        // Moves off home first, so that being on home afterwards shows the fallback at work and
        // not a route left unchanged.
        n.notch->selectRoute(QStringLiteral("calendar"));
        n.notch->selectRoute(QStringLiteral("nowhere"));
        QCOMPARE(n.notch->contentRoute(), QStringLiteral("home"));
    }

    // Choosing the page that is already open starts its 280 ms delay afresh: nothing at 270 ms,
    // the refresh at 280. The route and the known permission stay as they were, so neither signal
    // fires.
    void reselectingRestartsTheSideEffect()
    {
        Notch n;
        n.f.permissionSystem.calendarStatus = PermissionStatusCode::calendarFullAccess;
        n.notch->expand(QStringLiteral("calendar"));
        n.advance(280ms);
        QCOMPARE(n.notch->pages().permissionStates().value(PermissionKind::calendar), PermissionState::granted);
        n.clearLogs();
        // Both spies are made after the first check has finished, so its signals are not counted.
        QSignalSpy routeChanges(n.notch, &TavikNotchController::contentRouteChanged);
        QSignalSpy stateChanges(&n.notch->pages(), &NotchPageGating::permissionStatesChanged);

        n.advance(100ms);
        n.notch->selectRoute(QStringLiteral("calendar"));
        n.advance(270ms);
        QVERIFY(n.services.isEmpty());
        n.advance(10ms);
        // The check runs again; nothing was forgotten or stopped.
        QCOMPARE(n.services, QStringList{QStringLiteral("calendar refresh")});
        QCOMPARE(routeChanges.count(), 0);
        QCOMPARE(stateChanges.count(), 0);
    }

    // Media is chosen at 0 and would act at 280 ms; choosing the calendar at 100 ms replaces it
    // with one due at 380 ms. After a further second the calendar's refresh is the only one that
    // ran.
    void twoQuickChangesRunOneSideEffect()
    {
        Notch n;
        n.f.permissionSystem.calendarStatus = PermissionStatusCode::calendarFullAccess;
        n.notch->expand(QStringLiteral("media"));
        n.advance(100ms);
        n.notch->selectRoute(QStringLiteral("calendar"));
        n.advance(1s);
        QCOMPARE(n.serviceCalls(), QStringList{QStringLiteral("calendar refresh")});
    }

    // Leaving stops the camera at once, without the page delay, and forgets its permission state.
    // Coming back therefore has to go through the check again: nothing at 279 ms, the start at
    // 280.
    void leavingTheCameraStopsItAndComingBackWaitsForTheCheck()
    {
        Notch n;
        n.f.permissionSystem.cameraStatus = PermissionStatusCode::cameraAuthorized;
        n.notch->expand(QStringLiteral("camera"));
        n.advance(280ms);
        n.clearLogs();
        n.notch->selectRoute(QStringLiteral("tray"));
        QCOMPARE(n.services, QStringList{QStringLiteral("camera stop")});
        QVERIFY(!n.notch->pages().permissionStates().contains(PermissionKind::camera));
        n.clearLogs();
        n.notch->selectRoute(QStringLiteral("camera"));
        n.advance(279ms);
        QVERIFY(n.services.isEmpty());
        n.advance(1ms);
        QCOMPARE(n.services, QStringList{QStringLiteral("camera start")});
    }

    void aPageChosenDuringTheCollapseCallsItOff()
    {
        Notch n;
        reach(n, Start::pinned);
        n.notch->collapse();
        n.advance(100ms);
        // 80 ms of the collapse are left; choosing a page cancels it and clears the dismissal.
        n.notch->selectRoute(QStringLiteral("tray"));
        QVERIFY(!n.notch->isExpandedContentDismissing());
        // Far beyond the 80 ms that were left, so a collapse still pending would have shown.
        n.advance(1s);
        QCOMPARE(n.notch->presentationState(), VeskPresentationState::pinnedExpanded);
        QCOMPARE(n.notch->contentRoute(), QStringLiteral("tray"));
        // The shrink the panel started is not reversed.
        QCOMPARE(n.hostLog, QStringList{QStringLiteral("compact")});
    }

    // The first visit with no decision on record: the app comes to the front, the prompt follows,
    // and the answer is taken in while the notch stays pinned on the calendar.
    void firstCalendarRequestPromptsAndKeepsThePageOpen()
    {
        Notch n;
        const auto start = n.f.scheduler.now();
        n.notch->expand(QStringLiteral("calendar"));
        // Drops what expanding may have logged, so that "activate" can only come from the delayed
        // check.
        n.f.windows.log.clear();
        n.advance(280ms);
        QCOMPARE(n.f.windows.log, QStringList{QStringLiteral("activate")});
        QCOMPARE(n.notch->pages().permissionsBeingRequested(), QSet<PermissionKind>{PermissionKind::calendar});
        // While the prompt is open the grace has no end, since nobody knows how long an answer
        // takes; once answered it is cut to one second.
        QCOMPARE(n.notch->pages().permissionActivationGraceUntil(), Scheduler::TimePoint::max());
        QCOMPARE(n.notch->pages().permissionStates().value(PermissionKind::calendar), PermissionState::notRequested);
        // The request is made after the app has been activated, so it is looked for after a
        // further wait.
        n.advance(250ms); // the prompt comes up
        QVERIFY(n.f.permissionSystem.log.contains(QStringLiteral("calendarRequest")));

        // The status is set before the answer is given, so a check that reads it as the answer
        // arrives finds access granted.
        n.f.permissionSystem.calendarStatus = PermissionStatusCode::calendarFullAccess;
        n.f.permissionSystem.answerCalendar(true);
        const auto answered = n.f.scheduler.now();
        QCOMPARE(n.notch->pages().permissionStates().value(PermissionKind::calendar), PermissionState::granted);
        // The log has not been cleared since the start, so exactly these two refreshes ran in the
        // whole test.
        QCOMPARE(n.serviceCalls(), (QStringList{QStringLiteral("calendar refresh"), QStringLiteral("calendar refresh")}));
        QVERIFY(n.notch->pages().permissionsBeingRequested().isEmpty());
        QCOMPARE(n.notch->pages().permissionActivationGraceUntil(), answered + 1s);
        QVERIFY(answered > start);
        QCOMPARE(n.notch->presentationState(), VeskPresentationState::pinnedExpanded);
        QCOMPARE(n.notch->contentRoute(), QStringLiteral("calendar"));
    }

    void deniedOrRestrictedIsStoredAndStartsNothing_data()
    {
        QTest::addColumn<QString>("route");
        // The status codes are plain integers, one column per kind, so a row can set both.
        QTest::addColumn<int>("calendarStatus");
        QTest::addColumn<int>("cameraStatus");
        QTest::addColumn<PermissionKind>("kind");
        QTest::addColumn<PermissionState>("state");
        QTest::addColumn<QStringList>("services");
        const QStringList none;
        // Recording a camera state that is not granted stops the camera, whatever ran before.
        const QStringList stop{QStringLiteral("camera stop")};
        // In each row the other kind is granted, so mixing up the two would store the wrong state
        // or start a service.
        QTest::newRow("calendar denied") << QStringLiteral("calendar") << PermissionStatusCode::calendarDenied
                                         << PermissionStatusCode::cameraAuthorized << PermissionKind::calendar << PermissionState::denied << none;
        QTest::newRow("calendar restricted") << QStringLiteral("calendar") << PermissionStatusCode::calendarRestricted
                                             << PermissionStatusCode::cameraAuthorized << PermissionKind::calendar
                                             << PermissionState::restricted << none;
        QTest::newRow("camera denied") << QStringLiteral("camera") << PermissionStatusCode::calendarFullAccess
                                       << PermissionStatusCode::cameraDenied << PermissionKind::camera << PermissionState::denied << stop;
        QTest::newRow("camera restricted") << QStringLiteral("camera") << PermissionStatusCode::calendarFullAccess
                                           << PermissionStatusCode::cameraRestricted << PermissionKind::camera
                                           << PermissionState::restricted << stop;
    }
    void deniedOrRestrictedIsStoredAndStartsNothing()
    {
        QFETCH(QString, route);
        QFETCH(int, calendarStatus);
        QFETCH(int, cameraStatus);
        QFETCH(PermissionKind, kind);
        QFETCH(PermissionState, state);
        QFETCH(QStringList, services);
        Notch n;
        n.f.permissionSystem.calendarStatus = calendarStatus;
        n.f.permissionSystem.cameraStatus = cameraStatus;
        n.notch->expand(route);
        // Cleared before the page delay ends, so what follows comes from the check.
        n.clearLogs();
        n.f.windows.log.clear();
        // Well past the 280 ms check and the wait before a prompt, so a prompt would have shown by
        // now.
        n.advance(2s);
        QCOMPARE(n.notch->pages().permissionStates().value(kind), state);
        // Only the kind the page needs is looked up and stored.
        QCOMPARE(n.notch->pages().permissionStates().size(), 1);
        QCOMPARE(n.serviceCalls(), services);
        QVERIFY(n.f.windows.log.isEmpty()); // no prompt, so nothing came to the front
        QVERIFY(n.notch->pages().permissionsBeingRequested().isEmpty());
    }

    // A refresh names one kind. The calendar entry must come through both refreshes unchanged,
    // while the camera's goes from granted to denied.
    void cameraRefreshTouchesOnlyTheCameraEntry()
    {
        Notch n;
        n.f.permissionSystem.calendarStatus = PermissionStatusCode::calendarFullAccess;
        n.f.permissionSystem.cameraStatus = PermissionStatusCode::cameraAuthorized;
        n.notch->expand(QStringLiteral("calendar"));
        n.advance(280ms);
        n.clearLogs();
        PermissionService &permissions = n.f.environment->permissions();

        Q_EMIT permissions.permissionRefreshRequested(PermissionKind::camera);
        // The refresh is taken up on a later turn, so the scheduler has to run before the states
        // are read.
        n.f.scheduler.runPending();
        QCOMPARE(n.notch->pages().permissionStates().value(PermissionKind::calendar), PermissionState::granted);
        QCOMPARE(n.notch->pages().permissionStates().value(PermissionKind::camera), PermissionState::granted);
        QVERIFY(n.serviceCalls().isEmpty()); // not the camera's page: nothing starts

        // Consent taken back stops the camera.
        n.f.permissionSystem.cameraStatus = PermissionStatusCode::cameraDenied;
        Q_EMIT permissions.permissionRefreshRequested(PermissionKind::camera);
        n.f.scheduler.runPending();
        QCOMPARE(n.notch->pages().permissionStates().value(PermissionKind::camera), PermissionState::denied);
        QCOMPARE(n.notch->pages().permissionStates().value(PermissionKind::calendar), PermissionState::granted);
        QCOMPARE(n.serviceCalls(), QStringList{QStringLiteral("camera stop")});
    }

    // With the camera page open, consent given elsewhere takes effect on the refresh itself: the
    // camera starts in the next turn, without the 280 ms page delay.
    void cameraRefreshOnTheCameraPageStartsIt()
    {
        Notch n;
        n.f.permissionSystem.cameraStatus = PermissionStatusCode::cameraDenied;
        // Starts out denied, so the later start can only come from the refresh.
        n.notch->expand(QStringLiteral("camera"));
        n.advance(280ms);
        n.clearLogs();
        n.f.permissionSystem.cameraStatus = PermissionStatusCode::cameraAuthorized;
        Q_EMIT n.f.environment->permissions().permissionRefreshRequested(PermissionKind::camera);
        n.f.scheduler.runPending();
        QCOMPARE(n.serviceCalls(), QStringList{QStringLiteral("camera start")});
    }

    // A hidden notch follows the screens too: the placement is worked out, but the notch stays
    // hidden and no panel is made for it.
    void screenChangeWhileHiddenRecomputesThePlacement()
    {
        Notch n;
        QCOMPARE(n.notch->presentationState(), VeskPresentationState::hidden);
        QVERIFY(!n.notch->placement().current());
        // Nothing has asked for a placement before this signal, so the one found after the queued
        // turn comes from it.
        Q_EMIT n.f.environment->screenParametersChanged();
        QVERIFY(!n.notch->placement().current()); // on a later turn
        n.f.scheduler.runPending();
        QVERIFY(n.notch->placement().current());
        QCOMPARE(n.notch->placement().current()->displayID, 1u);
        QCOMPARE(n.notch->presentationState(), VeskPresentationState::hidden);
        QCOMPARE(n.hostsMade, 0);
    }
};

// Supplies main(), which runs each private slot as a test and feeds it the rows of the slot with
// the same name ending in _data; the .moc include is needed because the Q_OBJECT class is defined
// in a .cpp.
QTEST_MAIN(NotchControllerTest)
#include "NotchControllerTest.moc"
