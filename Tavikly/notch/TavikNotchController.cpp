// SPDX-License-Identifier: GPL-3.0-or-later
#include "TavikNotchController.h"

#include "AppServices.h"
#include "AppSettings.h"
#include "NotchSurfaceHosting.h"
#include "NotchTimer.h"

#include "accessibility/Accessibility.h"

#include <QCoreApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QPointer>

#include <chrono>

namespace
{
Scheduler::Duration seconds(double value)
{
    // The cast is explicit because a floating-point duration does not convert implicitly to one
    // with whole ticks; what is left below a tick is cut off, not rounded.
    return std::chrono::duration_cast<Scheduler::Duration>(std::chrono::duration<double>(value));
}
} // namespace

// The parts take *this while the controller is still being built. They are declared last in the
// class, so every other field already has its value when their constructors run; keep them last
// when adding fields.
TavikNotchController::TavikNotchController(EnvironmentProvider environmentProvider,
                                           std::unique_ptr<ScreenGeometryProviding> screenGeometry,
                                           PresentationModeProvider presentationMode,
                                           std::optional<RestingStyleProvider> notchlessRestingStyleOverride,
                                           bool usesPanelPresentation, double hoverExitDelay, QObject *parent)
    : QObject(parent)
    , m_environmentProvider(std::move(environmentProvider))
    , m_presentationMode(std::move(presentationMode))
    , m_usesPanelPresentation(usesPanelPresentation)
    , m_hoverExitDelay(hoverExitDelay)
    , m_placement(new NotchPlacement(std::move(screenGeometry), std::move(notchlessRestingStyleOverride), this))
    , m_announcement(new NotchAnnouncement(*this))
    , m_drops(new NotchDropRouting(*this))
    , m_pages(new NotchPageGating(*this))
{
}

TavikNotchController::~TavikNotchController()
{
    // The pending timers hold the controller weakly; cancelling spares them a turn.
    for (Scheduler::Handle *slot : {&m_hoverExitTask, &m_hoverChromeSettleTask, &m_visibleUpdatesTask})
        slot->cancel();
    // Disconnecting a connection that was never made is harmless, so neither registration has to
    // exist.
    QObject::disconnect(permissionRefreshObserver);
    QObject::disconnect(screenParametersObserver);
}

// --- Plumbing ---

AppServices *TavikNotchController::environment() const
{
    // Calling an empty std::function throws, so a missing provider is answered as a missing
    // environment, which callers must check for.
    return m_environmentProvider ? m_environmentProvider() : nullptr;
}

NotchCompactSource *TavikNotchController::availableCompactSource() const
{
    // Only while its page's module runs, as the page itself.
    NotchCompactSource *source = m_announcement->source();
    return source && m_pages->isRouteAvailable(m_announcement->pageId()) ? source : nullptr;
}

void TavikNotchController::setSurfaceHostFactory(SurfaceHostFactory factory)
{
    m_surfaceHostFactory = std::move(factory);
    // A panel already made is kept, and the new maker serves only a later need. In any state but
    // resting nothing is made here either; the next transition that asks ensureSurfaceHost() does
    // it.
    if (m_surfaceHost || m_presentationState != VeskPresentationState::resting)
        return;
    // Hidden at rest, the panel is made all the same: the pointer brings the notch out on it.
    NotchSurfaceHosting *host = ensureSurfaceHost();
    if (host && !m_restingSurfaceHiddenByPlacement)
        host->showResting();
}

void TavikNotchController::releaseSurfaceHost()
{
    // With the maker gone too, ensureSurfaceHost() cannot make another panel: later transitions
    // still change the state, but drive nothing.
    m_surfaceHostFactory = {};
    m_surfaceHost.reset();
}

NotchSurfaceHosting *TavikNotchController::ensureSurfaceHost()
{
    // The result is null without a maker, without an environment, or when the maker gives none.
    // Nothing remembers such a failure, so the next call tries again, and every caller has to test
    // the pointer.
    if (!m_surfaceHost && m_surfaceHostFactory) {
        if (AppServices *env = environment())
            m_surfaceHost = m_surfaceHostFactory(*this, *env);
    }
    return m_surfaceHost.get();
}

