// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Scheduler.h"

#include <QObject>

/*!
 * \brief The real scheduler: Qt's event loop and precise timers on the thread that owns it.
 *
 * Tasks still pending when the scheduler is destroyed never run.
 */
class QtScheduler final : public QObject, public Scheduler
{
    Q_OBJECT
public:
    explicit QtScheduler(QObject *parent = nullptr);

    Handle post(Task task) override;
    Handle after(Duration delay, Task task) override;
    [[nodiscard]] TimePoint now() const override;
};
