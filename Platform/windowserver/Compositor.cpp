// SPDX-License-Identifier: GPL-3.0-or-later
#include "windowserver/Compositor.h"

#include "xcb/XcbAtoms.h"
#include "xcb/XcbReply.h"

#include <QGuiApplication>

#include <cstdlib>
#include <string>

bool Compositor::isRunning()
{
    auto *application = qobject_cast<QGuiApplication *>(QCoreApplication::instance());
    auto *x11 = application && QGuiApplication::platformName() == QLatin1String("xcb")
        ? application->nativeInterface<QNativeInterface::QX11Application>()
        : nullptr;
    xcb_connection_t *connection = x11 ? x11->connection() : nullptr;
    if (!connection || xcb_connection_has_error(connection))
        return false;
    // Qt connected to $DISPLAY, whose name says the default screen.
    char *host = nullptr;
    int display = 0;
    int screen = 0;
    if (xcb_parse_display(nullptr, &host, &display, &screen) == 0)
        screen = 0;
    std::free(host);
    return isRunning(connection, screen);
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
