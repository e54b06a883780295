// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "scheduler/Scheduler.h"

#include <QList>

#include <chrono>
#include <functional>
#include <memory>

/*!
 * \brief Passes that run one after another, each after its own pause, counted from the end of
 * the previous pass (a pass may take time of its own).
 *
 * A pause of zero runs its pass at once, without a turn of the loop. A pause cut short
 * (cancelPause()) does not end the loop: its pass runs at once and the later passes follow as
 * planned. stop() ends the loop quietly; so does a pass that never calls its `done`, which is how
 * a pass whose owner has gone ends it. The scheduled work keeps the loop alive while it runs.
 */
class FollowUpLoop : public std::enable_shared_from_this<FollowUpLoop>
{
public:
    using Pass = std::function<void(std::function<void()> done)>;

    //! Starts the passes; \a scheduler must outlive the loop's work.
    static std::shared_ptr<FollowUpLoop> start(Scheduler &scheduler, QList<std::chrono::milliseconds> pauses, Pass pass);

    FollowUpLoop(Scheduler &scheduler, QList<std::chrono::milliseconds> pauses, Pass pass);

    //! Ends the pause under way now; its pass runs at once. Nothing happens between pauses.
    void cancelPause();
    //! Nothing more runs.
    void stop();
    [[nodiscard]] bool isPausing() const { return m_pause.isPending(); }
    [[nodiscard]] bool isFinished() const { return m_finished; }
    //! How many passes have started.
    [[nodiscard]] qsizetype passesStarted() const { return m_index; }

private:
    void pauseThenPass();
    void runPass();

    Scheduler &m_scheduler;
    QList<std::chrono::milliseconds> m_pauses;
    Pass m_pass;
    qsizetype m_index = 0;
    Scheduler::Handle m_pause;
    bool m_finished = false;
};
