// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Not part of any layer's API: small helpers the X11 backends share.

#include <QByteArray>
#include <QString>

#include <xcb/res.h>
#include <xcb/xcb.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <optional>
#include <vector>

namespace Xcb
{
using Clock = std::chrono::steady_clock;

template<typename T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

template<typename T>
Reply<T> adopt(T *reply)
{
    return Reply<T>(reply, &std::free);
}

/*!
 * Waits for the reply to request \a sequence until \a deadline; xcb itself waits forever.
 * Returns nothing on an error reply, a lost connection or a missed deadline (the late reply is
 * then discarded). Events that arrive meanwhile stay queued.
 */
void *waitForReply(xcb_connection_t *connection, unsigned int sequence, Clock::time_point deadline);

template<typename R, typename Cookie>
Reply<R> await(xcb_connection_t *connection, Cookie cookie, Clock::time_point deadline)
{
    return adopt(static_cast<R *>(waitForReply(connection, cookie.sequence, deadline)));
}

//! Waits until the connection has data to read or \a deadline passes.
void waitReadable(xcb_connection_t *connection, Clock::time_point deadline);

//! Interns \a names in one round trip; XCB_ATOM_NONE for any that failed.
std::vector<xcb_atom_t> internAtoms(xcb_connection_t *connection, const std::vector<const char *> &names);

//! The root window of the connection's default screen, or XCB_WINDOW_NONE.
xcb_window_t defaultRoot(xcb_connection_t *connection, int screenNumber);

xcb_get_property_cookie_t getProperty(xcb_connection_t *connection, xcb_window_t window, xcb_atom_t property,
                                      xcb_atom_t type, uint32_t longLength = 1024);
//! 32-bit values of a property reply of \a type; nothing when the property is absent or mistyped.
std::optional<std::vector<uint32_t>> cardinals(const xcb_get_property_reply_t *reply, xcb_atom_t type);
//! 8-bit text of a property reply of \a type; nothing when absent or mistyped.
std::optional<QByteArray> bytes(const xcb_get_property_reply_t *reply, xcb_atom_t type);

//! Asks the X-Resource extension which local process owns \a window (send before collecting).
xcb_res_query_client_ids_cookie_t requestClientPid(xcb_connection_t *connection, xcb_window_t window);
//! The process the answer names, 0 when it names none.
qint32 clientPid(const xcb_res_query_client_ids_reply_t *reply);

//! 32-bit FNV-1a of \a text: a display number that survives restarts.
quint32 stableHash(const QByteArray &text);

//! The root's child that holds each of \a windows (the window manager's frame, or the window
//! itself when unmanaged), asked a level at a time for all of them at once; XCB_WINDOW_NONE
//! where the walk fails or runs deeper than any window manager nests.
std::vector<xcb_window_t> topLevels(xcb_connection_t *connection, xcb_window_t root, const std::vector<xcb_window_t> &windows,
                                    Clock::time_point deadline);
} // namespace Xcb
