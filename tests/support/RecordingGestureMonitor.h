// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "WindowGestureMonitoring.h"

#include <QStringList>

//! Records what is asked of the gesture monitor, and keeps the handler so tests can fire it.
class RecordingGestureMonitor final : public WindowGestureMonitoring
{
public:
    void start(quint64 modifierFlags, const SwipeActionTable &actions, const SwipeActionTable &shiftActions, Handler handler) override
    {
        calls << QStringLiteral("start");
        modifier = modifierFlags;
        plain = actions;
        shifted = shiftActions;
        this->handler = std::move(handler);
        if (onStart)
            onStart();
    }
    void stop() override
    {
        calls << QStringLiteral("stop");
        handler = {};
    }

    QStringList calls;
    quint64 modifier = 0;
    SwipeActionTable plain;
    SwipeActionTable shifted;
    Handler handler;
    //! Called at each start, to look at what had happened by then.
    std::function<void()> onStart;
};
