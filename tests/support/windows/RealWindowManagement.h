// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "FakePermissionChecking.h"
#include "WindowInteractionTracker.h"
#include "WindowManagerService.h"
#include "X11Fixture.h"
#include "accessibility/X11Accessibility.h"
#include "events/X11EventMonitors.h"
#include "geometry/Rect.h"
#include "scheduler/QtScheduler.h"
#include "screens/X11Screens.h"
#include "xcb/XcbDisplay.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <utility>

/*!
 * \brief The window manager on the test session's real desktop, with the fixture's own
 * connection to check what it did.
 */
struct RealWindowManagement {
    //! The primary monitor's height in the test session; global coordinates have y up from its bottom.
    static constexpr double primaryHeight = 1080;

    X11Fixture x11;
    XcbDisplay display;
    X11Accessibility ax{display};
    X11Screens screens{display};
    X11EventMonitors monitors{display};
    QtScheduler scheduler;
    FakePermissionChecking permissions;
    WindowInteractionTracker tracker{ax, screens, monitors, scheduler};
    std::unique_ptr<WindowManagerService> service;

    WindowManagerService &make(double gap = 8) { return make(screens, gap); }

    WindowManagerService &make(Screens &with, double gap = 8)
    {
        service = std::make_unique<WindowManagerService>(permissions, tracker, [gap] { return gap; }, ax, with, scheduler);
        return *service;
    }

    //! The window's outer frame read through the fixture, in global coordinates (y up).
    [[nodiscard]] std::optional<Rect> frame(xcb_window_t window) const
    {
        const auto root = x11.frame(window);
        if (!root)
            return std::nullopt;
        return Rect(root->x(), primaryHeight - root->y() - root->height(), root->width(), root->height());
    }

    //! The whole monitor \a window's centre stands on, in global coordinates (y up); none when it stands on none.
    [[nodiscard]] std::optional<Rect> monitorFrame(xcb_window_t window) const
    {
        const auto root = x11.frame(window);
        for (const X11Fixture::Monitor &monitor : x11.monitors()) {
            const QRect &area = monitor.geometry;
            if (root && area.contains(root->center()))
                return Rect(area.x(), primaryHeight - area.y() - area.height(), area.width(), area.height());
        }
        return std::nullopt;
    }

    bool waitActive(xcb_window_t window) { return X11Fixture::waitFor([&] { return x11.activeWindow() == window; }); }

    //! Read-back tolerance per axis: 4 points, or one size step of the window.
    [[nodiscard]] std::pair<double, double> tolerance(xcb_window_t window) const
    {
        const auto hints = x11.normalHints(window);
        const QSize increment = hints && hints->increment ? *hints->increment : QSize(1, 1);
        return {std::max(4.0, double(increment.width())), std::max(4.0, double(increment.height()))};
    }
};
