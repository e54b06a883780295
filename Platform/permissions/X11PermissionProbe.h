// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "permissions/PermissionSystemCalls.h"

#include "xcb/XcbDisplay.h"

#include <QString>

#include <memory>
#include <optional>

/*!
 * \brief What the X server and its window manager allow this process to do, read over the
 * display's shared request connection.
 *
 * X11 has no permission system: any client may read the active window, move windows, name
 * window pixmaps and listen to gesture events. The questions are whether the pieces exist:
 * a display, an EWMH window manager that publishes the active window, the Composite extension
 * (0.2 or later, for window pixmaps), and XInput 2.4 (for touchpad gestures). The connection is
 * asked for at first use and again when it broke; without a display every answer is no.
 * Main thread only.
 */
class X11PermissionProbe
{
public:
    //! Asks \a display; without one every answer is no.
    explicit X11PermissionProbe(std::optional<XcbDisplay> display);
    ~X11PermissionProbe();
    X11PermissionProbe(const X11PermissionProbe &) = delete;
    X11PermissionProbe &operator=(const X11PermissionProbe &) = delete;

    [[nodiscard]] bool displayAvailable();
    //! `_NET_SUPPORTING_WM_CHECK` names a live window and `_NET_SUPPORTED` lists `_NET_ACTIVE_WINDOW`.
    [[nodiscard]] bool ewmhActiveWindowSupported();
    //! Why ewmhActiveWindowSupported() is false, as a phrase; empty when it is true.
    [[nodiscard]] QString windowManagerShortfall();
    //! The root's `_NET_ACTIVE_WINDOW` reads and names a window.
    [[nodiscard]] bool activeWindowReadable();
    [[nodiscard]] bool compositeAvailable();
    //! Why compositeAvailable() is false, as a phrase; empty when it is true.
    [[nodiscard]] QString compositeShortfall();
    //! The windows in `_NET_CLIENT_LIST` that are not desktop windows.
    [[nodiscard]] CapturableWindowCount clientWindowCount();
    [[nodiscard]] bool gesturesAvailable();
    /*!
     * Why touchpad gestures cannot be received, as a phrase with its remedy: no display, no
     * XInput 2.4, or another client holding the swipe selection; empty when the selection can
     * be made.
     */
    [[nodiscard]] QString gesturesShortfall();
    /*!
     * Selecting swipe gestures (begin, update and end together) on the root succeeds; the
     * selection is undone at once. The server lets one client at a time hold that selection,
     * so this is false while another client, whichever, holds it.
     */
    [[nodiscard]] bool canSelectSwipeGestures();

private:
    struct Connection;
    Connection *connection();

    std::optional<XcbDisplay> m_display;
    std::unique_ptr<Connection> m_connection;
};
