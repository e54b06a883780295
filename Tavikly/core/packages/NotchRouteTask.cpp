// SPDX-License-Identifier: GPL-3.0-or-later
#include "NotchRouteTask.h"

#include "AppServices.h"
#include "NotchPageHost.h"

// Tells a page when its route has been reached and has settled, from three inputs: the host, the
// route and the active flag. Each setter ignores an unchanged value, otherwise signals the change
// and goes through restart(), which ends the current run before it may begin another. The host's
// page changes come in through handleRouteChange() and take the same path.
NotchRouteTask::NotchRouteTask(QObject *parent)
    : QObject(parent)
{
}

NotchRouteTask::~NotchRouteTask()
{
    m_wait.cancel();
}

void NotchRouteTask::setHost(NotchPageHost *host)
{
    if (m_host == host)
        return;
    if (m_host)
        disconnect(m_host, nullptr, this, nullptr);
    m_host = host;
    if (host)
        connect(host, &NotchPageHost::currentPageChanged, this, &NotchRouteTask::handleRouteChange);
    Q_EMIT hostChanged();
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
    if (m_active && m_host && !m_route.isEmpty())
        start();
}

void NotchRouteTask::handleRouteChange()
{
    if (m_running && m_host && m_host->currentPageId() != m_key)
        restart();
}

void NotchRouteTask::start()
{
    m_running = true;
    // Kept so that handleRouteChange() ignores a signal that leaves the page as it was.
    m_key = m_host->currentPageId();
    Q_EMIT started();
    // A listener of started() may have cleared the host, so it is tested again.
    AppServices *env = m_host ? m_host->environment() : nullptr;
    if (m_key != m_route || !env)
        return;
    m_wait = env->scheduler().after(settleDelay, [self = QPointer<NotchRouteTask>(this)] {
        if (self && self->m_host && self->m_host->currentPageId() == self->m_route)
            Q_EMIT self->arrived();
    });
}

void NotchRouteTask::finish()
{
    m_running = false;
    // With no wait pending there is no arrival left to settle.
    if (!m_wait.isPending())
        return;
    // An ended wait still checks the page, as the finished one does.
    m_wait.cancel();
    if (m_host && m_host->currentPageId() == m_route)
        Q_EMIT arrived();
}

#include "moc_NotchRouteTask.cpp"
