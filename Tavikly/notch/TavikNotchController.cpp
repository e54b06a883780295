// SPDX-License-Identifier: GPL-3.0-or-later
#include "TavikNotchController.h"

#include "AppServices.h"
#include "AppSettings.h"
#include "CalendarEventsReading.h"
#include "CameraMirroring.h"
#include "MediaChangeEvent.h"
#include "MediaCommand.h"
#include "MediaControlling.h"
#include "ModuleRegistry.h"
#include "NotchGeometry.h"
#include "NotchSurfaceHosting.h"
#include "PermissionService.h"
#include "ShelfManaging.h"

#include "accessibility/Accessibility.h"

#include "appwindows/WindowRegistry.h"

#include <QLoggingCategory>
#include <QCoreApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QPointer>
#include <QRectF>

#include <chrono>

namespace
{
Q_LOGGING_CATEGORY(lcNotch, "tavikly.notch")

//! The module a page needs; none for home.
std::optional<ModuleID> requiredModule(NotchContentRoute route)
{
    switch (route) {
    case NotchContentRoute::home:
        return std::nullopt;
    case NotchContentRoute::tray:
        return ModuleID("shelf");
    case NotchContentRoute::clipboard:
        return ModuleID("clipboardHistory");
    case NotchContentRoute::media:
        return ModuleID("media");
    case NotchContentRoute::calendar:
        return ModuleID("calendar");
    case NotchContentRoute::camera:
        return ModuleID("cameraMirror");
    }
    return std::nullopt;
}

// The play/pause glyph of the hover preview and the pop-up, from the content's top-right corner.
constexpr qreal glyphSize = 22;
constexpr qreal glyphRightInset = 12;
constexpr qreal glyphTopInPopUp = 12;
constexpr qreal glyphTopInPreview = 13;
//! A click this near the glyph still hits it.
constexpr qreal glyphHitMargin = 4;

//! Only files of this machine can be staged: a file URL naming another host is not one.
QList<QUrl> localFiles(const QList<QUrl> &urls)
{
    QList<QUrl> kept;
    for (const QUrl &url : urls) {
        if (url.isValid() && url.isLocalFile() && url.host().isEmpty())
            kept.append(url);
    }
    return kept;
}

Scheduler::Duration seconds(double value)
{
    return std::chrono::duration_cast<Scheduler::Duration>(std::chrono::duration<double>(value));
}
} // namespace

TavikNotchController::TavikNotchController(EnvironmentProvider environmentProvider,
                                           std::unique_ptr<ScreenGeometryProviding> screenGeometry,
                                           PresentationModeProvider presentationMode,
                                           std::optional<RestingStyleProvider> notchlessRestingStyleOverride,
                                           bool usesPanelPresentation, double hoverExitDelay, QObject *parent)
    : QObject(parent)
    , m_environmentProvider(std::move(environmentProvider))
    , m_screenGeometry(std::move(screenGeometry))
    , m_presentationMode(std::move(presentationMode))
    , m_notchlessRestingStyleOverride(std::move(notchlessRestingStyleOverride))
    , m_usesPanelPresentation(usesPanelPresentation)
    , m_hoverExitDelay(hoverExitDelay)
{
}

TavikNotchController::~TavikNotchController()
{
    // The pending timers hold the controller weakly; cancelling spares them a turn.
    for (Scheduler::Handle *slot : {&m_hoverExitTask, &m_hoverChromeSettleTask, &m_visibleUpdatesTask, &m_mediaTransientTask,
                                    &m_transientSupersedeTask, &m_routeSideEffectTask})
        slot->cancel();
    if (m_routePermissionCancelled)
        *m_routePermissionCancelled = true;
    QObject::disconnect(permissionRefreshObserver);
    QObject::disconnect(screenParametersObserver);
}

QList<std::pair<QString, QString>> TavikNotchController::availableDisplays(ScreenGeometryProviding &geometry)
{
    return ScreenGeometryProviding::pickerEntries(geometry.displays());
}

// --- Plumbing ---

AppServices *TavikNotchController::environment() const
{
    return m_environmentProvider ? m_environmentProvider() : nullptr;
}

MediaControlling *TavikNotchController::runningMediaService() const
{
    AppServices *env = environment();
    if (!env || !env->modules().running().contains(ModuleID("media")))
        return nullptr;
    return env->packageServices().find<MediaControlling>();
}

