// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ItemShownWatch.h"

#include "scheduler/Scheduler.h"

#include <QObject>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QQuickItem;
class QtScheduler;

/*!
 * \brief Paces an item's own animation: at most one frame per refresh of its window's screen, and
 * none while the item cannot be seen (ItemShownWatch) or stands still.
 *
 * Frames fall on beats, whole multiples of the refresh interval on the scheduler's clock, so every
 * paced item of a window is updated on the same beat and they share one frame; no two frames of
 * an item fall on one beat. wake() asks for the next beat; each beat calls the step with its time,
 * which says whether what the item draws changed (then the item is updated) and when it changes
 * next (the first beat from then on), or that it stands until the next wake(). Hidden, nothing
 * runs; shown again, the next beat steps if the item was moving. The step never runs inside
 * wake(). Main thread only; the scheduler must outlive the pacer or be replaced first.
 */
class FramePacer : public QObject
{
    Q_OBJECT

public:
    using TimePoint = Scheduler::TimePoint;

    //! What a step drew, and when the item next changes (none: it stands).
    struct Frame {
        bool changed = false;
        std::optional<TimePoint> next;
    };
    using Step = std::function<Frame(TimePoint now)>;

    //! The refresh rate taken when a screen reports none, or an unlikely one.
    static constexpr double fallbackRefreshRate = 60;

    FramePacer(QQuickItem &item, Step step);
    ~FramePacer() override;

    //! Times the frames on \a scheduler (which must outlive this, or be replaced first); null: Qt's event loop.
    void setScheduler(Scheduler *scheduler);
    [[nodiscard]] Scheduler &scheduler();

    //! The item moves: a step on the next beat (while it is shown).
    void wake();
    //! The item stands: no step until the next wake().
    void rest();

    [[nodiscard]] bool isShown() const { return m_watch.isShown(); }
    //! Whether a beat is waiting.
    [[nodiscard]] bool isPending() const { return m_beat.isPending(); }
    //! One refresh of the item's window's screen, read when the item, its window or the screen's rate changes.
    [[nodiscard]] Scheduler::Duration interval() const { return m_interval; }
    //! How many frames the steps asked the item for, so far.
    [[nodiscard]] int requestedFrames() const { return m_requestedFrames; }

Q_SIGNALS:
    //! The item can be seen now, or no longer.
    void shownChanged();

private:
    //! Arms the first beat at or after \a due (and after the last one), or none when nothing should run.
    void arm(TimePoint due);
    void beat();
    //! Follows the item's window's screen (and its rate) afresh.
    void followScreen();
    void readInterval();

    QQuickItem &m_item;
    Step m_step;
    ItemShownWatch m_watch;
    std::unique_ptr<QtScheduler> m_ownScheduler;
    Scheduler *m_scheduler = nullptr;
    //! The item moves: it wants beats while it is shown.
    bool m_moving = false;
    //! Where the next (or the last) step falls.
    TimePoint m_wakeAt;
    std::optional<TimePoint> m_lastBeat;
    Scheduler::Handle m_beat;
    int m_requestedFrames = 0;
    Scheduler::Duration m_interval{};
    QMetaObject::Connection m_windowScreen;
    QMetaObject::Connection m_screenRate;
};
