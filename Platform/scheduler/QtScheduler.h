// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Scheduler.h"

#include <QObject>

#include <map>

class QSocketNotifier;

/*!
 * \brief The real scheduler: Qt's event loop, and one timer on the boot clock for every delay.
 *
 * Delayed tasks wait on a timerfd of CLOCK_BOOTTIME armed for the earliest of them, so time the
 * computer spends suspended counts, as the clock says (a QTimer's would not). Tasks due at the
 * same time run in the order they were scheduled; a task scheduled while others run waits for
 * a later turn of the loop. Tasks still pending when the scheduler is destroyed never run.
 */
class QtScheduler final : public QObject, public Scheduler
{
    Q_OBJECT
public:
    explicit QtScheduler(QObject *parent = nullptr);
    ~QtScheduler() override;

    Handle post(Task task) override;
    Handle after(Duration delay, Task task) override;
    [[nodiscard]] TimePoint now() const override;

private:
    struct Waiting {
        std::shared_ptr<Handle::State> state;
        Task task;
    };

    void arm();
    void runDue();

    int m_timer = -1;
    QSocketNotifier *m_notifier = nullptr;
    std::multimap<TimePoint, Waiting> m_waiting;
};
