// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <xcb/xcb.h>

namespace Compositor
{
//! Whether a compositing manager runs on the display's default screen (it owns "_NET_WM_CM_S<n>").
//! Without one, translucent windows show black where they are clear. False without a display.
[[nodiscard]] bool isRunning();
//! As isRunning(), asked on \a connection about screen \a screenNumber.
[[nodiscard]] bool isRunning(xcb_connection_t *connection, int screenNumber);
//! The selection a compositing manager of screen \a screenNumber owns, for following its owner;
//! XCB_ATOM_NONE when it cannot be interned.
[[nodiscard]] xcb_atom_t selection(xcb_connection_t *connection, int screenNumber);
}
