// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <xcb/xcb.h>

#include <atomic>
#include <chrono>
#include <thread>

/*!
 * \brief Watches an application's main thread from outside, as a window manager does: pings
 * \a window with _NET_WM_PING every interval over a connection of its own, and keeps the
 * longest time an answer took (a ping still unanswered counts up to now).
 *
 * Qt answers a ping on the thread that runs its event loop, so a wait here is a wait there. The
 * pings run on a thread of the probe's own and never block the test.
 */
class StallProbe
{
public:
    explicit StallProbe(xcb_window_t window, std::chrono::milliseconds interval = std::chrono::milliseconds(50));
    ~StallProbe();
    StallProbe(const StallProbe &) = delete;
    StallProbe &operator=(const StallProbe &) = delete;

    //! Whether the probe reached the X server.
    [[nodiscard]] bool isConnected() const { return m_connection != nullptr; }
    //! The longest wait for an answer since the start.
    [[nodiscard]] std::chrono::milliseconds longestWait() const;
    //! How many pings were answered since the start.
    [[nodiscard]] int answered() const { return m_answered.load(); }

private:
    void run();

    xcb_connection_t *m_connection = nullptr;
    xcb_window_t m_window;
    std::chrono::milliseconds m_interval;
    std::atomic<bool> m_stop{false};
    std::atomic<long long> m_longestMs{0};
    std::atomic<int> m_answered{0};
    std::thread m_thread;
};