void TavikNotchController::setSurfaceHostFactory(SurfaceHostFactory factory)
{
    m_surfaceHostFactory = std::move(factory);
    if (m_surfaceHost || m_presentationState != VeskPresentationState::resting || m_restingSurfaceHiddenByPlacement)
        return;
    if (NotchSurfaceHosting *host = ensureSurfaceHost())
        host->showResting();
}

void TavikNotchController::releaseSurfaceHost()
{
    m_surfaceHostFactory = {};
    m_surfaceHost.reset();
}

NotchSurfaceHosting *TavikNotchController::ensureSurfaceHost()
{
    if (!m_surfaceHost && m_surfaceHostFactory) {
        if (AppServices *env = environment())
            m_surfaceHost = m_surfaceHostFactory(*this, *env);
    }
    return m_surfaceHost.get();
}

bool TavikNotchController::isOnDemand() const
{
    return m_presentationMode && m_presentationMode() == VeskPresentationMode::onDemand;
}

void TavikNotchController::startTimer(Scheduler::Handle &slot, Scheduler::Duration delay, std::function<void(TavikNotchController &)> then)
{
    slot.cancel();
    AppServices *env = environment();
    if (!env)
        return;
    slot = env->scheduler().after(delay, [self = QPointer<TavikNotchController>(this), then = std::move(then)] {
        if (self)
            then(*self);
    });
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
    Q_EMIT presentationStateChanged();
}

void TavikNotchController::setContentRoute(NotchContentRoute route)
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

void TavikNotchController::setDragSession(NotchDragSession session)
{
    if (m_dragSession == session)
        return;
    m_dragSession = session;
    Q_EMIT dragSessionChanged();
}

void TavikNotchController::storePermissionState(PermissionKind kind, PermissionState state)
{
    // Consent taken back must never leave the camera on.
    if (kind == PermissionKind::camera && state != PermissionState::granted)
        stopCameraMirror();
    const auto found = m_permissionStates.constFind(kind);
    if (found != m_permissionStates.constEnd() && *found == state)
        return;
    m_permissionStates.insert(kind, state);
    Q_EMIT permissionStatesChanged();
}

void TavikNotchController::setMediaObservationMode(MediaObservationMode mode)
{
    if (!runningMediaService())
        return;
    m_mediaObservationMode = mode;
    Q_EMIT mediaObservationModeRequested(mode);
}

void TavikNotchController::setMediaTransientDismissing(bool dismissing)
{
    if (m_isMediaTransientDismissing == dismissing)
        return;
    m_isMediaTransientDismissing = dismissing;
    Q_EMIT isMediaTransientDismissingChanged();
}

void TavikNotchController::setTransientMediaSnapshot(std::optional<MediaSessionSnapshot> snapshot)
{
    if (m_transientMediaSnapshot == snapshot)
        return;
    m_transientMediaSnapshot = std::move(snapshot);
    Q_EMIT transientMediaSnapshotChanged();
}

void TavikNotchController::setSelectedDropTarget(NotchDropTarget target)
{
    if (m_selectedDropTarget == target)
        return;
    m_selectedDropTarget = target;
    Q_EMIT selectedDropTargetChanged();
}

QSizeF TavikNotchController::mediaTransientSize() const
{
    return m_currentPlacement ? sizeOf(m_currentPlacement->mediaTransientFrame) : fallbackMediaSize;
}

void TavikNotchController::stopCameraMirror()
{
    if (AppServices *env = environment()) {
        if (auto *camera = env->packageServices().find<CameraMirroring>())
            camera->stop();
    }
    Q_EMIT cameraMirrorStopRequested();
}

void TavikNotchController::startCameraMirror()
{
    if (AppServices *env = environment()) {
        if (auto *camera = env->packageServices().find<CameraMirroring>())
            camera->start();
    }
    Q_EMIT cameraMirrorStartRequested();
}

void TavikNotchController::refreshCalendar()
{
    if (AppServices *env = environment()) {
        if (auto *calendar = env->packageServices().find<CalendarEventsReading>())
            calendar->refresh();
    }
    Q_EMIT calendarRefreshRequested();
}

// --- Shared steps ---

