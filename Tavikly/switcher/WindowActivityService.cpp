// SPDX-License-Identifier: GPL-3.0-or-later
#include "WindowActivityService.h"

WindowActivityService::WindowActivityService(Scheduler &scheduler, QList<EventSource> sources, Scheduler::Duration debounce,
                                             QObject *parent)
    : QObject(parent)
    , m_scheduler(scheduler)
    , m_sources(std::move(sources))
    , m_debounce(debounce)
    , m_self(std::make_shared<WindowActivityService *>(this))
{
}

WindowActivityService::~WindowActivityService()
{
    // Connections end with this object as their context; the pending task would call a handler
    // its owner may already have let go of.
    m_refreshTask.cancel();
}

void WindowActivityService::start(Handler handler)
{
    stop();
    const quint64 generation = m_generation;
    for (const EventSource &source : std::as_const(m_sources)) {
        m_observers.append(source(this, [self = std::weak_ptr<WindowActivityService *>(m_self), handler, generation] {
            // A hop to a fresh task, so the refresh is never scheduled inside the sender's emission.
            if (const auto service = self.lock()) {
                (*service)->m_scheduler.post([self, handler, generation] {
                    // A hop of an earlier start (or of one since stopped) schedules nothing.
                    if (const auto alive = self.lock(); alive && (*alive)->m_generation == generation)
                        (*alive)->scheduleRefresh(handler);
                });
            }
        }));
    }
}

void WindowActivityService::stop()
{
    ++m_generation;
    m_refreshTask.cancel();
    m_refreshTask = {};
    for (const QMetaObject::Connection &observer : std::as_const(m_observers))
        disconnect(observer);
    m_observers.clear();
}

void WindowActivityService::scheduleRefresh(const Handler &handler)
{
    m_refreshTask.cancel();
    m_refreshTask = m_scheduler.after(m_debounce, [handler] {
        if (handler)
            handler();
    });
}

#include "moc_WindowActivityService.cpp"
