// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Not part of any layer's API: window properties asked for and read.

#include <QByteArray>
#include <QMargins>

#include <xcb/xcb.h>

#include <optional>
#include <vector>

namespace Xcb
{
xcb_get_property_cookie_t getProperty(xcb_connection_t *connection, xcb_window_t window, xcb_atom_t property,
                                      xcb_atom_t type, uint32_t longLength = 1024);
//! 32-bit values of a property reply of \a type; nothing when the property is absent or mistyped.
std::optional<std::vector<uint32_t>> cardinals(const xcb_get_property_reply_t *reply, xcb_atom_t type);
//! 8-bit text of a property reply of \a type; nothing when absent or mistyped.
std::optional<QByteArray> bytes(const xcb_get_property_reply_t *reply, xcb_atom_t type);

//! The class of a WM_CLASS reply (its instance when it names no class); nothing when absent.
std::optional<QByteArray> wmClassName(const xcb_get_property_reply_t *reply);
//! A frame extents reply (_NET_FRAME_EXTENTS, _GTK_FRAME_EXTENTS: left, right, top, bottom) as margins; none when absent.
QMargins frameMargins(const xcb_get_property_reply_t *reply);
} // namespace Xcb
