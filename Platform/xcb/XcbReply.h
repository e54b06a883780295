// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Not part of any layer's API: replies of the X11 backends' requests, owned and waited for with a deadline.

#include <xcb/xcb.h>

#include <chrono>
#include <cstdlib>
#include <memory>

namespace Xcb
{
using Clock = std::chrono::steady_clock;

//! A reply (or error, or event) xcb handed over: the caller frees it.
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
} // namespace Xcb
