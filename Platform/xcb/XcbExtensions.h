// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Not part of any layer's API: the extension versions the backends need. An extension answers a
// connection only after it said which version it speaks, so each connection asks once; the
// question goes out first and the answer is collected later, so several share a round trip. Each
// request first waits for its extension's own answer (its opcode): a connection asking about
// several extensions asks for them all first (askAboutExtensions()), so those share one too.

#include "xcb/XcbReply.h"

#include <xcb/randr.h>
#include <xcb/res.h>

#include <initializer_list>
#include <optional>

namespace Xcb
{
//! Asks \a connection's server about every extension in \a extensions at once; each is answered
//! when first looked up (xcb_get_extension_data), all in the same round trip.
void askAboutExtensions(xcb_connection_t *connection, std::initializer_list<xcb_extension_t *> extensions);

using ResVersionCookie = std::optional<xcb_res_query_version_cookie_t>;
using RandrVersionCookie = std::optional<xcb_randr_query_version_cookie_t>;

//! Asks for X-Resource 1.2 (client ids); nothing when the server lacks the extension.
ResVersionCookie requestResVersion(xcb_connection_t *connection);
//! Whether the server speaks X-Resource 1.2 or later to this connection.
bool hasClientIds(xcb_connection_t *connection, const ResVersionCookie &cookie, Clock::time_point deadline);

//! Asks for RandR 1.5 (monitors); nothing when the server lacks the extension.
RandrVersionCookie requestRandrVersion(xcb_connection_t *connection);
//! Whether the server speaks RandR 1.5 or later to this connection.
bool hasMonitors(xcb_connection_t *connection, const RandrVersionCookie &cookie, Clock::time_point deadline);
//! The number of RandR's first event, 0 without the extension.
uint8_t randrFirstEvent(xcb_connection_t *connection);
} // namespace Xcb
