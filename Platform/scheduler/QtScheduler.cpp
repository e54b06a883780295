// SPDX-License-Identifier: GPL-3.0-or-later
#include "QtScheduler.h"

#include <QTimer>

#include <algorithm>
#include <limits>

QtScheduler::QtScheduler(QObject *parent)
    : QObject(parent)
{
}

Scheduler::Handle QtScheduler::post(Task task)
{
    auto state = std::make_shared<Handle::State>();
    QMetaObject::invokeMethod(
        this, [state, task = std::move(task)] { runIfPending(state, task); }, Qt::QueuedConnection);
    return Handle(state);
}

Scheduler::Handle QtScheduler::after(Duration delay, Task task)
{
    auto state = std::make_shared<Handle::State>();
    auto *timer = new QTimer(this);
    timer->setSingleShot(true);
    // Coarse timers may fire 5% late; the delays here are the ones users see and tests state.
    timer->setTimerType(Qt::PreciseTimer);
    const TimePoint due = now() + std::max(delay, Duration::zero());
    // A QTimer counts in int milliseconds (about 24.8 days): a longer wait is taken in steps.
    const auto arm = [this, timer, due] {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(std::max(due - now(), Duration::zero()));
        timer->start(std::min(left, std::chrono::milliseconds(std::numeric_limits<int>::max())));
    };
    connect(timer, &QTimer::timeout, this, [this, timer, state, due, arm, task = std::move(task)] {
        if (now() < due && !state->cancelled) {
            arm();
            return;
        }
        timer->deleteLater();
        runIfPending(state, task);
    });
    arm();
    return Handle(state);
}

Scheduler::TimePoint QtScheduler::now() const
{
    return Clock::now();
}

#include "moc_QtScheduler.cpp"
