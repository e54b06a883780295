// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

//! Insets of the expanded content inside the chrome, in points.
struct VeskEdgeInsets {
    //! Space below the chrome's top edge.
    double top = 0;
    //! Space above the chrome's bottom edge.
    double bottom = 0;
    //! Space from the leading edge.
    double leading = 0;
    //! Space from the trailing edge.
    double trailing = 0;

    constexpr VeskEdgeInsets() = default;
    constexpr VeskEdgeInsets(double top, double bottom, double leading, double trailing)
        : top(top)
        , bottom(bottom)
        , leading(leading)
        , trailing(trailing)
    {
    }
    //! \a all on every edge.
    constexpr explicit VeskEdgeInsets(double all)
        : VeskEdgeInsets(all, all, all, all)
    {
    }

    static const VeskEdgeInsets zero;
    //! 0 at the top, 8 at the bottom and the sides.
    static const VeskEdgeInsets standardExpanded;

    bool operator==(const VeskEdgeInsets &) const = default;
};

inline constexpr VeskEdgeInsets VeskEdgeInsets::zero{};
inline constexpr VeskEdgeInsets VeskEdgeInsets::standardExpanded{0, 8, 8, 8};
