// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "../SnapTarget.h"

#include <QElapsedTimer>
#include <QRect>

#include <xcb/xcb.h>

#include <cstdlib>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

/*!
 * \brief A window's outer frame as the window manager configures it, watched through the
 * configure notifications of its frame window on a connection of its own.
 *
 * A move is seen as it lands; the geometry is read only after 5 ms without any notification,
 * so the watching hardly loads the server the movers talk to. The outer frame is the frame window's geometry, the window
 * manager's decorations included (as `X11Fixture::frame` reads it under openbox).
 */
class FrameWatcher
{
public:
    explicit FrameWatcher(xcb_window_t client);
    ~FrameWatcher();
    FrameWatcher(const FrameWatcher &) = delete;
    FrameWatcher &operator=(const FrameWatcher &) = delete;

    [[nodiscard]] bool isReady() const { return m_geometry.has_value(); }
    [[nodiscard]] std::optional<QRect> frame() const { return m_geometry; }

    //! Milliseconds from \a start until the frame is at \a target; -1 once \a deadlineMs have passed.
    double waitUntil(const Target &target, const QElapsedTimer &start, qint64 deadlineMs);

private:
    void readGeometry();

    xcb_connection_t *m_connection = nullptr;
    xcb_window_t m_frame = XCB_WINDOW_NONE;
    std::optional<QRect> m_geometry;
};

/*!
 * \brief When a window's outer frame arrived where, stamped as each configure notification of
 * its frame window comes in, by a thread of its own on a connection of its own.
 *
 * For a mover that holds this thread while it works (WindowManagerService::perform waits for its
 * read-back), so the moment its frame landed is seen the way wmctrl's is, not when it returns.
 */
class FrameStamps
{
public:
    explicit FrameStamps(xcb_window_t client);
    ~FrameStamps();
    FrameStamps(const FrameStamps &) = delete;
    FrameStamps &operator=(const FrameStamps &) = delete;

    [[nodiscard]] bool isReady() const { return m_frame != XCB_WINDOW_NONE; }

    //! The monotonic clock the stamps are read from, in nanoseconds.
    static qint64 now();

    /*!
     * Milliseconds from \a startNs (now() when the move began) until the first frame at
     * \a target stamped after it, waiting up to \a deadlineMs for it to come in; -1 when none does.
     */
    double firstAt(const Target &target, qint64 startNs, qint64 deadlineMs);

private:
    void run();

    xcb_connection_t *m_connection = nullptr;
    xcb_window_t m_frame = XCB_WINDOW_NONE;
    int m_wake[2] = {-1, -1};
    std::mutex m_mutex;
    std::vector<std::pair<qint64, QRect>> m_stamps; // now() as it came in, frame
    std::thread m_thread;
};
