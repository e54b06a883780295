// SPDX-License-Identifier: GPL-3.0-or-later
#include "NotchPageGating.h"

#include "AppServices.h"
#include "ModuleRegistry.h"
#include "NotchPages.h"
#include "NotchTimer.h"
#include "PackageServices.h"
#include "PermissionService.h"
#include "TavikNotchController.h"

#include "appwindows/WindowRegistry.h"

#include <QPointer>

#include <optional>

// Starts a page's work once the notch has stayed on its route, and runs the permission flow for
// pages that need consent. A route change cancels the running flow, announces that the old page is
// left and forgets its reading; scheduleRouteSideEffect then waits, checks the route again and
// starts either a permission check or a compact source refresh. Readings from the arrival flow and
// from later refreshes pass through storePermissionState, which announces them before recording
// them. The flow's posted steps hold a weak pointer to this object and share one cancel flag with
// it, so they can outlive both the route and the object.
NotchPageGating::NotchPageGating(TavikNotchController &notch)
    : NotchPageHost(&notch)
    , m_notch(notch)
{
    connect(&notch, &TavikNotchController::contentRouteChanged, this, &NotchPageHost::currentPageChanged);
    connect(&notch, &TavikNotchController::presentationStateChanged, this, &NotchPageHost::presentationChanged);
}

NotchPageGating::~NotchPageGating()
{
    m_routeSideEffectTask.cancel();
    // Queued callbacks co-own the flag, so it stays valid for them after this object is gone.
    if (m_routePermissionCancelled)
        *m_routePermissionCancelled = true;
}

QString NotchPageGating::currentPageId() const
{
    return m_notch.contentRoute();
}

bool NotchPageGating::isOpen() const
{
    return m_notch.presentationState() == VeskPresentationState::pinnedExpanded;
}

std::optional<PermissionState> NotchPageGating::recordedPermission(PermissionKind kind) const
{
    const auto recorded = m_permissionStates.constFind(kind);
    // No entry means the kind was not read since its page was last left, which differs from a
    // recorded notRequested.
    return recorded == m_permissionStates.constEnd() ? std::nullopt : std::optional(*recorded);
}

bool NotchPageGating::isPermissionBeingRequested(PermissionKind kind) const
{
    return m_permissionsBeingRequested.contains(kind);
}

AppServices *NotchPageGating::environment() const
{
    return m_notch.environment();
}

const NotchPage *NotchPageGating::registeredPage(const QString &route) const
{
    AppServices *env = m_notch.environment();
    const NotchPages *pages = env ? env->packageServices().find<NotchPages>() : nullptr;
    return pages ? pages->find(route) : nullptr;
}

std::optional<PermissionKind> NotchPageGating::gatingPermission(const QString &route) const
{
    const NotchPage *page = registeredPage(route);
    return page ? page->permission : std::nullopt;
}

bool NotchPageGating::showsCompactContent(const QString &route) const
{
    AppServices *env = m_notch.environment();
    const NotchPages *pages = env ? env->packageServices().find<NotchPages>() : nullptr;
    const NotchPage *page = pages ? pages->compactPage() : nullptr;
    return page && page->id == route;
}

bool NotchPageGating::isRouteAvailable(const QString &route) const
{
    if (route == homePageId())
        return true;
    const NotchPage *page = registeredPage(route);
    AppServices *env = m_notch.environment();
    // A page without a registration, a missing environment and a stopped module all make the route
    // unavailable.
    return page && env && env->modules().running().contains(page->module);
}

void NotchPageGating::storePermissionState(PermissionKind kind, PermissionState state)
{
    // Told first, so consent taken back stops a page's work before anything else sees it.
    Q_EMIT permissionRecorded(kind, state);
    // Looked up after the signal, since a directly connected slot may change the hash. Recording
    // granted twice emits permissionRecorded twice but permissionStatesChanged once.
    const auto found = m_permissionStates.constFind(kind);
    if (found != m_permissionStates.constEnd() && *found == state)
        return;
    m_permissionStates.insert(kind, state);
    Q_EMIT permissionStatesChanged();
}