void TavikNotchController::cancelHoverExit()
{
    m_hoverExitTask.cancel();
    m_hoverExitTask = {};
    setExpandedContentDismissing(false);
}

void TavikNotchController::settleHoverChrome()
{
    m_hoverChromeSettleTask.cancel();
    m_hoverChromeSettleTask = {};
    setHoverChromeSettled(true);
}

void TavikNotchController::cancelMediaTransientTasks()
{
    m_mediaTransientTask.cancel();
    m_mediaTransientTask = {};
    m_transientSupersedeTask.cancel();
    m_transientSupersedeTask = {};
    setTransientMediaSnapshot(std::nullopt);
}

void TavikNotchController::cancelRoutePermissionTask()
{
    if (m_routePermissionCancelled)
        *m_routePermissionCancelled = true;
}

void TavikNotchController::resetTransientWork()
{
    cancelHoverExit();
    cancelMediaTransientTasks();
    cancelRoutePermissionTask();
    m_routePermissionCancelled.reset();
    if (!m_permissionsBeingRequested.isEmpty()) {
        m_permissionsBeingRequested.clear();
        Q_EMIT permissionsBeingRequestedChanged();
    }
    stopCameraMirror();
    settleHoverChrome();
    m_visibleUpdatesTask.cancel();
    m_visibleUpdatesTask = {};
    setMediaObservationMode(MediaObservationMode::ambient);
    setDragSession(NotchDragSession::idle());
}

// --- Placement ---

void TavikNotchController::refreshPlacement()
{
    AppServices *env = environment();
    const std::optional<QString> preferred = env ? env->settings().notchDisplayID() : std::nullopt;
    const std::optional<VeskDisplayGeometry> display = ScreenGeometryProviding::preferredDisplay(m_screenGeometry->displays(), preferred);
    if (!display)
        return;
    NotchlessRestingStyle style = NotchlessRestingStyle::fakeNotch;
    if (m_notchlessRestingStyleOverride)
        style = (*m_notchlessRestingStyleOverride)();
    else if (env)
        style = env->settings().notchlessRestingStyle();
    const VeskPlacement placement = ScreenGeometryProviding::placement(*display, style == NotchlessRestingStyle::hideUntilHover);
    if (m_currentPlacement != placement) {
        m_currentPlacement = placement;
        Q_EMIT currentPlacementChanged();
    }
    refitHoverSizes();
    if (m_presentationState != VeskPresentationState::resting)
        return;
    if (placement.restingFrame.height() == 0) {
        setRestingSurfaceHiddenByPlacement(true);
        hideHostLater();
    } else if (m_restingSurfaceHiddenByPlacement) {
        setRestingSurfaceHiddenByPlacement(false);
        if (m_surfaceHost)
            m_surfaceHost->showResting();
    }
}

void TavikNotchController::refitHoverSizes()
{
    // Sizes stay while the open content animates away.
    if (m_isExpandedContentDismissing || !m_currentPlacement || !m_surfaceHost)
        return;
    const VeskPlacement &placement = *m_currentPlacement;
    const Rect &hover = hasActiveMedia() ? placement.mediaHoverFrame : placement.hoverPreviewFrame;
    m_surfaceHost->updateSizes(sizeOf(hover), sizeOf(placement.mediaTransientFrame), sizeOf(placement.pinnedExpandedFrame));
}

bool TavikNotchController::hasActiveMedia() const
{
    const MediaControlling *media = runningMediaService();
    if (!media || !media->snapshot())
        return false;
    const MediaPlaybackState state = media->snapshot()->playbackState;
    return state == MediaPlaybackState::playing || state == MediaPlaybackState::paused;
}

// --- Transitions ---

