// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "scheduler/Scheduler.h"

#include <QDateTime>
#include <QObject>

#include <chrono>
#include <functional>

/*!
 * \brief The one "now" that relative times are told against, read once a minute while anyone
 * watches.
 *
 * Every relative time on screen reads the same moment, so a row and its detail never disagree
 * ("Just now" beside "1 min ago"): the first watcher reads the wall clock and starts the ticks,
 * each tick reads it again and tells the watchers, and the last to stop watching stops them.
 */
class RelativeTimeClock : public QObject
{
    Q_OBJECT

public:
    using WallClock = std::function<QDateTime()>;
    static constexpr std::chrono::seconds interval{60};

    //! On \a scheduler (which must outlive it) and \a wallClock.
    RelativeTimeClock(Scheduler &scheduler, WallClock wallClock, QObject *parent = nullptr);
    ~RelativeTimeClock() override;

    //! One more watcher; the first reads the wall clock and starts the ticks.
    void watch();
    //! One watcher fewer; the last stops the ticks.
    void unwatch();
    //! The moment read at the first watch or the last tick.
    [[nodiscard]] QDateTime now() const { return m_now; }

Q_SIGNALS:
    //! A minute on: now() has been read again.
    void ticked();

private:
    void scheduleTick();

    Scheduler &m_scheduler;
    WallClock m_wallClock;
    QDateTime m_now;
    int m_watchers = 0;
    Scheduler::Handle m_next;
};
