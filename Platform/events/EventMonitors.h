// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>

/*!
 * \brief Global input monitors: handlers called for input that goes to any application.
 *
 * A monitor only watches; it never takes the event away from the application that receives it.
 * Handlers run on the main thread. Main thread only.
 */
class EventMonitors
{
public:
    //! Identifies an installed monitor; 0 is never one.
    using Token = int;

    //! One press of the left mouse button, as a monitor sees it.
    struct MouseDown {
        /*!
         * The press landed on one of this application's own top-level windows (its frame
         * included), so it went to this application and not to another one.
         */
        bool onOwnWindow = false;
    };
    using Handler = std::function<void(const MouseDown &press)>;

    virtual ~EventMonitors() = default;

    //! Calls \a handler for every press of the left (primary) mouse button, wherever it lands;
    //! 0 when the desktop cannot report presses.
    [[nodiscard]] virtual Token addGlobalLeftMouseDownMonitor(Handler handler) = 0;
    //! Removes a monitor; unknown tokens are ignored.
    virtual void removeMonitor(Token token) = 0;
};
