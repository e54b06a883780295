// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QDebug;

//! A width and a height in points, never rounded; either may be negative (a flipped extent).
struct Size {
    double width = 0;
    double height = 0;

    bool operator==(const Size &) const = default;
};

QDebug operator<<(QDebug debug, const Size &size);
