// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Not part of any layer's API: where windows sit and which process owns them.

#include "xcb/XcbReply.h"

#include <QtGlobal>

#include <xcb/res.h>
#include <xcb/xcb.h>

#include <vector>

namespace Xcb
{
//! The root window of screen \a screenNumber, or XCB_WINDOW_NONE.
xcb_window_t defaultRoot(xcb_connection_t *connection, int screenNumber);

/*!
 * The root's child that holds each of \a windows (the window manager's frame, or the window
 * itself when unmanaged), asked a level at a time for all of them at once; XCB_WINDOW_NONE
 * where the walk fails or runs deeper than any window manager nests.
 */
std::vector<xcb_window_t> topLevels(xcb_connection_t *connection, xcb_window_t root, const std::vector<xcb_window_t> &windows,
                                    Clock::time_point deadline);

//! Asks the X-Resource extension which local process owns \a window (send before collecting).
xcb_res_query_client_ids_cookie_t requestClientPid(xcb_connection_t *connection, xcb_window_t window);
//! The process the answer names, 0 when it names none.
qint32 clientPid(const xcb_res_query_client_ids_reply_t *reply);
/*!
 * A window's owner: the X-Resource answer's process, else the window's _NET_WM_PID (a reply of
 * CARDINAL type); 0 when neither names one.
 */
qint32 ownerPid(const xcb_res_query_client_ids_reply_t *clientIds, const xcb_get_property_reply_t *netWmPid);
} // namespace Xcb
