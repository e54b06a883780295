// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "geometry/Rect.h"

#include <QList>
#include <QString>

#include <optional>

/*!
 * \brief The rules that pick, among an application's accessibility windows, the one that stands
 * for a given entry of the window list.
 *
 * The window list knows which window is in front but cannot move it; accessibility windows can be
 * moved but carry no window number, so the two are matched by title and frame. Frames are in
 * global coordinates with y upward. Callers keep (element, candidate) pairs in order and take the
 * element of the first pair whose candidate equals the chosen one.
 */
namespace WindowTargetSelection
{
//! One accessibility window offered for matching.
struct AXCandidate {
    //! The window's title, empty when it has none.
    QString title;
    Rect frame;
    //! Whether its role is a real window (not a sheet, drawer or other element).
    bool isControllable = false;

    bool operator==(const AXCandidate &) const = default;
};

//! The window-list entry a candidate must match.
struct CGSurface {
    qint32 processIdentifier = 0;
    QString title;
    Rect frame;
    int zOrder = 0;

    bool operator==(const CGSurface &) const = default;
};

//! The largest frame distance at which a candidate still matches a surface by title.
inline constexpr double titleMatchTolerance = 8;

//! |Δ minX| + |Δ minY| + |Δ width| + |Δ height|, in points.
[[nodiscard]] double frameDistance(const Rect &a, const Rect &b);

/*!
 * The first controllable candidate within titleMatchTolerance of the surface's frame whose title
 * equals the surface's title, both trimmed of white space and line breaks and compared case-
 * sensitively. A surface with a blank title matches nothing.
 */
[[nodiscard]] std::optional<AXCandidate> titleMatch(const CGSurface &surface, const QList<AXCandidate> &candidates);

//! The controllable candidate nearest to \a frame, at any distance; ties go to the earlier one.
[[nodiscard]] std::optional<AXCandidate> closestMatch(const QList<AXCandidate> &candidates, const Rect &frame);
} // namespace WindowTargetSelection
