// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Not part of the pasteboard's API: naming the client that took CLIPBOARD, for X11PasteboardReader.

#include "pasteboard/Pasteboard.h"

#include "xcb/XcbReply.h"

#include <xcb/xcb.h>

#include <optional>

namespace X11ClipboardOwner
{
struct Atoms {
    xcb_atom_t netWmPid = XCB_ATOM_NONE;
    xcb_atom_t clientLeader = XCB_ATOM_NONE;
};

/*!
 * Who owns \a window: its client's process (X-Resource when \a hasRes, else the window's
 * _NET_WM_PID, else its client leader's), the class in its WM_CLASS or else in its client
 * leader's (WM_CLIENT_LEADER: toolkits take selections with hidden windows of no class), and,
 * with no class at all, the program the process was started under, read at once: an owner such
 * as `xclip -l 1` quits as soon as it has handed its copy over. Nothing when no process is known
 * or the owner is this process. Its questions go out together; a leader costs one more round.
 */
std::optional<PasteboardOwner> name(xcb_connection_t *connection, xcb_window_t window, bool hasRes, const Atoms &atoms,
                                    Xcb::Clock::time_point deadline);
} // namespace X11ClipboardOwner
