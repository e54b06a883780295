// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Where a snap should take a window, for the benchmarks that time one against wmctrl.

#include "AppSettings.h"
#include "WindowAction.h"

#include <QRect>

#include <cmath>
#include <cstdlib>
#include <optional>

//! Where a move should take a window's outer frame (root coordinates), within a tolerance per axis.
struct Target {
    QRect frame;
    int toleranceX = 4;
    int toleranceY = 4;

    [[nodiscard]] bool reached(const std::optional<QRect> &now) const
    {
        return now && std::abs(now->x() - frame.x()) <= toleranceX && std::abs(now->y() - frame.y()) <= toleranceY
            && std::abs(now->width() - frame.width()) <= toleranceX && std::abs(now->height() - frame.height()) <= toleranceY;
    }
};

//! The outer frame \a action gives on \a monitor (root coordinates, no struts), from \a current,
//! with the default window gap.
inline QRect rootTarget(WindowAction action, const QRect &monitor, const QRect &current, double primaryHeight)
{
    const auto global = [primaryHeight](const QRect &r) { return Rect(r.x(), primaryHeight - r.y() - r.height(), r.width(), r.height()); };
    const Rect t = targetFrame(action, global(monitor), global(current), AppSettings::defaultWindowGap);
    return QRect(int(std::lround(t.minX())), int(std::lround(primaryHeight - t.maxY())), int(std::lround(t.width())),
                 int(std::lround(t.height())));
}
