// SPDX-License-Identifier: GPL-3.0-or-later
#include "Scheduler.h"

#include <time.h>

#include <utility>

BootClock::time_point BootClock::now() noexcept
{
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    return time_point(std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec));
}

Scheduler::Handle::Handle(std::shared_ptr<State> state)
    : m_state(std::move(state))
{
}

void Scheduler::Handle::cancel()
{
    if (m_state)
        m_state->cancelled = true;
}

bool Scheduler::Handle::isPending() const
{
    return m_state && !m_state->cancelled && !m_state->finished;
}

void Scheduler::runIfPending(const std::shared_ptr<Handle::State> &state, const Task &task)
{
    if (state->cancelled || state->finished)
        return;
    state->finished = true;
    task();
}
