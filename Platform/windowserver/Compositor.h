// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <xcb/xcb.h>

namespace Compositor
{
/*!
 * Whether a compositing manager runs on the default screen of Qt's display (it owns
 * "_NET_WM_CM_S<n>"), so whether clear pixels of Qt's windows show what lies beneath: without one
 * they show black. Asked on Qt's own connection, which these windows live on; one request and
 * its reply from the main thread, whose events stay Qt's. False off Qt's xcb platform.
 */
[[nodiscard]] bool isRunning();
//! As isRunning(), asked on \a connection about screen \a screenNumber.
[[nodiscard]] bool isRunning(xcb_connection_t *connection, int screenNumber);
//! The selection a compositing manager of screen \a screenNumber owns, for following its owner;
//! XCB_ATOM_NONE when it cannot be interned.
[[nodiscard]] xcb_atom_t selection(xcb_connection_t *connection, int screenNumber);
}