bool TavikNotchController::isOnDemand() const
{
    // Without a mode provider the notch counts as persistent. The mode is asked for at each call,
    // so a changed setting takes effect at the next transition.
    return m_presentationMode && m_presentationMode() == VeskPresentationMode::onDemand;
}

template<typename Then>
void TavikNotchController::startTimer(Scheduler::Handle &slot, Scheduler::Duration delay, Then then)
{
    AppServices *env = environment();
    startNotchTimer(env ? &env->scheduler() : nullptr, slot, delay, *this, std::move(then));
}

void TavikNotchController::hideHostLater()
{
    AppServices *env = environment();
    if (!m_surfaceHost || !env)
        return;
    // The panel's hide waits for its own transition, so it runs apart from this change; by then
    // the notch may have opened (an expand from a hidden rest refreshes the placement first), and
    // an open notch must not lose its panel.
    const VeskPresentationState hiddenIn = m_presentationState;
    // Both pointers are tested again because the controller may be destroyed, or
    // releaseSurfaceHost() called, before this turn comes. For example, a hide posted at rest is
    // dropped if expand() has since made the state pinnedExpanded.
    env->scheduler().post([self = QPointer<TavikNotchController>(this), hiddenIn] {
        if (self && self->m_surfaceHost && self->m_presentationState == hiddenIn)
            self->m_surfaceHost->hide();
    });
}

void TavikNotchController::setPresentationState(VeskPresentationState state)
{
    if (m_presentationState == state)
        return;
    m_presentationState = state;
    // Remembers who was in front at the moment of pinning, for handleApplicationActivated() to
    // compare with. Because of the return above, expanding a notch that is already pinned keeps
    // the process first noted. It is stored before the signal, so receivers find state and process
    // in step.
    if (state == VeskPresentationState::pinnedExpanded) {
        AppServices *env = environment();
        const auto front = env ? env->accessibility().frontmostApplication() : std::nullopt;
        m_frontmostWhenPinned = front ? std::optional(front->processIdentifier) : std::nullopt;
    }
    Q_EMIT presentationStateChanged();
}

void TavikNotchController::setContentRoute(const QString &route)
{
    if (m_contentRoute == route)
        return;
    m_contentRoute = route;
    Q_EMIT contentRouteChanged();
}

void TavikNotchController::setTransitionAnimation(NotchTransitionAnimation animation)
{
    if (m_transitionAnimation == animation)
        return;
    m_transitionAnimation = animation;
    Q_EMIT transitionAnimationChanged();
}

void TavikNotchController::setRestingSurfaceHiddenByPlacement(bool hidden)
{
    if (m_restingSurfaceHiddenByPlacement == hidden)
        return;
    m_restingSurfaceHiddenByPlacement = hidden;
    Q_EMIT restingSurfaceHiddenByPlacementChanged();
}

void TavikNotchController::setExpandedContentDismissing(bool dismissing)
{
    if (m_isExpandedContentDismissing == dismissing)
        return;
    m_isExpandedContentDismissing = dismissing;
    Q_EMIT isExpandedContentDismissingChanged();
}

void TavikNotchController::setHoverChromeSettled(bool settled)
{
    if (m_isHoverChromeSettled == settled)
        return;
    m_isHoverChromeSettled = settled;
    Q_EMIT hoverChromeSettledChanged();
}

void TavikNotchController::setCompactObservation(NotchObservation observation)
{
    // Without an available source the recorded observation stays as it was, so it tells what was
    // last really asked. Unlike the setters above, this one does not compare first: an equal
    // observation is sent and signalled again.
    NotchCompactSource *source = availableCompactSource();
    if (!source)
        return;
    m_compactObservation = observation;
    source->setObservation(observation);
    Q_EMIT compactObservationRequested(observation);
}

// --- Shared steps ---

void TavikNotchController::cancelHoverExit()
{
    m_hoverExitTask.cancel();
    m_hoverExitTask = {};
    // A collapse that is called off must bring its fading content back, so the flag is cleared
    // together with the timer.
    setExpandedContentDismissing(false);
}

void TavikNotchController::settleHoverChrome()
{
    // Ends the wait started by pointerEntered() early, for a notch that is pinned or closed before
    // its hover chrome has settled.
    m_hoverChromeSettleTask.cancel();
    m_hoverChromeSettleTask = {};
    setHoverChromeSettled(true);
}

