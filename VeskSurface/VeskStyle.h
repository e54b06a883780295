// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "VeskEdgeInsets.h"

//! The chrome's geometry constants, fixed for the life of a surface.
struct VeskStyle {
    //! The two top corners: the outward flare of the notch form, the corner curve of the floating form.
    double topCornerRadius = 0;
    //! The two bottom corners.
    double bottomCornerRadius = 0;
    //! Insets of the expanded content.
    VeskEdgeInsets expandedContentInsets;

    //! Top radius 15, bottom radius 20, the standard expanded insets.
    static const VeskStyle standard;

    bool operator==(const VeskStyle &) const = default;
};

inline constexpr VeskStyle VeskStyle::standard{15, 20, VeskEdgeInsets::standardExpanded};
