// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "events/EventMonitors.h"

#include <memory>

class XcbDisplay;

/*!
 * \brief Global monitors on X11: XInput 2 raw button presses on the root window, read on a
 * connection of its own from the main loop. Only button presses are selected, never keys.
 *
 * Raw presses name no window: a press counts as landing on one of this application's own
 * windows when, as it is read, the pointer is over the top-level window (frame included) of one
 * of the application's visible windows on Qt's xcb platform.
 */
class X11EventMonitors final : public EventMonitors
{
public:
    //! On a connection of its own to \a display.
    explicit X11EventMonitors(const XcbDisplay &display);
    ~X11EventMonitors() override;

    Token addGlobalLeftMouseDownMonitor(Handler handler) override;
    void removeMonitor(Token token) override;

private:
    struct Private;
    std::unique_ptr<Private> d;
};