// Stops whatever is timed or in progress in the controller and its parts. The presentation state,
// the route and the pointer flag are left alone, so callers set those themselves. It also cancels
// the collapse timer and clears the dismissing flag, so a caller that wants either must set it
// afterwards, as collapse() does.
void TavikNotchController::resetTransientWork()
{
    cancelHoverExit();
    m_announcement->cancel();
    m_pages->reset();
    settleHoverChrome();
    m_visibleUpdatesTask.cancel();
    m_visibleUpdatesTask = {};
    setCompactObservation(NotchObservation::ambient);
    m_drops->reset();
}

// --- Placement ---

void TavikNotchController::refreshPlacement()
{
    AppServices *env = environment();
    // The id is copied out before the refresh, which may replace the current placement; afterwards
    // the old display could no longer be told from the new one.
    const std::optional<quint32> before = m_placement->current() ? std::optional(m_placement->current()->displayID) : std::nullopt;
    const std::optional<VeskPlacement> placement = m_placement->refresh(env ? &env->settings() : nullptr);
    if (!placement)
        return;
    refitHoverSizes();
    // An open notch only gets its new sizes. Whether the resting notch is hidden or shown is
    // settled by showResting() once it closes.
    if (m_presentationState != VeskPresentationState::resting)
        return;
    // A resting frame of height 0 means nothing is to be seen at rest on this display.
    if (placement->restingFrame.height() == 0) {
        setRestingSurfaceHiddenByPlacement(true);
        hideHostLater();
    } else if (m_restingSurfaceHiddenByPlacement || (before && placement->displayID != *before)) {
        // The resting notch moves to a newly chosen display at once.
        setRestingSurfaceHiddenByPlacement(false);
        if (m_surfaceHost)
            m_surfaceHost->showResting();
    }
}

void TavikNotchController::refitHoverSizes()
{
    // Sizes stay while the open content animates away.
    if (m_isExpandedContentDismissing || !m_placement->current() || !m_surfaceHost)
        return;
    const VeskPlacement &placement = *m_placement->current();
    // With compact content the hover preview takes the media frame, so this has to be worked out
    // again whenever the content may have come or gone.
    const Rect &hover = hasCompactContent() ? placement.mediaHoverFrame : placement.hoverPreviewFrame;
    m_surfaceHost->updateSizes(sizeOf(hover), sizeOf(placement.mediaTransientFrame), sizeOf(placement.pinnedExpandedFrame));
}

bool TavikNotchController::hasCompactContent() const
{
    const NotchCompactSource *source = availableCompactSource();
    return source && source->hasContent();
}

// --- Transitions ---

void TavikNotchController::showResting(bool animated)
{
    m_hoverExitTask.cancel();
    m_hoverExitTask = {};
    m_announcement->cancel();
    setTransitionAnimation(animated ? NotchTransitionAnimation::rest : NotchTransitionAnimation::none);
    // The order decides what receivers of presentationStateChanged see: animated, the content is
    // no longer dismissing when the state turns to resting; otherwise it still is, and the flag
    // falls only after the state has changed.
    if (animated) {
        setExpandedContentDismissing(false);
        setPresentationState(VeskPresentationState::resting);
    } else {
        setPresentationState(VeskPresentationState::resting);
        setExpandedContentDismissing(false);
    }
    // Comes after the state change, since refreshPlacement() handles the resting surface only
    // while the state is resting.
    refreshPlacement();
    setCompactObservation(NotchObservation::ambient);
    // Tested again here because refreshPlacement() returns early when it finds no display, and the
    // placement kept from before then decides.
    if (m_placement->current() && m_placement->current()->restingFrame.height() == 0) {
        setRestingSurfaceHiddenByPlacement(true);
        // The panel is made before it is hidden: hideHostLater() does nothing without one, and the
        // pointer needs it to bring the notch out.
        ensureSurfaceHost();
        hideHostLater();
        return;
    }
    setRestingSurfaceHiddenByPlacement(false);
    if (NotchSurfaceHosting *host = ensureSurfaceHost())
        host->showResting();
}

