// SPDX-License-Identifier: GPL-3.0-or-later
#include "FramePacer.h"

#include "scheduler/QtScheduler.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QScreen>

#include <cmath>

// Drives an item's animation from one timer at a time. wake() arms a beat, beat() runs the step,
// and the step's answer decides whether the item is repainted and when the next beat is armed.
// Being hidden cancels the waiting beat but keeps m_moving, so showing the item again resumes it.
FramePacer::FramePacer(QQuickItem &item, Step step)
    : m_item(item)
    , m_step(std::move(step))
{
    connect(&m_watch, &ItemShownWatch::shownChanged, this, [this] {
        if (m_watch.isShown() && m_moving)
            arm(scheduler().now());
        else
            m_beat.cancel();
        Q_EMIT shownChanged();
    });
    connect(&m_watch, &ItemShownWatch::windowChanged, this, &FramePacer::followScreen);
    m_watch.setItem(&item);
    followScreen();
}

FramePacer::~FramePacer()
{
    // The waiting callback holds this object's address.
    m_beat.cancel();
}

void FramePacer::setScheduler(Scheduler *scheduler)
{
    if (scheduler == m_scheduler && scheduler)
        return;
    const bool pending = m_beat.isPending();
    m_beat.cancel();
    m_lastBeat.reset(); // beats of another clock say nothing here
    m_scheduler = scheduler;
    if (pending)
        arm(this->scheduler().now());
}

Scheduler &FramePacer::scheduler()
{
    if (m_scheduler)
        return *m_scheduler;
    if (!m_ownScheduler)
        m_ownScheduler = std::make_unique<QtScheduler>();
    return *m_ownScheduler;
}

void FramePacer::wake()
{
    m_moving = true;
    arm(scheduler().now());
}

void FramePacer::rest()
{
    m_moving = false;
    m_beat.cancel();
}

void FramePacer::followScreen()
{
    // This runs again at every change of window or screen; without dropping the old connections
    // they would pile up, and a former screen could still trigger a reading.
    disconnect(m_windowScreen);
    disconnect(m_screenRate);
    if (QQuickWindow *window = m_item.window()) {
        m_windowScreen = connect(window, &QWindow::screenChanged, this, &FramePacer::followScreen);
        if (QScreen *screen = window->screen())
            m_screenRate = connect(screen, &QScreen::refreshRateChanged, this, &FramePacer::readInterval);
    }
    readInterval();
}

void FramePacer::readInterval()
{
    const QQuickWindow *window = m_item.window();
    const QScreen *screen = window ? window->screen() : nullptr;
    double rate = screen ? screen->refreshRate() : 0;
    // Below 1 Hz or above 1000 Hz a screen is more likely to misreport than to be so.
    if (!(rate >= 1 && rate <= 1000))
        rate = fallbackRefreshRate;
    // Nanoseconds per refresh: 60 Hz gives 16,666,667.
    m_interval = Scheduler::Duration(std::llround(1e9 / rate));
}

void FramePacer::arm(TimePoint due)
{
    if (!m_moving || !m_watch.isShown()) {
        m_beat.cancel();
        return;
    }
    const Scheduler::Duration step = interval();
    // The first whole beat at or after the due time, so that items paced alike share a frame.
    const auto sinceEpoch = due.time_since_epoch();
    // Integer division rounds up to a multiple of the step: with a step of 10, due 21 gives 30,
    // and due 30 stays 30.
    TimePoint at((sinceEpoch + step - Scheduler::Duration(1)) / step * step);
    // With the last beat at 30 and a step of 10, a due time of 25 also rounds to 30 and is moved
    // to 40.
    if (m_lastBeat && at <= *m_lastBeat)
        at = *m_lastBeat + step;
    if (m_beat.isPending()) {
        if (m_wakeAt <= at)
            return; // an earlier beat waits already
        m_beat.cancel();
    }
    m_wakeAt = at;
    Scheduler &clock = scheduler();
    m_beat = clock.after(at - clock.now(), [this] { beat(); });
}

void FramePacer::beat()
{
    const TimePoint now = scheduler().now();
    // Records the planned beat, not the actual time, so a late timer does not shift the grid. It
    // is set before the step runs, so that a wake() from within the step cannot land on this beat
    // again.
    m_lastBeat = m_wakeAt;
    const Frame frame = m_step(now);
    if (frame.changed) {
        ++m_requestedFrames;
        m_item.update();
    }
    if (frame.next)
        arm(*frame.next);
    else
        m_moving = false;
}

#include "moc_FramePacer.cpp"
