// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "AtspiDriver.h"
#include "X11Fixture.h"

#include <QString>
#include <QStringList>

/*!
 * \brief The built application started as a user starts it, with an assistive technology's view
 * of it: its main window managed by the window manager and its accessibility root found.
 */
struct DrivenApp {
    X11Fixture x11;
    AtspiDriver atspi;
    xcb_window_t window = XCB_WINDOW_NONE;
    AtspiDriver::Element app;

    //! Starts \a launcher with \a arguments; false when its window or its accessibility root never came.
    bool start(const QString &launcher, const QStringList &arguments)
    {
        // Away from the top centre, where a pointer left by an earlier test would open the notch.
        x11.movePointerTo(QPoint(960, 900));
        window = x11.startClient(launcher, arguments);
        if (window == XCB_WINDOW_NONE || !atspi.isConnected())
            return false;
        app = atspi.applicationOf(x11.pid(window));
        return app.isValid();
    }

    //! The notch's panel window among the application's accessible windows; invalid without one.
    [[nodiscard]] AtspiDriver::Element notch() const
    {
        for (const AtspiDriver::Element &shown : atspi.children(app)) {
            if (atspi.name(shown) == QLatin1String("tavik-notch-shell"))
                return shown;
        }
        return {};
    }
};
