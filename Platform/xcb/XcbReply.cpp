// SPDX-License-Identifier: GPL-3.0-or-later
#include "xcb/XcbReply.h"

#include <xcb/xcbext.h>

#include <poll.h>

#include <algorithm>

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
} // namespace Xcb
