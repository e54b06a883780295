// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "scheduler/Scheduler.h"

#include <cstdint>
#include <vector>

/*!
 * \brief A scheduler whose clock moves only when a test advances it.
 *
 * Tasks run in the order of their due time, and tasks due at the same time in the order they
 * were scheduled. A posted task is due now, so it runs at the next runPending() or advance().
 * Tasks that running tasks schedule within the advanced span run in the same call.
 */
class ManualScheduler final : public Scheduler
{
public:
    ManualScheduler();

    Handle post(Task task) override;
    Handle after(Duration delay, Task task) override;
    [[nodiscard]] TimePoint now() const override;

    //! Moves the clock forward by \a span, running every task that falls due on the way.
    void advance(Duration span);
    //! Runs every task due now, including ones those tasks post.
    void runPending();
    //! How many tasks are scheduled and neither run nor cancelled.
    [[nodiscard]] int pendingCount() const;
    //! Time since the scheduler was made.
    [[nodiscard]] Duration elapsed() const;

private:
    struct Entry {
        TimePoint due;
        std::uint64_t sequence;
        std::shared_ptr<Handle::State> state;
        Task task;
    };

    TimePoint m_start;
    TimePoint m_now;
    std::uint64_t m_nextSequence = 0;
    std::vector<Entry> m_entries;
};
