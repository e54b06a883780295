// SPDX-License-Identifier: GPL-3.0-or-later
#include "QtScheduler.h"

#include <QTimer>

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
    connect(timer, &QTimer::timeout, this, [timer, state, task = std::move(task)] {
        timer->deleteLater();
        runIfPending(state, task);
    });
    timer->start(std::chrono::ceil<std::chrono::milliseconds>(std::max(delay, Duration::zero())));
    return Handle(state);
}

Scheduler::TimePoint QtScheduler::now() const
{
    return Clock::now();
}

#include "moc_QtScheduler.cpp"