void TavikNotchController::hide()
{
    cancelHoverExit();
    m_announcement->cancel();
    resetTransientWork();
    setTransitionAnimation(NotchTransitionAnimation::none);
    // Must precede hideHostLater(), which notes the present state and hides the panel only if that
    // state still holds on the later turn.
    setPresentationState(VeskPresentationState::hidden);
    setRestingSurfaceHiddenByPlacement(false);
    setCompactObservation(NotchObservation::ambient);
    // A panel that was never made is not made just to be hidden.
    if (m_surfaceHost) {
        m_surfaceHost->apply(VeskPresentationState::hidden);
        hideHostLater();
    }
}

void TavikNotchController::startPersistentSurface()
{
    if (isOnDemand())
        return;
    refreshPlacement();
    setCompactObservation(NotchObservation::ambient);
    // Only a hidden notch is brought to rest. If it is already resting or open, its state is kept
    // and merely applied to the panel again.
    if (m_presentationState == VeskPresentationState::hidden)
        showResting(false);
    else if (m_surfaceHost)
        m_surfaceHost->apply(m_presentationState);
}

void TavikNotchController::expand(const QString &route)
{
    cancelHoverExit();
    m_announcement->cancel();
    // Sizes the panel for the current display before it opens. If the notch rests hidden, this
    // also posts a hide, which the state change below makes void.
    refreshPlacement();
    // Read before the state is set, as afterwards the notch would always count as open.
    const bool wasOpen = isExpanded(m_presentationState);
    // The page is chosen before the state changes, so the notch opens on the right one.
    // selectRoute() names the route animation, which the next line must therefore replace.
    selectRoute(route);
    setTransitionAnimation(NotchTransitionAnimation::none);
    setPresentationState(VeskPresentationState::pinnedExpanded);
    settleHoverChrome();
    setCompactObservation(NotchObservation::visible);
    if (NotchSurfaceHosting *host = ensureSurfaceHost()) {
        if (wasOpen)
            host->showPinnedExpanded();
        else
            host->expand();
    }
}

void TavikNotchController::collapse()
{
    // An open notch closes in two steps: the panel compacts and the content fades now, while the
    // state keeps its value until the timer runs finishCollapse(), 0.18 s later by default.
    // Whatever calls cancelHoverExit() in between, such as the pointer coming back or a page being
    // selected, keeps it open.
    if (isExpanded(m_presentationState)) {
        cancelHoverExit();
        resetTransientWork();
        if (NotchSurfaceHosting *host = ensureSurfaceHost())
            host->compact();
        setTransitionAnimation(NotchTransitionAnimation::dismiss);
        setExpandedContentDismissing(true);
        startTimer(m_hoverExitTask, seconds(m_hoverExitDelay), [](TavikNotchController &self) { self.finishCollapse(); });
        return;
    }
    // Nothing is open that would have to fade, so the notch goes to its closed state without
    // delay.
    resetTransientWork();
    if (isOnDemand())
        hide();
    else
        showResting(false);
}

void TavikNotchController::finishCollapse()
{
    // Clears the slot so that isCollapsePending() turns false, and stops the timer if this was
    // called directly.
    m_hoverExitTask.cancel();
    m_hoverExitTask = {};
    // The page's work ends with the notch, though the page stays.
    m_pages->pageClosing(m_contentRoute);
    m_visibleUpdatesTask.cancel();
    m_visibleUpdatesTask = {};
    setCompactObservation(NotchObservation::ambient);
    // The route stays, so the next open shows the same page.
    if (isOnDemand())
        hide();
    else
        showResting(false);
}

void TavikNotchController::toggle()
{
    // Only a pinned notch closes. A hover preview or an announcement is opened fully instead, on
    // the current route.
    if (m_presentationState == VeskPresentationState::pinnedExpanded)
        collapse();
    else
        expand(m_contentRoute);
}

void TavikNotchController::surfaceDidExpand()
{
    if (!isExpanded(m_presentationState))
        return;
    // An announcement shows only the closed notch's content, so its source is not followed
    // closely.
    setCompactObservation(m_presentationState == VeskPresentationState::mediaTransient ? NotchObservation::ambient
                                                                                          : NotchObservation::visible);
}

void TavikNotchController::surfaceDidCompact()
{
    // The panel may report this while the state is still open and the collapse timer is running.
    // Resetting then would cancel that timer and the collapse would never finish.
    if (m_presentationState != VeskPresentationState::resting)
        return;
    setExpandedContentDismissing(false);
    resetTransientWork();
}

