// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QDebug;

/*!
 * \brief A point in screen coordinates, in points (device-independent pixels), never rounded.
 *
 * Which corner is the origin is the layer's business: frames handed to window management have
 * their origin at the bottom-left corner of the primary display with y growing upward.
 */
struct Point {
    double x = 0;
    double y = 0;

    bool operator==(const Point &) const = default;
};

QDebug operator<<(QDebug debug, const Point &point);
