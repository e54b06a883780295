// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Not part of any layer's API: atoms by name.

#include <xcb/xcb.h>

#include <vector>

namespace Xcb
{
//! Interns \a names in one round trip; XCB_ATOM_NONE for any that failed.
std::vector<xcb_atom_t> internAtoms(xcb_connection_t *connection, const std::vector<const char *> &names);

//! Interns \a name; with \a onlyIfExists, XCB_ATOM_NONE when no client made it yet.
xcb_atom_t internAtom(xcb_connection_t *connection, const char *name, bool onlyIfExists = false);
} // namespace Xcb
