// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "SwipeDirection.h"
#include "WindowAction.h"

#include <QMap>
#include <QString>
#include <QtGlobal>

#include <functional>

//! Which window action each swipe direction performs.
using SwipeActionTable = QMap<SwipeDirection, WindowAction>;

/*!
 * \brief The table stored as \a stored (direction raw value to action raw value): each member
 * naming a direction and an action replaces that direction's entry of \a defaults; every other
 * member is ignored. Never fails.
 */
[[nodiscard]] inline SwipeActionTable decodeSwipeActionTable(const QMap<QString, QString> &stored, const SwipeActionTable &defaults)
{
    SwipeActionTable table = defaults;
    for (const SwipeDirection direction : allCases<SwipeDirection>()) {
        const auto member = stored.constFind(rawValue(direction));
        if (member == stored.cend())
            continue;
        if (const auto action = fromRawValue<WindowAction>(*member))
            table.insert(direction, *action);
    }
    return table;
}

/*!
 * \brief What the environment holds of the trackpad gesture monitor: starting and stopping it.
 *
 * The window-management module stops the monitor and, when gestures are switched on, starts it
 * again with the current settings. Main thread only.
 */
class WindowGestureMonitoring
{
public:
    //! Receives the window action of a recognised gesture, on the main thread.
    using Handler = std::function<void(WindowAction)>;

    virtual ~WindowGestureMonitoring() = default;

    /*!
     * \brief Starts watching trackpad gestures made while \a modifierFlags are held.
     *
     * Replaces any earlier configuration and monitors. \a actions gives the action of each
     * direction; while Shift is held, \a shiftActions is consulted first. \a handler receives
     * each action.
     */
    virtual void start(quint64 modifierFlags, const SwipeActionTable &actions, const SwipeActionTable &shiftActions,
                       Handler handler) = 0;
    //! Stops watching and forgets the handler. Harmless when not started.
    virtual void stop() = 0;
};
