// SPDX-License-Identifier: GPL-3.0-or-later
#include "ManualScheduler.h"

#include <algorithm>

ManualScheduler::ManualScheduler()
    // Any fixed origin will do; a non-zero one catches code that treats zero as "never".
    : m_start(TimePoint(std::chrono::hours(1)))
    , m_now(m_start)
{
}

Scheduler::Handle ManualScheduler::post(Task task)
{
    return after(Duration::zero(), std::move(task));
}

Scheduler::Handle ManualScheduler::after(Duration delay, Task task)
{
    auto state = std::make_shared<Handle::State>();
    m_entries.push_back({m_now + std::max(delay, Duration::zero()), m_nextSequence++, state, std::move(task)});
    return Handle(state);
}

Scheduler::TimePoint ManualScheduler::now() const
{
    return m_now;
}

void ManualScheduler::advance(Duration span)
{
    const TimePoint end = m_now + std::max(span, Duration::zero());
    for (;;) {
        auto next = std::min_element(m_entries.begin(), m_entries.end(), [](const Entry &a, const Entry &b) {
            return a.due != b.due ? a.due < b.due : a.sequence < b.sequence;
        });
        if (next == m_entries.end() || next->due > end)
            break;
        Entry entry = std::move(*next);
        m_entries.erase(next);
        m_now = std::max(m_now, entry.due);
        runIfPending(entry.state, entry.task);
    }
    m_now = end;
}

void ManualScheduler::runPending()
{
    advance(Duration::zero());
}

int ManualScheduler::pendingCount() const
{
    return int(std::count_if(m_entries.begin(), m_entries.end(), [](const Entry &entry) {
        return !entry.state->cancelled && !entry.state->finished;
    }));
}

Scheduler::Duration ManualScheduler::elapsed() const
{
    return m_now - m_start;
}