void TavikNotchController::showResting(bool animated)
{
    m_hoverExitTask.cancel();
    m_hoverExitTask = {};
    cancelMediaTransientTasks();
    setTransitionAnimation(animated ? NotchTransitionAnimation::rest : NotchTransitionAnimation::none);
    if (animated) {
        setExpandedContentDismissing(false);
        setPresentationState(VeskPresentationState::resting);
    } else {
        setPresentationState(VeskPresentationState::resting);
        setExpandedContentDismissing(false);
    }
    refreshPlacement();
    setMediaObservationMode(MediaObservationMode::ambient);
    if (m_currentPlacement && m_currentPlacement->restingFrame.height() == 0) {
        setRestingSurfaceHiddenByPlacement(true);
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
    cancelMediaTransientTasks();
    resetTransientWork();
    setTransitionAnimation(NotchTransitionAnimation::none);
    setPresentationState(VeskPresentationState::hidden);
    setRestingSurfaceHiddenByPlacement(false);
    setMediaObservationMode(MediaObservationMode::ambient);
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
    setMediaObservationMode(MediaObservationMode::ambient);
    if (m_presentationState == VeskPresentationState::hidden)
        showResting(false);
    else if (m_surfaceHost)
        m_surfaceHost->apply(m_presentationState);
}

void TavikNotchController::expand(NotchContentRoute route)
{
    cancelHoverExit();
    cancelMediaTransientTasks();
    refreshPlacement();
    const bool wasOpen = isExpanded(m_presentationState);
    selectRoute(route);
    setTransitionAnimation(NotchTransitionAnimation::none);
    setPresentationState(VeskPresentationState::pinnedExpanded);
    settleHoverChrome();
    setMediaObservationMode(MediaObservationMode::visible);
    if (NotchSurfaceHosting *host = ensureSurfaceHost()) {
        if (wasOpen)
            host->showPinnedExpanded();
        else
            host->expand();
    }
}

void TavikNotchController::collapse()
{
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
    resetTransientWork();
    if (isOnDemand())
        hide();
    else
        showResting(false);
}

void TavikNotchController::finishCollapse()
{
    m_hoverExitTask.cancel();
    m_hoverExitTask = {};
    if (m_contentRoute == NotchContentRoute::camera)
        stopCameraMirror();
    m_visibleUpdatesTask.cancel();
    m_visibleUpdatesTask = {};
    setMediaObservationMode(MediaObservationMode::ambient);
    // The route stays, so the next open shows the same page.
    if (isOnDemand())
        hide();
    else
        showResting(false);
}

void TavikNotchController::toggle()
{
    if (m_presentationState == VeskPresentationState::pinnedExpanded)
        collapse();
    else
        expand(m_contentRoute);
}

void TavikNotchController::surfaceDidExpand()
{
    if (!isExpanded(m_presentationState))
        return;
    setMediaObservationMode(m_presentationState == VeskPresentationState::mediaTransient ? MediaObservationMode::ambient
                                                                                          : MediaObservationMode::visible);
}

void TavikNotchController::surfaceDidCompact()
{
    if (m_presentationState != VeskPresentationState::resting)
        return;
    setExpandedContentDismissing(false);
    resetTransientWork();
}

void TavikNotchController::surfaceDidHide()
{
    if (m_presentationState == VeskPresentationState::hidden)
        resetTransientWork();
}

// --- Pages and consent ---

bool TavikNotchController::isRouteAvailable(NotchContentRoute route) const
{
    const std::optional<ModuleID> module = requiredModule(route);
    if (!module)
        return true;
    AppServices *env = environment();
    return env && env->modules().running().contains(*module);
}

void TavikNotchController::selectRoute(NotchContentRoute route)
{
    const NotchContentRoute chosen = isRouteAvailable(route) ? route : NotchContentRoute::home;
    cancelHoverExit();
    cancelRoutePermissionTask();
    m_routeSideEffectTask.cancel();
    const NotchContentRoute old = m_contentRoute;
    if (old == NotchContentRoute::camera && chosen != NotchContentRoute::camera)
        stopCameraMirror();
    if (chosen != old)
        forgetPermissionState(old);
    setTransitionAnimation(NotchTransitionAnimation::route);
    setContentRoute(chosen);
    scheduleRouteSideEffect(chosen);
}

void TavikNotchController::forgetPermissionState(NotchContentRoute route)
{
    std::optional<PermissionKind> kind;
    if (route == NotchContentRoute::calendar)
        kind = PermissionKind::calendar;
    else if (route == NotchContentRoute::camera)
        kind = PermissionKind::camera;
    if (kind && m_permissionStates.remove(*kind) > 0)
        Q_EMIT permissionStatesChanged();
}

void TavikNotchController::scheduleRouteSideEffect(NotchContentRoute route)
{
    startTimer(m_routeSideEffectTask, routeSideEffectDelay, [route](TavikNotchController &self) {
        if (self.m_contentRoute != route)
            return;
        switch (route) {
        case NotchContentRoute::home:
        case NotchContentRoute::media:
            if (MediaControlling *media = self.runningMediaService()) {
                media->refresh();
                Q_EMIT self.mediaRefreshRequested();
            }
            break;
        case NotchContentRoute::calendar:
            self.startRoutePermissionCheck(PermissionKind::calendar, route);
            break;
        case NotchContentRoute::camera:
            self.startRoutePermissionCheck(PermissionKind::camera, route);
            break;
        case NotchContentRoute::tray:
        case NotchContentRoute::clipboard:
            break;
        }
    });
}

void TavikNotchController::startRoutePermissionCheck(PermissionKind kind, NotchContentRoute route)
{
    AppServices *env = environment();
    if (!env)
        return;
    if (!m_permissionsBeingRequested.contains(kind)) {
        m_permissionsBeingRequested.insert(kind);
        Q_EMIT permissionsBeingRequestedChanged();
    }
    m_permissionActivationGraceUntil = Scheduler::TimePoint::max();
    cancelRoutePermissionTask();
    auto cancelled = std::make_shared<bool>(false);
    m_routePermissionCancelled = cancelled;
    const QPointer<TavikNotchController> weak(this);

    // What a granted page starts once the answer is in.
    const auto startGrantedPage = [](TavikNotchController &self, NotchContentRoute page) {
        if (page == NotchContentRoute::calendar)
            self.refreshCalendar();
        else if (page == NotchContentRoute::camera)
            self.startCameraMirror();
    };
    const auto afterAnswer = [weak, cancelled, kind, route, startGrantedPage](PermissionState state) {
        if (!weak)
            return;
        TavikNotchController &self = *weak;
        if (!*cancelled) {
            self.storePermissionState(kind, state);
            if (state == PermissionState::granted && kind == PermissionKind::calendar)
                self.refreshCalendar();
            if (self.m_contentRoute == route && state == PermissionState::granted)
                startGrantedPage(self, route);
        }
        self.finishPermissionCheck(kind);
    };

    env->scheduler().post([weak, cancelled, kind, route, startGrantedPage, afterAnswer] {
        if (!weak)
            return;
        TavikNotchController &self = *weak;
        AppServices *env = self.environment();
        if (!env)
            return;
        PermissionService &permissions = env->permissions();
        const PermissionState state = permissions.state(kind);
        if (*cancelled) {
            self.finishPermissionCheck(kind);
            return;
        }
        self.storePermissionState(kind, state);
        if (self.m_contentRoute != route) {
            self.finishPermissionCheck(kind);
            return;
        }
        if (state == PermissionState::notRequested) {
            const PermissionState again = permissions.state(kind);
            if (again != PermissionState::notRequested) {
                afterAnswer(again);
                return;
            }
            // Our own consent prompt comes with our window in front.
            env->windowRegistry().activateApplication();
            permissions.requestSystemAccess(kind, [afterAnswer](SystemAccessOutcome outcome) { afterAnswer(outcome.state); });
            return;
        }
        if (state == PermissionState::granted)
            startGrantedPage(self, route);
        self.finishPermissionCheck(kind);
    });
}

void TavikNotchController::finishPermissionCheck(PermissionKind kind)
{
    if (m_permissionsBeingRequested.remove(kind))
        Q_EMIT permissionsBeingRequestedChanged();
    if (AppServices *env = environment())
        m_permissionActivationGraceUntil = env->scheduler().now() + permissionGrace;
}

void TavikNotchController::refreshPermissionState(PermissionKind kind)
{
    AppServices *env = environment();
    if (!env)
        return;
    const PermissionState state = env->permissions().state(kind);
    storePermissionState(kind, state);
    if (state == PermissionState::granted && kind == PermissionKind::calendar)
        refreshCalendar();
}

void TavikNotchController::handlePermissionRefresh(PermissionKind kind)
{
    AppServices *env = environment();
    if (!env)
        return;
    // Read on a later turn, after whatever changed the permission has finished.
    env->scheduler().post([self = QPointer<TavikNotchController>(this), kind] {
        if (!self)
            return;
        self->refreshPermissionState(kind);
        const bool onItsPage = (self->m_contentRoute == NotchContentRoute::calendar && kind == PermissionKind::calendar)
            || (self->m_contentRoute == NotchContentRoute::camera && kind == PermissionKind::camera);
        if (!onItsPage || self->m_permissionStates.value(kind, PermissionState::notRequested) != PermissionState::granted)
            return;
        if (kind == PermissionKind::camera)
            self->startCameraMirror();
        else
            self->refreshCalendar();
    });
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
    m_pointerIsInside = true;
    const VeskPresentationState was = m_presentationState;
    if (was != VeskPresentationState::resting && was != VeskPresentationState::mediaTransient)
        return;
    setExpandedContentDismissing(false);
    setMediaTransientDismissing(false);
    setTransitionAnimation(NotchTransitionAnimation::none);
    setPresentationState(VeskPresentationState::hoverPreview);
    if (was == VeskPresentationState::mediaTransient)
        scheduleTransientSupersede();
    else
        cancelMediaTransientTasks();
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
        if (self.m_pointerIsInside)
            self.setMediaObservationMode(MediaObservationMode::visible);
    });
}

