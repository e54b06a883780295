// SPDX-License-Identifier: GPL-3.0-or-later
#include "accessibility/XcbSupport_p.h"

#include <xcb/xcbext.h>

#include <poll.h>

#include <algorithm>
#include <cstring>

namespace Xcb
{
void waitReadable(xcb_connection_t *connection, Clock::time_point deadline)
{
    // To the nanosecond: a wait shorter than a millisecond is still a wait, not a spin.
    const auto remaining = std::chrono::duration_cast<std::chrono::nanoseconds>(deadline - Clock::now()).count();
    if (remaining <= 0)
        return;
    const long long capped = std::min<long long>(remaining, 1'000'000'000LL);
    const timespec timeout{time_t(capped / 1'000'000'000LL), long(capped % 1'000'000'000LL)};
    pollfd descriptor{xcb_get_file_descriptor(connection), POLLIN, 0};
    ::ppoll(&descriptor, 1, &timeout, nullptr);
}

void *waitForReply(xcb_connection_t *connection, unsigned int sequence, Clock::time_point deadline)
{
    xcb_flush(connection);
    for (;;) {
        void *reply = nullptr;
        xcb_generic_error_t *error = nullptr;
        if (xcb_poll_for_reply(connection, sequence, &reply, &error)) {
            std::free(error);
            return reply;
        }
        if (Clock::now() >= deadline) {
            xcb_discard_reply(connection, sequence);
            return nullptr;
        }
        // Whole milliseconds: a sub-millisecond remainder still gets one short wait.
        const auto remaining = std::max<long long>(1, std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count());
        pollfd descriptor{xcb_get_file_descriptor(connection), POLLIN, 0};
        ::poll(&descriptor, 1, int(std::min<long long>(remaining, 1000)));
    }
}

std::vector<xcb_atom_t> internAtoms(xcb_connection_t *connection, const std::vector<const char *> &names)
{
    std::vector<xcb_intern_atom_cookie_t> cookies;
    cookies.reserve(names.size());
    for (const char *name : names)
        cookies.push_back(xcb_intern_atom(connection, 0, uint16_t(std::strlen(name)), name));
    std::vector<xcb_atom_t> atoms;
    atoms.reserve(names.size());
    for (auto cookie : cookies) {
        auto reply = adopt(xcb_intern_atom_reply(connection, cookie, nullptr));
        atoms.push_back(reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE));
    }
    return atoms;
}

xcb_window_t defaultRoot(xcb_connection_t *connection, int screenNumber)
{
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int i = 0; i < screenNumber && screens.rem; ++i)
        xcb_screen_next(&screens);
    return screens.rem ? screens.data->root : xcb_window_t(XCB_WINDOW_NONE);
}

xcb_get_property_cookie_t getProperty(xcb_connection_t *connection, xcb_window_t window, xcb_atom_t property, xcb_atom_t type,
                                      uint32_t longLength)
{
    return xcb_get_property(connection, 0, window, property, type, 0, longLength);
}

std::optional<std::vector<uint32_t>> cardinals(const xcb_get_property_reply_t *reply, xcb_atom_t type)
{
    if (!reply || reply->type != type || reply->format != 32)
        return std::nullopt;
    const auto *values = static_cast<const uint32_t *>(xcb_get_property_value(reply));
    const int count = xcb_get_property_value_length(reply) / 4;
    return std::vector<uint32_t>(values, values + count);
}

std::optional<QByteArray> bytes(const xcb_get_property_reply_t *reply, xcb_atom_t type)
{
    if (!reply || reply->type != type || reply->format != 8)
        return std::nullopt;
    return QByteArray(static_cast<const char *>(xcb_get_property_value(reply)), xcb_get_property_value_length(reply));
}

quint32 stableHash(const QByteArray &text)
{
    quint32 hash = 2166136261u;
    for (const char c : text) {
        hash ^= quint8(c);
        hash *= 16777619u;
    }
    return hash;
}
std::vector<xcb_window_t> topLevels(xcb_connection_t *connection, xcb_window_t root, const std::vector<xcb_window_t> &windows,
                                    Clock::time_point deadline)
{
    std::vector<xcb_window_t> tops(windows.size(), XCB_WINDOW_NONE);
    std::vector<xcb_window_t> current = windows;
    std::vector<size_t> pending(windows.size());
    for (size_t i = 0; i < pending.size(); ++i)
        pending[i] = i;
    for (int depth = 0; depth < 8 && !pending.empty(); ++depth) {
        std::vector<xcb_query_tree_cookie_t> cookies;
        for (const size_t i : pending)
            cookies.push_back(xcb_query_tree(connection, current[i]));
        std::vector<size_t> next;
        for (size_t n = 0; n < pending.size(); ++n) {
            const size_t i = pending[n];
            auto tree = await<xcb_query_tree_reply_t>(connection, cookies[n], deadline);
            if (!tree)
                continue;
            if (tree->parent == root || tree->parent == XCB_WINDOW_NONE) {
                tops[i] = current[i];
            } else {
                current[i] = tree->parent;
                next.push_back(i);
            }
        }
        pending = std::move(next);
    }
    return tops;
}
xcb_res_query_client_ids_cookie_t requestClientPid(xcb_connection_t *connection, xcb_window_t window)
{
    xcb_res_client_id_spec_t wanted{window, XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID};
    return xcb_res_query_client_ids(connection, 1, &wanted);
}

qint32 clientPid(const xcb_res_query_client_ids_reply_t *reply)
{
    qint32 pid = 0;
    if (!reply)
        return pid;
    for (auto it = xcb_res_query_client_ids_ids_iterator(reply); it.rem; xcb_res_client_id_value_next(&it)) {
        const auto &[clientId, byteLength] = *it.data;
        Q_UNUSED(byteLength);
        if ((clientId.mask & XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID) && xcb_res_client_id_value_value_length(it.data) >= 1)
            pid = qint32(xcb_res_client_id_value_value(it.data)[0]);
    }
    return pid;
}

} // namespace Xcb
