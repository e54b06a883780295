// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "VeskChromeForm.h"

#include <QList>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>

class QDebug;

/*!
 * \brief The outline of the surface's chrome in a rectangle, in item coordinates (origin at the
 * top-left corner, y growing downwards).
 *
 * The notch form continues the camera housing downwards: its top corners flare outwards into the
 * top panel (T, the top radius, used as given), so the body below the flares is T narrower than
 * the rectangle on each side, and its bottom corners are curved (B). The floating form is a
 * rectangle whose top and bottom corner pairs have their own radii, each clamped to half the
 * rectangle's smaller side and to no less than 0. Every corner is a quadratic curve whose control
 * point is the corner it rounds.
 *
 * One path serves drawing, clipping, hover and hit tests (contains) and the window's shape.
 */
struct VeskShape {
    //! One step of the outline.
    struct Segment {
        enum class Kind { move, line, quad, close };
        Kind kind = Kind::move;
        //! Where the step ends (unused by close).
        QPointF to;
        //! The control point of a quadratic curve.
        QPointF control;

        bool operator==(const Segment &) const = default;
    };

    VeskChromeForm form = VeskChromeForm::notch;
    double topCornerRadius = 0;
    double bottomCornerRadius = 0;

    //! The outline in \a rect, step by step: the notch form ends with a line back to its start,
    //! the floating form closes its subpath.
    [[nodiscard]] QList<Segment> outline(const QRectF &rect) const;
    //! The outline as a path, filled by the non-zero winding rule.
    [[nodiscard]] QPainterPath path(const QRectF &rect) const;
    //! Whether \a point lies inside the outline in \a rect.
    [[nodiscard]] bool contains(const QRectF &rect, QPointF point) const;

    bool operator==(const VeskShape &) const = default;
};

QDebug operator<<(QDebug debug, const VeskShape::Segment &segment);
