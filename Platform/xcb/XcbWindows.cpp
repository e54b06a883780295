// SPDX-License-Identifier: GPL-3.0-or-later
#include "xcb/XcbWindows.h"

#include "xcb/XcbProperties.h"

namespace Xcb
{
// Finds a screen's root, climbs from windows to the root's children above them, and works out
// which process owns a window. The climb goes in rounds, one query per unfinished window in each,
// under one deadline for them all. Owner lookup sends its request apart from reading the answer,
// so a caller can send several before waiting.
xcb_window_t defaultRoot(xcb_connection_t *connection, int screenNumber)
{
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int i = 0; i < screenNumber && screens.rem; ++i)
        xcb_screen_next(&screens);
    return screens.rem ? screens.data->root : xcb_window_t(XCB_WINDOW_NONE);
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
        // Sending the whole round before the first wait makes a level cost about one round trip,
        // however many windows there are.
        for (const size_t i : pending)
            cookies.push_back(xcb_query_tree(connection, current[i]));
        std::vector<size_t> next;
        for (size_t n = 0; n < pending.size(); ++n) {
            const size_t i = pending[n];
            // Cookies go by place in the round, windows by their original index. Every cookie is
            // awaited, even after a failure, so no late reply stays queued.
            auto tree = await<xcb_query_tree_reply_t>(connection, cookies[n], deadline);
            if (!tree)
                continue;
            // A client inside a frame takes two rounds: the first moves it to the frame, the
            // second finds the root above and records the frame. Only the root itself has no
            // parent, so it is its own answer.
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
        // The length counts 32-bit values; an empty entry has no first one to read.
        if ((clientId.mask & XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID) && xcb_res_client_id_value_value_length(it.data) >= 1)
            pid = qint32(xcb_res_client_id_value_value(it.data)[0]);
    }
    return pid;
}

qint32 ownerPid(const xcb_res_query_client_ids_reply_t *clientIds, const xcb_get_property_reply_t *netWmPid)
{
    qint32 pid = clientPid(clientIds);
    if (pid <= 0) {
        if (const auto value = cardinals(netWmPid, XCB_ATOM_CARDINAL); value && !value->empty())
            pid = qint32(value->front());
    }
    return pid;
}
} // namespace Xcb
