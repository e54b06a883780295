// SPDX-License-Identifier: GPL-3.0-or-later
#include "windowserver/Compositor.h"

#include "xcb/XcbAtoms.h"
#include "xcb/XcbConnection.h"
#include "xcb/XcbReply.h"

#include <string>

bool Compositor::isRunning()
{
    const std::shared_ptr<XcbConnection> display = XcbConnection::shared();
    if (display->hasError())
        return false;
    return isRunning(display->get(), display->screenNumber());
}

xcb_atom_t Compositor::selection(xcb_connection_t *connection, int screenNumber)
{
    const std::string name = "_NET_WM_CM_S" + std::to_string(screenNumber);
    return Xcb::internAtom(connection, name.c_str());
}

bool Compositor::isRunning(xcb_connection_t *connection, int screenNumber)
{
    const std::string name = "_NET_WM_CM_S" + std::to_string(screenNumber);
    const xcb_atom_t atom = Xcb::internAtom(connection, name.c_str(), true);
    if (atom == XCB_ATOM_NONE)
        return false;
    const auto owner = Xcb::adopt(xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, atom), nullptr));
    return owner && owner->owner != XCB_NONE;
}
