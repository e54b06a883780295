// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <xcb/xcb.h>
#include <xcb/xcbext.h>

#include <sys/uio.h>

#include <cstdint>
#include <cstdlib>
#include <optional>

/*!
 * The X server's DAMAGE extension as its protocol defines it: enough to learn when a client
 * draws into a window, from another connection. No client library for it is needed on the
 * build machine.
 */
namespace XDamage
{
inline xcb_extension_t extension{"DAMAGE", 0};
constexpr uint8_t queryVersionOpcode = 0;
constexpr uint8_t createOpcode = 1;

//! How often the server reports drawing into a watched drawable.
enum class Level : uint8_t {
    rawRectangles = 0, //!< every drawing request, with its rectangle
    nonEmpty = 3, //!< the first drawing only, until a repair (none is asked for)
};

struct QueryVersionRequest {
    uint8_t majorOpcode;
    uint8_t minorOpcode;
    uint16_t length;
    uint32_t clientMajor;
    uint32_t clientMinor;
};

struct CreateRequest {
    uint8_t majorOpcode;
    uint8_t minorOpcode;
    uint16_t length;
    uint32_t damage;
    uint32_t drawable;
    uint8_t level;
    uint8_t pad[3];
};

struct NotifyEvent {
    uint8_t responseType;
    uint8_t level;
    uint16_t sequence;
    uint32_t drawable;
    uint32_t damage;
    uint32_t timestamp;
    xcb_rectangle_t area;
    xcb_rectangle_t geometry;
};

//! Sends one request of the extension; its sequence number.
template<typename Request>
unsigned int send(xcb_connection_t *connection, Request &request, uint8_t opcode, bool hasReply)
{
    request.minorOpcode = opcode;
    // xcb writes the request's header into the two entries before the ones it is given.
    iovec parts[4]{};
    parts[2].iov_base = &request;
    parts[2].iov_len = sizeof request;
    xcb_protocol_request_t protocol{1, &extension, opcode, uint8_t(hasReply ? 0 : 1)};
    return xcb_send_request(connection, hasReply ? XCB_REQUEST_CHECKED : 0, parts + 2, &protocol);
}

//! Readies the extension on \a connection; the type of its notify event, or nothing without it.
inline std::optional<uint8_t> initialise(xcb_connection_t *connection)
{
    const xcb_query_extension_reply_t *damage = xcb_get_extension_data(connection, &extension);
    if (!damage || !damage->present)
        return std::nullopt;
    // The server takes no other request of the extension from a client before this one.
    QueryVersionRequest version{0, 0, 0, 1, 1};
    const unsigned int sequence = send(connection, version, queryVersionOpcode, true);
    xcb_generic_error_t *error = nullptr;
    std::free(xcb_wait_for_reply(connection, sequence, &error));
    const bool answered = !error;
    std::free(error);
    if (!answered)
        return std::nullopt;
    return damage->first_event;
}

//! Has the server report drawing into \a drawable at \a level from now on.
inline void watch(xcb_connection_t *connection, xcb_drawable_t drawable, Level level)
{
    CreateRequest create{0, 0, 0, xcb_generate_id(connection), drawable, uint8_t(level), {}};
    send(connection, create, createOpcode, false);
    xcb_flush(connection);
}
} // namespace XDamage
