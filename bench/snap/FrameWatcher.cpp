// SPDX-License-Identifier: GPL-3.0-or-later
#include "FrameWatcher.h"

#include <poll.h>
#include <time.h>
#include <unistd.h>

#include <memory>

namespace
{
// Replies from xcb are allocated with malloc and belong to the caller, so they are released with
// free rather than delete.
template<typename T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

//! The root's child that holds \a client: the window manager's frame.
xcb_window_t frameOf(xcb_connection_t *connection, xcb_window_t client)
{
    // Climbs one parent per round trip until the parent is the root. For a client inside a
    // decoration inside a frame it returns the frame; for a client directly under the root it
    // returns the client itself. A missing reply, as for a window already gone, gives
    // XCB_WINDOW_NONE.
    xcb_window_t window = client;
    for (;;) {
        const Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(connection, xcb_query_tree(connection, window), nullptr), &std::free);
        if (!tree)
            return XCB_WINDOW_NONE;
        if (tree->parent == tree->root)
            return window;
        window = tree->parent;
    }
}

// X reports width and height without the border, while x and y are the border's outer corner. So
// 800 by 600 with a border of 2 becomes 804 by 604 at the same position.
QRect outer(int16_t x, int16_t y, uint16_t width, uint16_t height, uint16_t border)
{
    return QRect(x, y, width + 2 * border, height + 2 * border);
}
} // namespace

// Uses a connection of its own, so its event queue is not shared with other users of the display.
// If the connection fails or no frame is found, it returns before any events are selected.
FrameWatcher::FrameWatcher(xcb_window_t client)
{
    m_connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(m_connection))
        return;
    m_frame = frameOf(m_connection, client);
    if (m_frame == XCB_WINDOW_NONE)
        return;
    const uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_change_window_attributes(m_connection, m_frame, XCB_CW_EVENT_MASK, &mask);
    readGeometry(); // after selecting, so no change falls in between
}

FrameWatcher::~FrameWatcher()
{
    xcb_disconnect(m_connection);
}

// Returns the milliseconds since start at which the target was seen, or -1 past the deadline. The
// target is tested before the deadline, so a geometry that already fits returns without waiting.
// All queued events are applied first, and only the latest geometry is tested.
double FrameWatcher::waitUntil(const Target &target, const QElapsedTimer &start, qint64 deadlineMs)
{
    for (;;) {
        while (xcb_generic_event_t *event = xcb_poll_for_event(m_connection)) {
            // The top bit marks events sent by another client; masking it off leaves the plain
            // event type.
            if ((event->response_type & 0x7f) == XCB_CONFIGURE_NOTIFY) {
                const auto *configure = reinterpret_cast<xcb_configure_notify_event_t *>(event);
                if (configure->window == m_frame)
                    m_geometry = outer(configure->x, configure->y, configure->width, configure->height, configure->border_width);
            }
            std::free(event);
        }
        if (target.reached(m_geometry))
            return start.nsecsElapsed() / 1e6;
        if (start.elapsed() > deadlineMs)
            return -1;
        // Sleeping here is right only after the queue was drained, since events xcb has already
        // read no longer make the socket readable. The 5 ms limit also makes the deadline get
        // checked when no events come.
        pollfd readable{xcb_get_file_descriptor(m_connection), POLLIN, 0};
        if (::poll(&readable, 1, 5) == 0)
            readGeometry(); // nothing came for a while: look once, in case
    }
}

void FrameWatcher::readGeometry()
{
    // Relative to its parent, the root.
    const Reply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(m_connection, xcb_get_geometry(m_connection, m_frame), nullptr),
                                                   &std::free);
    // Without a reply the last known geometry is kept.
    if (geometry)
        m_geometry = outer(geometry->x, geometry->y, geometry->width, geometry->height, geometry->border_width);
}

// Selects the events first and starts the thread last, so run() finds the connection, pipe and
// frame already set. After an early return there is no thread, which the destructor checks for.
FrameStamps::FrameStamps(xcb_window_t client)
{
    m_connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(m_connection) || ::pipe(m_wake) != 0)
        return;
    const xcb_window_t frame = frameOf(m_connection, client);
    if (frame == XCB_WINDOW_NONE)
        return;
    const uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    // The checked request waits until the server has handled it, so changes made after the
    // constructor returns are reported.
    std::free(xcb_request_check(m_connection, xcb_change_window_attributes_checked(m_connection, frame, XCB_CW_EVENT_MASK, &mask)));
    m_frame = frame;
    m_thread = std::thread([this] { run(); });
}

FrameStamps::~FrameStamps()
{
    // The byte in the pipe wakes the thread from its endless poll. It must be joined before the
    // descriptors and the connection it uses are closed.
    if (m_thread.joinable()) {
        const char stop = 0;
        (void)::write(m_wake[1], &stop, 1);
        m_thread.join();
    }
    for (const int fd : m_wake) {
        if (fd >= 0)
            ::close(fd);
    }
    xcb_disconnect(m_connection);
}

void FrameStamps::run()
{
    for (;;) {
        pollfd readable[2] = {{xcb_get_file_descriptor(m_connection), POLLIN, 0}, {m_wake[0], POLLIN, 0}};
        if (::poll(readable, 2, -1) < 0 || readable[1].revents)
            return;
        // Stamped as read, before anything else is done with it.
        const qint64 at = now();
        // Every event drained in this pass gets the same stamp, taken before the first is read.
        while (xcb_generic_event_t *event = xcb_poll_for_event(m_connection)) {
            if ((event->response_type & 0x7f) == XCB_CONFIGURE_NOTIFY) {
                const auto *configure = reinterpret_cast<xcb_configure_notify_event_t *>(event);
                if (configure->window == m_frame) {
                    const std::lock_guard lock(m_mutex);
                    m_stamps.push_back({at, outer(configure->x, configure->y, configure->width, configure->height, configure->border_width)});
                }
            }
            std::free(event);
        }
        // A broken connection would keep the descriptor ready, and the loop would spin.
        if (xcb_connection_has_error(m_connection))
            return;
    }
}

// Nanoseconds on the monotonic clock, which setting the system time does not shift. The startNs
// given to firstAt() must come from this same clock.
qint64 FrameStamps::now()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

// Searches the kept stamps from the oldest, so it finds the first match even if the frame has
// since moved on; stamps before startNs are ignored. A match 16,500,000 ns after the start returns
// 16.5, and -1 means the deadline, counted from startNs, has passed.
double FrameStamps::firstAt(const Target &target, qint64 startNs, qint64 deadlineMs)
{
    for (;;) {
        {
            // The lock covers only the scan; held through the sleep as well, it would keep run()
            // from adding stamps.
            const std::lock_guard lock(m_mutex);
            for (const auto &[at, frame] : m_stamps) {
                if (at >= startNs && target.reached(frame))
                    return (at - startNs) / 1e6;
            }
        }
        if (now() - startNs > deadlineMs * 1'000'000)
            return -1;
        ::usleep(200);
    }
}