void NotchPageGating::cancelRoutePermissionTask()
{
    // Setting the flag interrupts nothing: the flow sees it at its next check, and its kind stays
    // marked as requested until finishPermissionCheck runs.
    if (m_routePermissionCancelled)
        *m_routePermissionCancelled = true;
}

void NotchPageGating::reset()
{
    cancelRoutePermissionTask();
    // Only this object's share is dropped; the old flow keeps its own and still reads true.
    m_routePermissionCancelled.reset();
    // Cleared here instead of waiting for an open prompt. When its answer comes,
    // finishPermissionCheck finds nothing to remove and emits no second change.
    if (!m_permissionsBeingRequested.isEmpty()) {
        m_permissionsBeingRequested.clear();
        Q_EMIT permissionsBeingRequestedChanged();
    }
    Q_EMIT pagesReset();
}

void NotchPageGating::routeChanging(const QString &old, const QString &chosen)
{
    cancelRoutePermissionTask();
    // Pending work is cancelled even when the same route is chosen again; only leaving and
    // forgetting need a real change.
    m_routeSideEffectTask.cancel();
    if (chosen == old)
        return;
    // Emitted before the reading is forgotten, so slots run by this signal can still look up the
    // old page's permission.
    Q_EMIT pageLeft(old);
    forgetPermissionState(old);
}

void NotchPageGating::pageClosing(const QString &route)
{
    Q_EMIT pageLeft(route);
}

void NotchPageGating::forgetPermissionState(const QString &route)
{
    const std::optional<PermissionKind> kind = gatingPermission(route);
    // Pages without a permission, and kinds with no reading, change nothing and so emit nothing.
    if (kind && m_permissionStates.remove(*kind) > 0)
        Q_EMIT permissionStatesChanged();
}

void NotchPageGating::scheduleRouteSideEffect(const QString &route)
{
    AppServices *env = m_notch.environment();
    // A new call replaces the timer of the last one: with routes scheduled at 0 ms and 100 ms,
    // only the second fires, at 380 ms.
    startNotchTimer(env ? &env->scheduler() : nullptr, m_routeSideEffectTask, routeSideEffectDelay, *this,
                    [route](NotchPageGating &self) {
                        if (self.m_notch.contentRoute() != route)
                            return;
                        // The permission comes first: a gated page that is also the compact page
                        // gets only the check here, not the source refresh.
                        if (const std::optional<PermissionKind> kind = self.gatingPermission(route)) {
                            self.startRoutePermissionCheck(*kind, route);
                        } else if (route == homePageId() || self.showsCompactContent(route)) {
                            if (NotchCompactSource *source = self.m_notch.availableCompactSource()) {
                                source->refresh();
                                Q_EMIT self.compactRefreshRequested();
                            }
                        }
                    });
}

