// SPDX-License-Identifier: GPL-3.0-or-later
#include "RelativeTimeClock.h"

#include "scheduler/QtScheduler.h"

#include <QCoreApplication>
#include <QPointer>

RelativeTimeClock::RelativeTimeClock(Scheduler &scheduler, WallClock wallClock, QObject *parent)
    : QObject(parent)
    , m_scheduler(scheduler)
    , m_wallClock(std::move(wallClock))
{
}

RelativeTimeClock::RelativeTimeClock(std::unique_ptr<QtScheduler> scheduler, QObject *parent)
    : QObject(parent)
    , m_ownScheduler(std::move(scheduler))
    , m_scheduler(*m_ownScheduler)
    , m_wallClock([] { return QDateTime::currentDateTime(); })
{
}

RelativeTimeClock::~RelativeTimeClock()
{
    m_next.cancel();
}

RelativeTimeClock *RelativeTimeClock::shared()
{
    // Owned by the application, so its timers go before the event loop does.
    static QPointer<RelativeTimeClock> clock;
    if (!clock)
        clock = new RelativeTimeClock(std::make_unique<QtScheduler>(), QCoreApplication::instance());
    return clock;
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
