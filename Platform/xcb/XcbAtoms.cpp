// SPDX-License-Identifier: GPL-3.0-or-later
#include "xcb/XcbAtoms.h"

#include "xcb/XcbReply.h"

#include <cstring>

namespace Xcb
{
// Turns atom names into atoms. internAtoms() sends every request before it reads a reply, so a
// long list waits about as long as one name, while internAtom() waits for its single answer.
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
        // A failed name still fills its slot, so atoms[i] belongs to names[i].
        atoms.push_back(reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE));
    }
    return atoms;
}

xcb_atom_t internAtom(xcb_connection_t *connection, const char *name, bool onlyIfExists)
{
    auto reply = adopt(xcb_intern_atom_reply(connection, xcb_intern_atom(connection, onlyIfExists, uint16_t(std::strlen(name)), name), nullptr));
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}
} // namespace Xcb
