// SPDX-License-Identifier: GPL-3.0-or-later
#include "xcb/XcbProperties.h"

#include <QList>

namespace Xcb
{
// Sends property requests and decodes their replies into values that own their data, so a reply
// may be freed once decoded. The length asked for counts 32-bit units: the default 1024 reads at
// most 4096 bytes, and a longer property comes back cut. Decoders take a null reply as an absent
// property.
xcb_get_property_cookie_t getProperty(xcb_connection_t *connection, xcb_window_t window, xcb_atom_t property, xcb_atom_t type,
                                      uint32_t longLength)
{
    return xcb_get_property(connection, 0, window, property, type, 0, longLength);
}

std::optional<std::vector<uint32_t>> cardinals(const xcb_get_property_reply_t *reply, xcb_atom_t type)
{
    // The server answers for an absent property too, with type None and format 0, so a non-null
    // reply alone proves nothing.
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

std::optional<QByteArray> wmClassName(const xcb_get_property_reply_t *reply)
{
    const auto text = bytes(reply, XCB_ATOM_STRING);
    if (!text)
        return std::nullopt;
    // Instance, then class, each ended by a zero.
    const QList<QByteArray> parts = text->split('\0');
    return parts.size() >= 2 ? parts.at(1) : parts.value(0);
}

QMargins frameMargins(const xcb_get_property_reply_t *reply)
{
    const auto v = cardinals(reply, XCB_ATOM_CARDINAL);
    // The property's order differs from QMargins' left, top, right, bottom: 1, 2, 30, 4 becomes
    // QMargins(1, 30, 2, 4).
    return v && v->size() == 4 ? QMargins(int((*v)[0]), int((*v)[2]), int((*v)[1]), int((*v)[3])) : QMargins();
}
} // namespace Xcb
