// SPDX-License-Identifier: GPL-3.0-or-later
#include "FollowUpLoop.h"

#include <utility>

// Runs a list of passes in turn: pauseThenPass() waits out the pause at m_index, runPass() counts
// the pass and calls it, and the pass's `done` leads back to pauseThenPass(). Both steps call
// shared_from_this(), which throws unless a shared_ptr owns the object, so the first step is taken
// here and not in the constructor.
std::shared_ptr<FollowUpLoop> FollowUpLoop::start(Scheduler &scheduler, QList<std::chrono::milliseconds> pauses, Pass pass)
{
    auto loop = std::make_shared<FollowUpLoop>(scheduler, std::move(pauses), std::move(pass));
    loop->pauseThenPass();
    return loop;
}

FollowUpLoop::FollowUpLoop(Scheduler &scheduler, QList<std::chrono::milliseconds> pauses, Pass pass)
    : m_scheduler(scheduler)
    , m_pauses(std::move(pauses))
    , m_pass(std::move(pass))
{
}

void FollowUpLoop::cancelPause()
{
    if (m_finished || !m_pause.isPending())
        return;
    m_pause.cancel();
    runPass();
}

void FollowUpLoop::stop()
{
    m_finished = true;
    m_pause.cancel();
}

void FollowUpLoop::pauseThenPass()
{
    if (m_finished)
        return;
    if (m_index >= m_pauses.size()) {
        m_finished = true;
        return;
    }
    const std::chrono::milliseconds pause = m_pauses.at(m_index);
    if (pause <= std::chrono::milliseconds::zero()) {
        runPass();
        return;
    }
    m_pause = m_scheduler.after(pause, [self = shared_from_this()] { self->runPass(); });
}

void FollowUpLoop::runPass()
{
    if (m_finished)
        return;
    // Counted before the call, because a pass may answer at once and pauseThenPass() then reads
    // m_index for the next pause.
    ++m_index;
    auto answered = std::make_shared<bool>(false);
    m_pass([self = shared_from_this(), answered] {
        // A pass answers once; a second answer must not start the next pass twice.
        if (std::exchange(*answered, true))
            return;
        self->pauseThenPass();
    });
}
