// SPDX-License-Identifier: GPL-3.0-or-later
#include "Scheduler.h"

#include <utility>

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
