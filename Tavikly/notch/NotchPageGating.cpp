// SPDX-License-Identifier: GPL-3.0-or-later
#include "NotchPageGating.h"

#include "AppServices.h"
#include "CalendarEventsReading.h"
#include "CameraMirroring.h"
#include "ModuleRegistry.h"
#include "NotchPages.h"
#include "NotchTimer.h"
#include "PackageServices.h"
#include "PermissionService.h"
#include "TavikNotchController.h"

#include "appwindows/WindowRegistry.h"

#include <QPointer>

#include <optional>

namespace
{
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
} // namespace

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
    if (m_routePermissionCancelled)
        *m_routePermissionCancelled = true;
}

QString NotchPageGating::currentPageId() const
{
    return rawValue(m_notch.contentRoute());
}

bool NotchPageGating::isOpen() const
{
    return m_notch.presentationState() == VeskPresentationState::pinnedExpanded;
}

std::optional<PermissionState> NotchPageGating::recordedPermission(PermissionKind kind) const
{
    const auto recorded = m_permissionStates.constFind(kind);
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

std::optional<PermissionKind> NotchPageGating::gatingPermission(NotchContentRoute route) const
{
    AppServices *env = m_notch.environment();
    const NotchPages *pages = env ? env->packageServices().find<NotchPages>() : nullptr;
    const NotchPage *page = pages ? pages->find(rawValue(route)) : nullptr;
    return page ? page->permission : std::nullopt;
}

bool NotchPageGating::showsCompactContent(NotchContentRoute route) const
{
    AppServices *env = m_notch.environment();
    const NotchPages *pages = env ? env->packageServices().find<NotchPages>() : nullptr;
    const NotchPage *page = pages ? pages->compactPage() : nullptr;
    return page && page->id == rawValue(route);
}

bool NotchPageGating::isRouteAvailable(NotchContentRoute route) const
{
    const std::optional<ModuleID> module = requiredModule(route);
    if (!module)
        return true;
    AppServices *env = m_notch.environment();
    return env && env->modules().running().contains(*module);
}

void NotchPageGating::storePermissionState(PermissionKind kind, PermissionState state)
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

void NotchPageGating::stopCameraMirror()
{
    if (AppServices *env = m_notch.environment()) {
        if (auto *camera = env->packageServices().find<CameraMirroring>())
            camera->stop();
    }
    Q_EMIT cameraMirrorStopRequested();
}

void NotchPageGating::startCameraMirror()
{
    if (AppServices *env = m_notch.environment()) {
        if (auto *camera = env->packageServices().find<CameraMirroring>())
            camera->start();
    }
    Q_EMIT cameraMirrorStartRequested();
}

void NotchPageGating::refreshCalendar()
{
    if (AppServices *env = m_notch.environment()) {
        if (auto *calendar = env->packageServices().find<CalendarEventsReading>())
            calendar->refresh();
    }
    Q_EMIT calendarRefreshRequested();
}

void NotchPageGating::startGrantedPage(NotchContentRoute page)
{
    if (page == NotchContentRoute::calendar)
        refreshCalendar();
    else if (page == NotchContentRoute::camera)
        startCameraMirror();
}

void NotchPageGating::cancelRoutePermissionTask()
{
    if (m_routePermissionCancelled)
        *m_routePermissionCancelled = true;
}

void NotchPageGating::reset()
{
    cancelRoutePermissionTask();
    m_routePermissionCancelled.reset();
    if (!m_permissionsBeingRequested.isEmpty()) {
        m_permissionsBeingRequested.clear();
        Q_EMIT permissionsBeingRequestedChanged();
    }
    stopCameraMirror();
}

void NotchPageGating::routeChanging(NotchContentRoute old, NotchContentRoute chosen)
{
    cancelRoutePermissionTask();
    m_routeSideEffectTask.cancel();
    if (old == NotchContentRoute::camera && chosen != NotchContentRoute::camera)
        stopCameraMirror();
    if (chosen != old)
        forgetPermissionState(old);
}

void NotchPageGating::forgetPermissionState(NotchContentRoute route)
{
    const std::optional<PermissionKind> kind = gatingPermission(route);
    if (kind && m_permissionStates.remove(*kind) > 0)
        Q_EMIT permissionStatesChanged();
}

void NotchPageGating::scheduleRouteSideEffect(NotchContentRoute route)
{
    AppServices *env = m_notch.environment();
    startNotchTimer(env ? &env->scheduler() : nullptr, m_routeSideEffectTask, routeSideEffectDelay, *this,
                    [route](NotchPageGating &self) {
                        if (self.m_notch.contentRoute() != route)
                            return;
                        if (const std::optional<PermissionKind> kind = self.gatingPermission(route)) {
                            self.startRoutePermissionCheck(*kind, route);
                        } else if (route == NotchContentRoute::home || self.showsCompactContent(route)) {
                            if (NotchCompactSource *source = self.m_notch.availableCompactSource()) {
                                source->refresh();
                                Q_EMIT self.compactRefreshRequested();
                            }
                        }
                    });
}

void NotchPageGating::startRoutePermissionCheck(PermissionKind kind, NotchContentRoute route)
{
    AppServices *env = m_notch.environment();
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
    const QPointer<NotchPageGating> weak(this);

    const auto afterAnswer = [weak, cancelled, kind, route](PermissionState state) {
        if (!weak)
            return;
        NotchPageGating &self = *weak;
        if (!*cancelled) {
            self.storePermissionState(kind, state);
            if (state == PermissionState::granted && kind == PermissionKind::calendar)
                self.refreshCalendar();
            if (self.m_notch.contentRoute() == route && state == PermissionState::granted)
                self.startGrantedPage(route);
        }
        self.finishPermissionCheck(kind);
    };

    env->scheduler().post([weak, cancelled, kind, route, afterAnswer] {
        if (!weak)
            return;
        NotchPageGating &self = *weak;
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
        if (self.m_notch.contentRoute() != route) {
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
            self.startGrantedPage(route);
        self.finishPermissionCheck(kind);
    });
}

void NotchPageGating::finishPermissionCheck(PermissionKind kind)
{
    if (m_permissionsBeingRequested.remove(kind))
        Q_EMIT permissionsBeingRequestedChanged();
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
    if (state == PermissionState::granted && kind == PermissionKind::calendar)
        refreshCalendar();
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
        const bool onItsPage = self->gatingPermission(self->m_notch.contentRoute()) == kind;
        if (!onItsPage || self->m_permissionStates.value(kind, PermissionState::notRequested) != PermissionState::granted)
            return;
        if (kind == PermissionKind::camera)
            self->startCameraMirror();
        else
            self->refreshCalendar();
    });
}

#include "moc_NotchPageGating.cpp"
