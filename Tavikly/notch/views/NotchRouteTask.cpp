// SPDX-License-Identifier: GPL-3.0-or-later
#include "NotchRouteTask.h"

#include "NotchViewServices.h"

// Signals work bound to one notch route: started when a run begins, arrived when the notch is
// still on m_route after settleDelay. Changes to the services, route or active flag go through
// restart, which ends the old run before it considers a new one.
NotchRouteTask::NotchRouteTask(QObject *parent)
    : QObject(parent)
{
}

NotchRouteTask::~NotchRouteTask()
{
    m_wait.cancel();
}

void NotchRouteTask::setServices(NotchViewServices *services)
{
    if (m_services == services)
        return;
    if (TavikNotchController *controller = m_services ? m_services->controller() : nullptr)
        disconnect(controller, nullptr, this, nullptr);
    m_services = services;
    if (TavikNotchController *controller = services ? services->controller() : nullptr)
        connect(controller, &TavikNotchController::contentRouteChanged, this, &NotchRouteTask::handleRouteChange);
    Q_EMIT servicesChanged();
    restart();
}

void NotchRouteTask::setRoute(const QString &route)
{
    if (m_route == route)
        return;
    m_route = route;
    Q_EMIT routeChanged();
    restart();
}

void NotchRouteTask::setActive(bool active)
{
    if (m_active == active)
        return;
    m_active = active;
    Q_EMIT activeChanged();
    restart();
}

void NotchRouteTask::restart()
{
    finish();
    if (m_active && m_services && !m_route.isEmpty())
        start();
}

void NotchRouteTask::handleRouteChange()
{
    // m_key is the route seen when the run began, so a signal that leaves the route as it was does
    // not restart it.
    if (m_running && m_services && m_services->contentRoute() != m_key)
        restart();
}

void NotchRouteTask::start()
{
    m_running = true;
    m_key = m_services->contentRoute();
    Q_EMIT started();
    // Slots of started run inside the emit and may clear the services, hence the second check.
    if (m_key != m_route || !m_services)
        return;
    m_wait = m_services->scheduler().after(settleDelay, [self = QPointer<NotchRouteTask>(this)] {
        if (self && self->m_services && self->m_services->contentRoute() == self->m_route)
            Q_EMIT self->arrived();
    });
}

void NotchRouteTask::finish()
{
    m_running = false;
    if (!m_wait.isPending())
        return;
    // An ended wait still checks the page, as the finished one does.
    m_wait.cancel();
    // Deactivating mid-wait while still on the route emits arrived at once; if the notch has moved
    // elsewhere, nothing is sent.
    if (m_services && m_services->contentRoute() == m_route)
        Q_EMIT arrived();
}

#include "moc_NotchRouteTask.cpp"
