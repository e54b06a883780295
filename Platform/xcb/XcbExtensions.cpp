// SPDX-License-Identifier: GPL-3.0-or-later
#include "xcb/XcbExtensions.h"

namespace Xcb
{
// Learns whether the server has X-Resource and RandR and which versions it speaks, in steps that
// let the questions overlap. The prefetch here only sends; the first xcb_get_extension_data for an
// extension then blocks for its answer, with no deadline. Each version request yields an empty
// cookie when its extension is missing, and the matching check turns that, an error or a missed
// deadline into false.
void askAboutExtensions(xcb_connection_t *connection, std::initializer_list<xcb_extension_t *> extensions)
{
    for (xcb_extension_t *extension : extensions)
        xcb_prefetch_extension_data(connection, extension);
}

ResVersionCookie requestResVersion(xcb_connection_t *connection)
{
    // xcb keeps this reply in the connection's own cache, so it must not be freed or adopted.
    const xcb_query_extension_reply_t *res = xcb_get_extension_data(connection, &xcb_res_id);
    if (!res || !res->present)
        return std::nullopt;
    return xcb_res_query_version(connection, 1, 2);
}

bool hasClientIds(xcb_connection_t *connection, const ResVersionCookie &cookie, Clock::time_point deadline)
{
    if (!cookie)
        return false;
    auto version = await<xcb_res_query_version_reply_t>(connection, *cookie, deadline);
    return version && (version->server_major > 1 || version->server_minor >= 2);
}

RandrVersionCookie requestRandrVersion(xcb_connection_t *connection)
{
    const xcb_query_extension_reply_t *randr = xcb_get_extension_data(connection, &xcb_randr_id);
    if (!randr || !randr->present)
        return std::nullopt;
    return xcb_randr_query_version(connection, 1, 5);
}

bool hasMonitors(xcb_connection_t *connection, const RandrVersionCookie &cookie, Clock::time_point deadline)
{
    if (!cookie)
        return false;
    auto version = await<xcb_randr_query_version_reply_t>(connection, *cookie, deadline);
    return version && (version->major_version > 1 || version->minor_version >= 5);
}

uint8_t randrFirstEvent(xcb_connection_t *connection)
{
    const xcb_query_extension_reply_t *randr = xcb_get_extension_data(connection, &xcb_randr_id);
    // Extension events are numbered from 64 up, so 0 cannot be mistaken for one.
    return randr && randr->present ? randr->first_event : 0;
}
} // namespace Xcb