void TavikNotchController::surfaceDidHide()
{
    // A report that arrives after the notch was shown again must not cancel the work of the new
    // state.
    if (m_presentationState == VeskPresentationState::hidden)
        resetTransientWork();
}

// --- Pages ---

void TavikNotchController::selectRoute(const QString &route)
{
    // Every route passes this check, including the stored one that toggle() and a click hand back:
    // if its page's module has stopped since, the notch opens on home.
    const QString chosen = m_pages->isRouteAvailable(route) ? route : NotchPageHost::homePageId();
    cancelHoverExit();
    // Called while the old route is still in place. The animation is then named before the route
    // changes, so views reacting to contentRouteChanged already read the right motion.
    m_pages->routeChanging(m_contentRoute, chosen);
    setTransitionAnimation(NotchTransitionAnimation::route);
    setContentRoute(chosen);
    m_pages->scheduleRouteSideEffect(chosen);
}

void TavikNotchController::handleScreenParametersChange()
{
    AppServices *env = environment();
    if (!env)
        return;
    env->scheduler().post([self = QPointer<TavikNotchController>(this)] {
        if (self)
            self->refreshPlacement();
    });
}

// --- Pointer and clicks ---

void TavikNotchController::pointerEntered()
{
    cancelHoverExit();
    // Set before the return below, so that a pinned notch also knows the pointer is inside;
    // pointerExited() ignores a pointer that never entered.
    m_pointerIsInside = true;
    const VeskPresentationState was = m_presentationState;
    if (was != VeskPresentationState::resting && was != VeskPresentationState::mediaTransient)
        return;
    setExpandedContentDismissing(false);
    m_announcement->setDismissing(false);
    setTransitionAnimation(NotchTransitionAnimation::none);
    setPresentationState(VeskPresentationState::hoverPreview);
    // The earlier state decides here, since the present one is already hoverPreview: an
    // announcement being shown is superseded by the preview, while at rest any remaining one is
    // cancelled.
    if (was == VeskPresentationState::mediaTransient)
        m_announcement->supersede();
    else
        m_announcement->cancel();
    // Works only because the dismissing flag was cleared above; while it is set, refitHoverSizes()
    // leaves the sizes alone.
    refitHoverSizes();
    if (NotchSurfaceHosting *host = ensureSurfaceHost())
        host->apply(VeskPresentationState::hoverPreview);
    setHoverChromeSettled(false);
    startTimer(m_hoverChromeSettleTask, hoverChromeSettleDelay, [](TavikNotchController &self) {
        self.m_hoverChromeSettleTask = {};
        self.setHoverChromeSettled(true);
    });
    startTimer(m_visibleUpdatesTask, visibleUpdatesDelay, [](TavikNotchController &self) {
        self.m_visibleUpdatesTask = {};
        // The pointer is checked again because pointerExited() returns before cancelling this
        // timer when a drag, an opened window or a permission request holds the notch.
        if (self.m_pointerIsInside)
            self.setCompactObservation(NotchObservation::visible);
    });
}

void TavikNotchController::pointerExited()
{
    if (!m_pointerIsInside)
        return;
    m_pointerIsInside = false;
    const VeskPresentationState was = m_presentationState;
    // An announcement is not closed by the pointer leaving it.
    if (was != VeskPresentationState::hoverPreview && was != VeskPresentationState::pinnedExpanded)
        return;
    // A drag over the notch, a menu or dialog it opened, or a permission prompt it asked for, keeps it open.
    if (!m_drops->isIdle() || m_heldByOpenedWindow || !m_pages->permissionsBeingRequested().isEmpty())
        return;
    cancelHoverExit();
    m_visibleUpdatesTask.cancel();
    m_visibleUpdatesTask = {};
    setCompactObservation(NotchObservation::ambient);
    if (NotchSurfaceHosting *host = ensureSurfaceHost())
        host->compact();
    setTransitionAnimation(NotchTransitionAnimation::dismiss);
    setExpandedContentDismissing(true);
    // The state keeps its value meanwhile; the content fades through the dismissing flag.
    startTimer(m_hoverExitTask, seconds(m_hoverExitDelay), [was](TavikNotchController &self) {
        self.m_hoverExitTask = {};
        // Everything is asked again after the delay: in the meantime a drag or an opened window
        // may have begun to hold the notch, or a click may have turned the preview into a pinned
        // notch, which this timer must not close.
        if (self.m_presentationState == was && self.m_drops->isIdle() && !self.m_heldByOpenedWindow && !self.m_pointerIsInside)
            self.finishCollapse();
    });
}

