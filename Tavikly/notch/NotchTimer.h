// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "scheduler/Scheduler.h"

#include <QPointer>

#include <utility>

/*!
 * Starts in \a slot (cancelling what it held) a timer on \a scheduler that runs \a then with
 * \a owner after \a delay, unless cancelled or the owner is gone by then; none without a scheduler.
 */
template<typename Owner, typename Then>
void startNotchTimer(Scheduler *scheduler, Scheduler::Handle &slot, Scheduler::Duration delay, Owner &owner, Then then)
{
    slot.cancel();
    if (!scheduler)
        return;
    slot = scheduler->after(delay, [self = QPointer<Owner>(&owner), then = std::move(then)] {
        if (self)
            then(*self);
    });
}
