// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "screens/Screens.h"

#include <memory>

class XcbDisplay;

/*!
 * \brief Screens of an X11 desktop: RandR monitors, on a connection of its own.
 *
 * A monitor's number is a hash of its RandR name, so it stays the same across restarts (a
 * monitor need not have an output of its own). Its name and stable id come from the EDID of its
 * output (the monitor name, its SHA-256 as a UUID), else from the RandR monitor name; it is built
 * in when its output's connector type is Panel or the output is an eDP, LVDS or DSI one. The visible frame is the monitor less the struts
 * of docks that touch it. Coordinates are made relative to the primary monitor's origin and
 * turned to y upward. Without RandR monitors the screens Qt knows stand in.
 *
 * The monitor list and the struts are kept until an event says they changed: the root window
 * configured (RandR does so for every monitor change) or a RandR screen, CRTC or output change;
 * a change of the client list, the work area or a client's strut. Events are handled before
 * every answer, so a kept list is never older than what the server holds. The pointer is
 * always read.
 */
class X11Screens final : public Screens
{
public:
    //! On a connection of its own to \a display.
    explicit X11Screens(const XcbDisplay &display);
    ~X11Screens() override;

    [[nodiscard]] bool isConnected() const;

    QList<ScreenInfo> screens() override;
    quint32 mainDisplayID() override;
    Point mouseLocation() override;
    //! The primary monitor's height: global coordinates start at its bottom-left corner.
    double primaryScreenMaxY() override;
    QPoint nativePrimaryOrigin() override;

private:
    struct Private;
    std::unique_ptr<Private> d;
};