void TavikNotchController::handlePrimaryClick(const QQuickWindow *window, QPointF point)
{
    std::optional<QSizeF> contentSize;
    if (window && window->contentItem())
        contentSize = window->contentItem()->size();
    handlePrimaryClick(contentSize, point);
}

void TavikNotchController::handlePrimaryClick(std::optional<QSizeF> contentSize, QPointF point)
{
    const VeskPresentationState state = m_presentationState;
    const bool content = hasCompactContent();
    const bool onGlyph = m_placement->isOnPlaybackGlyph(contentSize, point, state == VeskPresentationState::mediaTransient, content);

    // An announcement with content reacts on its glyph alone, and a click beside it does nothing.
    // In the hover preview a click beside the glyph pins the notch. Without content both are
    // activated wherever they are clicked.
    if (state == VeskPresentationState::mediaTransient) {
        if (!content)
            activateFromClick();
        else if (onGlyph)
            performPrimaryAction();
        return;
    }
    if (state == VeskPresentationState::hoverPreview && content && onGlyph) {
        performPrimaryAction();
        return;
    }
    activateFromClick();
}

void TavikNotchController::activateFromClick()
{
    cancelHoverExit();
    // A click proves the pointer is here even if no entry was reported. Without this,
    // pointerExited() would ignore the pointer leaving and the notch would stay open.
    m_pointerIsInside = true;
    switch (m_presentationState) {
    case VeskPresentationState::hidden:
    case VeskPresentationState::resting:
        expand(m_contentRoute);
        break;
    case VeskPresentationState::hoverPreview:
    case VeskPresentationState::mediaTransient:
        // The notch is already out, so it is pinned where it stands: unlike expand(), this neither
        // refreshes the placement nor selects the route again.
        m_announcement->cancel();
        setTransitionAnimation(NotchTransitionAnimation::pin);
        setExpandedContentDismissing(false);
        setPresentationState(VeskPresentationState::pinnedExpanded);
        // The observation becomes visible at once below, so the delayed request for it is no
        // longer needed.
        m_visibleUpdatesTask.cancel();
        m_visibleUpdatesTask = {};
        settleHoverChrome();
        setCompactObservation(NotchObservation::visible);
        if (NotchSurfaceHosting *host = ensureSurfaceHost())
            host->pinFromPreview();
        break;
    case VeskPresentationState::pinnedExpanded:
        collapse();
        break;
    }
}

void TavikNotchController::handleApplicationActivated(const RunningApplication &application)
{
    // Ours by process: two windows without a desktop id are not the same application.
    if (application.processIdentifier == qint32(QCoreApplication::applicationPid())) {
        // Once this process has been active, a return to the earlier application is a real change.
        // If process 500 was in front at pinning, a notice for 500 is ignored; after our own
        // activation, the next one for 500 closes the notch.
        m_frontmostWhenPinned.reset();
        return;
    }
    if (m_presentationState != VeskPresentationState::pinnedExpanded)
        return;
    // Notices come a turn late: one of an application no longer in front, or of the one already in
    // front when the notch pinned (until ours came), tells of no change since the user pinned it.
    AppServices *env = environment();
    const auto front = env ? env->accessibility().frontmostApplication() : std::nullopt;
    // When the front application is unknown, the first test is skipped and the notice is believed.
    // An empty remembered process equals no id, so it holds nothing back.
    if ((front && front->processIdentifier != application.processIdentifier)
        || m_frontmostWhenPinned == application.processIdentifier)
        return;
    // A permission prompt is the application being activated.
    if (!m_pages->permissionsBeingRequested().isEmpty())
        return;
    // The prompt may already be answered while its activation notice is still on the way, so a
    // request keeps the notch open for a while after it ends.
    if (env && env->scheduler().now() < m_pages->permissionActivationGraceUntil())
        return;
    collapse();
}

void TavikNotchController::performPrimaryAction()
{
    NotchCompactSource *source = availableCompactSource();
    if (!source)
        return;
    // The source acts before the signal goes out; without an available source neither happens.
    source->performPrimaryAction();
    Q_EMIT primaryActionRequested();
}

#include "moc_TavikNotchController.cpp"
