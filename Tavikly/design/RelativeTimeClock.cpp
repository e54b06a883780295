// SPDX-License-Identifier: GPL-3.0-or-later
#include "RelativeTimeClock.h"

RelativeTimeClock::RelativeTimeClock(Scheduler &scheduler, WallClock wallClock, QObject *parent)
    : QObject(parent)
    , m_scheduler(scheduler)
    , m_wallClock(std::move(wallClock))
{
}

RelativeTimeClock::~RelativeTimeClock()
{
    m_next.cancel();
}

void RelativeTimeClock::watch()
{
    if (m_watchers++ > 0)
        return;
    m_now = m_wallClock();
    scheduleTick();
}

void RelativeTimeClock::unwatch()
{
    if (m_watchers == 0 || --m_watchers > 0)
        return;
    m_next.cancel();
}

void RelativeTimeClock::scheduleTick()
{
    m_next = m_scheduler.after(interval, [this] {
        m_now = m_wallClock();
        scheduleTick();
        Q_EMIT ticked();
    });
}

#include "moc_RelativeTimeClock.cpp"