void NotchPageGating::startRoutePermissionCheck(PermissionKind kind, const QString &route)
{
    AppServices *env = m_notch.environment();
    if (!env)
        return;
    // Marked before the first step is posted, so the request already shows while that step is
    // queued.
    if (!m_permissionsBeingRequested.contains(kind)) {
        m_permissionsBeingRequested.insert(kind);
        Q_EMIT permissionsBeingRequestedChanged();
    }
    // The grace has no end while the flow runs; finishPermissionCheck replaces this with a real
    // time limit.
    m_permissionActivationGraceUntil = Scheduler::TimePoint::max();
    // Must come before the new flag is stored, or it would cancel the flow being started. Each
    // flow has its own flag, so stopping an older one leaves this one running.
    cancelRoutePermissionTask();
    auto cancelled = std::make_shared<bool>(false);
    m_routePermissionCancelled = cancelled;
    const QPointer<NotchPageGating> weak(this);

    const auto afterAnswer = [weak, cancelled, kind, route](PermissionState state) {
        if (!weak)
            return;
        NotchPageGating &self = *weak;
        // A cancelled flow drops the answer but still goes on to finishPermissionCheck, which
        // clears the mark and ends the unlimited grace.
        if (!*cancelled) {
            self.storePermissionState(kind, state);
            if (state == PermissionState::granted)
                Q_EMIT self.permissionGranted(kind);
            // permissionGranted concerns the kind and goes out wherever the notch is now;
            // pageGranted needs the asking page to be current still.
            if (self.m_notch.contentRoute() == route && state == PermissionState::granted)
                Q_EMIT self.pageGranted(route);
        }
        self.finishPermissionCheck(kind);
    };

    env->scheduler().post([weak, cancelled, kind, route, afterAnswer] {
        if (!weak)
            return;
        NotchPageGating &self = *weak;
        // Fetched again instead of captured, because the environment may have changed before this
        // step runs.
        AppServices *env = self.m_notch.environment();
        if (!env)
            return;
        PermissionService &permissions = env->permissions();
        const PermissionState state = permissions.state(kind);
        if (*cancelled) {
            self.finishPermissionCheck(kind);
            return;
        }
        self.storePermissionState(kind, state);
        // The reading is kept even when the notch has moved on, but no prompt opens for a page no
        // longer shown.
        if (self.m_notch.contentRoute() != route) {
            self.finishPermissionCheck(kind);
            return;
        }
        if (state == PermissionState::notRequested) {
            // Slots run by the store above may have changed the permission. If it is settled by
            // now, the new state is handled like an answer and no prompt is opened.
            const PermissionState again = permissions.state(kind);
            if (again != PermissionState::notRequested) {
                afterAnswer(again);
                return;
            }
            // Our own consent prompt comes with our window in front.
            env->windowRegistry().activateApplication();
            // The callback carries its own copy of afterAnswer, with the weak pointer and the
            // flag, so the answer may come after a route change or after this object is gone.
            permissions.requestSystemAccess(kind, [afterAnswer](SystemAccessOutcome outcome) { afterAnswer(outcome.state); });
            return;
        }
        // A permission already held starts the page without permissionGranted, which this flow
        // emits only from afterAnswer.
        if (state == PermissionState::granted)
            Q_EMIT self.pageGranted(route);
        self.finishPermissionCheck(kind);
    });
}

void NotchPageGating::finishPermissionCheck(PermissionKind kind)
{
    if (m_permissionsBeingRequested.remove(kind))
        Q_EMIT permissionsBeingRequestedChanged();
    // Counted from the end of the check, cancelled or not: finishing at 5.0 s keeps the grace
    // until 6.0 s.
    if (AppServices *env = m_notch.environment())
        m_permissionActivationGraceUntil = env->scheduler().now() + permissionGrace;
}

void NotchPageGating::refreshPermissionState(PermissionKind kind)
{
    AppServices *env = m_notch.environment();
    if (!env)
        return;
    const PermissionState state = env->permissions().state(kind);
    storePermissionState(kind, state);
    // Emitted on every granted reading, even when the stored state did not change.
    if (state == PermissionState::granted)
        Q_EMIT permissionGranted(kind);
}

void NotchPageGating::handlePermissionRefresh(PermissionKind kind)
{
    AppServices *env = m_notch.environment();
    if (!env)
        return;
    // Read on a later turn, after whatever changed the permission has finished.
    env->scheduler().post([self = QPointer<NotchPageGating>(this), kind] {
        if (!self)
            return;
        self->refreshPermissionState(kind);
        const QString page = self->m_notch.contentRoute();
        // A page without a permission yields an empty optional, which never equals a kind, so it
        // stops here. A missing reading counts as notRequested and stops too.
        if (self->gatingPermission(page) != kind
            || self->m_permissionStates.value(kind, PermissionState::notRequested) != PermissionState::granted)
            return;
        Q_EMIT self->pageGranted(page);
    });
}

#include "moc_NotchPageGating.cpp"
