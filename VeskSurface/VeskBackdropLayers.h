// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "VeskBackdrop.h"

#include <QColor>
#include <QGradientStops>
#include <QList>
#include <QPointF>

class QBrush;
class QPainter;
class QPen;
class QPainterPath;
class QRectF;

/*!
 * \brief One layer of a backdrop's drawing: a colour, a gradient over the drawn area, or the
 * outline stroked one point wide with a gradient. Gradient points are unit points of the drawn
 * area (y downwards).
 */
struct VeskBackdropLayer {
    enum class Kind { fill, gradient, rim };

    Kind kind = Kind::fill;
    //! The colour of a fill.
    QColor color;
    //! The stops of a gradient or the rim, from start to end.
    QGradientStops stops;
    QPointF start;
    QPointF end;

    [[nodiscard]] static VeskBackdropLayer fill(const QColor &color) { return {Kind::fill, color, {}, {}, {}}; }
    [[nodiscard]] static VeskBackdropLayer gradient(const QGradientStops &stops, QPointF start, QPointF end)
    {
        return {Kind::gradient, {}, stops, start, end};
    }
    [[nodiscard]] static VeskBackdropLayer rim(const QGradientStops &stops, QPointF start, QPointF end)
    {
        return {Kind::rim, {}, stops, start, end};
    }

    bool operator==(const VeskBackdropLayer &) const = default;
};

/*!
 * \brief How a backdrop is drawn behind the chrome: its layers, back to front, each filling the
 * drawn area inside the outline.
 *
 * A material is its colour from VeskMaterialView's table (there is no blur of what lies behind
 * the window); without a compositor a window cannot be seen through, so the material lies over
 * opaque black, which is what the screen would show there anyway, and reads the same in every
 * screenshot. Glass is the HUD material with its tint, shading, sheen and rim on top.
 */
namespace VeskBackdropLayers
{
//! The layers of \a backdrop for the light or dark appearance, with or without a compositor.
[[nodiscard]] QList<VeskBackdropLayer> of(const VeskBackdrop &backdrop, bool dark, bool composited);
//! Paints \a layers into \a bounds, clipped to \a outline (antialiased).
void paint(QPainter &painter, const QList<VeskBackdropLayer> &layers, const QPainterPath &outline, const QRectF &bounds);

//! \a color with its own alpha times \a opacity (held to 0…1).
[[nodiscard]] QColor withOpacity(QColor color, double opacity);
//! The point of \a bounds at the unit point \a unit.
[[nodiscard]] QPointF pointIn(const QRectF &bounds, QPointF unit);
//! A pen that strokes an outline \a width wide: butt caps, miter joins, miter limit 10.
[[nodiscard]] QPen outlinePen(const QBrush &brush, qreal width);
} // namespace VeskBackdropLayers