void TavikNotchController::pointerExited()
{
    if (!m_pointerIsInside)
        return;
    m_pointerIsInside = false;
    const VeskPresentationState was = m_presentationState;
    if (was != VeskPresentationState::hoverPreview && was != VeskPresentationState::pinnedExpanded)
        return;
    // A drag over the notch, or a permission prompt it asked for, keeps it open.
    if (m_dragSession.kind() != NotchDragSession::Case::idle || !m_permissionsBeingRequested.isEmpty())
        return;
    cancelHoverExit();
    m_visibleUpdatesTask.cancel();
    m_visibleUpdatesTask = {};
    setMediaObservationMode(MediaObservationMode::ambient);
    if (NotchSurfaceHosting *host = ensureSurfaceHost())
        host->compact();
    setTransitionAnimation(NotchTransitionAnimation::dismiss);
    setExpandedContentDismissing(true);
    // The state keeps its value meanwhile; the content fades through the dismissing flag.
    startTimer(m_hoverExitTask, seconds(m_hoverExitDelay), [was](TavikNotchController &self) {
        self.m_hoverExitTask = {};
        if (self.m_presentationState == was && self.m_dragSession.kind() == NotchDragSession::Case::idle && !self.m_pointerIsInside)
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
    const bool media = hasActiveMedia();
    QSizeF content;
    qreal glyphTop = glyphTopInPreview;
    if (state == VeskPresentationState::mediaTransient) {
        content = mediaTransientSize();
        glyphTop = glyphTopInPopUp;
    } else if (m_currentPlacement) {
        content = sizeOf(media ? m_currentPlacement->mediaHoverFrame : m_currentPlacement->hoverPreviewFrame);
    } else {
        content = media ? fallbackMediaSize : fallbackHoverSize;
    }
    const std::optional<QPointF> local = notchLocalPoint(contentSize, point, content);
    const QRectF glyph = QRectF(content.width() - glyphRightInset - glyphSize, glyphTop, glyphSize, glyphSize)
                             .adjusted(-glyphHitMargin, -glyphHitMargin, glyphHitMargin, glyphHitMargin);
    const bool onGlyph = local && glyph.contains(*local);

    if (state == VeskPresentationState::mediaTransient) {
        if (!media)
            activateFromClick();
        else if (onGlyph)
            togglePlayback();
        return;
    }
    if (state == VeskPresentationState::hoverPreview && media && onGlyph) {
        togglePlayback();
        return;
    }
    activateFromClick();
}

void TavikNotchController::activateFromClick()
{
    cancelHoverExit();
    m_pointerIsInside = true;
    switch (m_presentationState) {
    case VeskPresentationState::hidden:
    case VeskPresentationState::resting:
        expand(m_contentRoute);
        break;
    case VeskPresentationState::hoverPreview:
    case VeskPresentationState::mediaTransient:
        cancelMediaTransientTasks();
        setTransitionAnimation(NotchTransitionAnimation::pin);
        setExpandedContentDismissing(false);
        setPresentationState(VeskPresentationState::pinnedExpanded);
        m_visibleUpdatesTask.cancel();
        m_visibleUpdatesTask = {};
        settleHoverChrome();
        setMediaObservationMode(MediaObservationMode::visible);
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
    if (application.processIdentifier == qint32(QCoreApplication::applicationPid()))
        return;
    if (m_presentationState != VeskPresentationState::pinnedExpanded)
        return;
    // A permission prompt is the application being activated.
    if (!m_permissionsBeingRequested.isEmpty())
        return;
    AppServices *env = environment();
    if (env && env->scheduler().now() < m_permissionActivationGraceUntil)
        return;
    collapse();
}

void TavikNotchController::togglePlayback()
{
    MediaControlling *media = runningMediaService();
    if (!media)
        return;
    media->perform(MediaCommand::playPause);
    Q_EMIT playbackToggleRequested();
}

// --- The media pop-up ---

void TavikNotchController::handlePlayingItemChanged(const MediaChangeEvent &event)
{
    if (event.snapshot.playbackState != MediaPlaybackState::playing || m_dragSession.kind() != NotchDragSession::Case::idle)
        return;
    if (m_presentationState == VeskPresentationState::mediaTransient) {
        setTransitionAnimation(NotchTransitionAnimation::trackSwap);
        setTransientMediaSnapshot(event.snapshot);
    } else {
        // No pop-up over the hover preview, the open page or a hidden notch.
        if (m_presentationState != VeskPresentationState::resting)
            return;
        cancelMediaTransientTasks();
        setMediaTransientDismissing(false);
        setTransitionAnimation(NotchTransitionAnimation::transientIn);
        setTransientMediaSnapshot(event.snapshot);
        setPresentationState(VeskPresentationState::mediaTransient);
        refitHoverSizes();
        if (NotchSurfaceHosting *host = ensureSurfaceHost())
            host->showMediaTransient(mediaTransientSize());
    }
    scheduleMediaTransientEnd();
}

void TavikNotchController::handleSnapshotUpdated(const std::optional<MediaSessionSnapshot> &snapshot)
{
    if (m_presentationState == VeskPresentationState::mediaTransient) {
        if (!snapshot || snapshot->playbackState != MediaPlaybackState::playing) {
            endMediaTransient(true);
            return;
        }
        // The same track with new progress leaves the pop-up as it is; its timer is not restarted.
        if (m_transientMediaSnapshot && snapshot->identity() != m_transientMediaSnapshot->identity()) {
            setTransitionAnimation(NotchTransitionAnimation::trackSwap);
            setTransientMediaSnapshot(*snapshot);
        } else if (m_transientMediaSnapshot && snapshot->artwork && snapshot->artwork != m_transientMediaSnapshot->artwork) {
            // A new track's cover is read after the track itself: the pop-up takes it when it comes.
            MediaSessionSnapshot withCover = *m_transientMediaSnapshot;
            withCover.artwork = snapshot->artwork;
            withCover.artworkSource = snapshot->artworkSource;
            setTransientMediaSnapshot(std::move(withCover));
        }
        return;
    }
    if (m_presentationState == VeskPresentationState::hoverPreview)
        refitHoverSizes();
}

void TavikNotchController::scheduleMediaTransientEnd()
{
    startTimer(m_mediaTransientTask, mediaTransientDuration, [](TavikNotchController &self) {
        self.m_mediaTransientTask = {};
        if (self.m_presentationState == VeskPresentationState::mediaTransient)
            self.endMediaTransient(true);
    });
}

void TavikNotchController::scheduleTransientSupersede()
{
    startTimer(m_transientSupersedeTask, transientSupersedeDelay, [](TavikNotchController &self) {
        self.m_transientSupersedeTask = {};
        if (self.m_presentationState == VeskPresentationState::hoverPreview)
            self.setTransientMediaSnapshot(std::nullopt);
    });
}

void TavikNotchController::endMediaTransient(bool animated)
{
    m_mediaTransientTask.cancel();
    m_mediaTransientTask = {};
    if (m_presentationState != VeskPresentationState::mediaTransient) {
        cancelMediaTransientTasks();
        showResting(animated);
        return;
    }
    if (!animated) {
        setMediaTransientDismissing(false);
        cancelMediaTransientTasks();
        showResting(false);
        return;
    }
    setTransitionAnimation(NotchTransitionAnimation::transientOut);
    setMediaTransientDismissing(true);
    // Pointer entry does not call this off: the fade that began still ends at rest.
    startTimer(m_mediaTransientTask, mediaTransientDismissal, [](TavikNotchController &self) {
        self.m_mediaTransientTask = {};
        self.setMediaTransientDismissing(false);
        self.cancelMediaTransientTasks();
        self.showResting(true);
    });
}

// --- File drags ---

void TavikNotchController::setDragTargeted(bool entered)
{
    if (entered) {
        if (m_dragSession.kind() != NotchDragSession::Case::idle)
            return;
        cancelHoverExit();
        cancelMediaTransientTasks();
        m_routeBeforeDrag = m_contentRoute;
        m_presentationBeforeDrag = m_presentationState;
        m_acceptedCurrentDrop = false;
        setSelectedDropTarget(NotchDropTarget::tray);
        setDragSession(NotchDragSession::choosing(rawValue(m_contentRoute)));
        // Straight to the tray: no module check and none of a page's own work.
        setTransitionAnimation(NotchTransitionAnimation::route);
        setContentRoute(NotchContentRoute::tray);
        const bool wasOpen = isExpanded(m_presentationState);
        setTransitionAnimation(NotchTransitionAnimation::none);
        setPresentationState(VeskPresentationState::pinnedExpanded);
        if (NotchSurfaceHosting *host = ensureSurfaceHost()) {
            if (wasOpen)
                host->showPinnedExpanded();
            else
                host->expand();
            host->apply(VeskPresentationState::pinnedExpanded);
        }
        setMediaObservationMode(MediaObservationMode::visible);
        return;
    }
    if (m_dragSession.kind() == NotchDragSession::Case::idle || m_acceptedCurrentDrop)
        return;
    setDragSession(NotchDragSession::idle());
    setTransitionAnimation(NotchTransitionAnimation::route);
    setContentRoute(m_routeBeforeDrag);
    restorePresentationBeforeDrag();
}

void TavikNotchController::restorePresentationBeforeDrag()
{
    setTransitionAnimation(NotchTransitionAnimation::none);
    setPresentationState(m_presentationBeforeDrag);
    switch (m_presentationBeforeDrag) {
    case VeskPresentationState::resting:
        if (NotchSurfaceHosting *host = ensureSurfaceHost())
            host->showResting();
        break;
    case VeskPresentationState::hoverPreview:
        if (NotchSurfaceHosting *host = ensureSurfaceHost())
            host->showHoverPreview();
        break;
    case VeskPresentationState::mediaTransient:
        if (NotchSurfaceHosting *host = ensureSurfaceHost())
            host->showMediaTransient(mediaTransientSize());
        break;
    case VeskPresentationState::pinnedExpanded:
        if (NotchSurfaceHosting *host = ensureSurfaceHost())
            host->showPinnedExpanded();
        break;
    case VeskPresentationState::hidden:
        if (m_surfaceHost)
            m_surfaceHost->hide();
        break;
    }
}

bool TavikNotchController::performDrop(const QList<QUrl> &urls)
{
    const QList<QUrl> files = localFiles(urls);
    if (files.isEmpty())
        return false;
    AppServices *env = environment();
    ShelfManaging *shelf = env && env->modules().running().contains(ModuleID("shelf")) ? env->packageServices().find<ShelfManaging>() : nullptr;
    // The drag-leave that follows a refused drop puts back the earlier page.
    if (!shelf)
        return false;
    m_acceptedCurrentDrop = true;
    if (m_selectedDropTarget == NotchDropTarget::airDrop) {
        setDragSession(NotchDragSession::sharing());
        shelf->sendViaAirDrop(files, [self = QPointer<TavikNotchController>(this)] {
            if (self)
                self->airDropSharingDidFinish();
        });
        return true;
    }
    shelf->add(files);
    setDragSession(NotchDragSession::idle());
    setTransitionAnimation(NotchTransitionAnimation::route);
    setContentRoute(NotchContentRoute::tray);
    setTransitionAnimation(NotchTransitionAnimation::none);
    setPresentationState(VeskPresentationState::pinnedExpanded);
    if (NotchSurfaceHosting *host = ensureSurfaceHost())
        host->apply(VeskPresentationState::pinnedExpanded);
    setMediaObservationMode(MediaObservationMode::visible);
    return true;
}

void TavikNotchController::airDropSharingDidFinish()
{
    setDragSession(NotchDragSession::idle());
    collapse();
}

#include "moc_TavikNotchController.cpp"
