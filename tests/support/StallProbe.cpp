// SPDX-License-Identifier: GPL-3.0-or-later
#include "StallProbe.h"

#include <poll.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>

namespace
{
using Clock = std::chrono::steady_clock;

xcb_atom_t intern(xcb_connection_t *connection, const char *name)
{
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, uint16_t(std::strlen(name)), name), nullptr), &std::free);
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}
} // namespace

StallProbe::StallProbe(xcb_window_t window, std::chrono::milliseconds interval)
    : m_window(window)
    , m_interval(interval)
{
    xcb_connection_t *connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        return;
    }
    m_connection = connection;
    m_thread = std::thread([this] { run(); });
}

StallProbe::~StallProbe()
{
    m_stop = true;
    if (m_thread.joinable())
        m_thread.join();
    if (m_connection)
        xcb_disconnect(m_connection);
}

std::chrono::milliseconds StallProbe::longestWait() const
{
    return std::chrono::milliseconds(m_longestMs.load());
}

void StallProbe::run()
{
    const xcb_atom_t protocols = intern(m_connection, "WM_PROTOCOLS");
    const xcb_atom_t ping = intern(m_connection, "_NET_WM_PING");
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
    // The answer goes to the root window for the window manager; Qt sends it to whoever watches
    // the root's structure (or redirects its substructure), so watching that delivers it here too.
    const uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(m_connection, root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(m_connection);

    std::map<uint32_t, Clock::time_point> sent;
    uint32_t next = 1;
    Clock::time_point nextPing = Clock::now();
    const auto note = [this](Clock::duration wait) {
        const long long ms = std::chrono::duration_cast<std::chrono::milliseconds>(wait).count();
        long long longest = m_longestMs.load();
        while (ms > longest && !m_longestMs.compare_exchange_weak(longest, ms)) {
        }
    };
    while (!m_stop) {
        const Clock::time_point now = Clock::now();
        if (now >= nextPing) {
            xcb_client_message_event_t event{};
            event.response_type = XCB_CLIENT_MESSAGE;
            event.format = 32;
            event.window = m_window;
            event.type = protocols;
            event.data.data32[0] = ping;
            event.data.data32[1] = next;
            event.data.data32[2] = m_window;
            xcb_send_event(m_connection, 0, m_window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char *>(&event));
            xcb_flush(m_connection);
            sent.emplace(next++, now);
            nextPing = now + m_interval;
        }
        if (!sent.empty())
            note(now - sent.begin()->second);

        pollfd descriptor{xcb_get_file_descriptor(m_connection), POLLIN, 0};
        const auto untilPing = std::chrono::duration_cast<std::chrono::milliseconds>(nextPing - Clock::now()).count();
        ::poll(&descriptor, 1, int(std::clamp<long long>(untilPing, 0, 50)));
        while (xcb_generic_event_t *event = xcb_poll_for_event(m_connection)) {
            if ((event->response_type & 0x7f) == XCB_CLIENT_MESSAGE) {
                const auto *message = reinterpret_cast<const xcb_client_message_event_t *>(event);
                if (message->type == protocols && message->data.data32[0] == ping && message->data.data32[2] == m_window) {
                    if (const auto found = sent.find(message->data.data32[1]); found != sent.end()) {
                        note(Clock::now() - found->second);
                        sent.erase(found);
                        ++m_answered;
                    }
                }
            }
            std::free(event);
        }
        if (xcb_connection_has_error(m_connection))
            break;
    }
}
