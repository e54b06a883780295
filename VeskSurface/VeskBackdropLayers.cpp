// SPDX-License-Identifier: GPL-3.0-or-later
#include "VeskBackdropLayers.h"

#include "VeskMaterialView.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPen>

#include <algorithm>

using VeskBackdropLayers::withOpacity;

namespace
{
// Turns a backdrop into an ordered list of layers and paints such a list. of() picks a branch by
// the payload the backdrop holds and appends from back to front, so the order of appending is the
// stacking order; vibrancy and glass both start from addMaterial(). paint() draws the list in that
// order and maps each layer's unit points onto the bounds it is given, so a list depends on no
// size and can be painted into different bounds.
QColor white(double opacity)
{
    return withOpacity(QColor(Qt::white), opacity);
}

void addMaterial(QList<VeskBackdropLayer> &layers, VeskBackdrop::Material material, bool dark, bool composited)
{
    if (!composited)
        layers << VeskBackdropLayer::fill(QColor(Qt::black));
    layers << VeskBackdropLayer::fill(VeskMaterialView::materialColor(material, dark));
}

void addGlass(QList<VeskBackdropLayer> &layers, const VeskBackdrop::LiquidGlass &glass, bool dark, bool composited)
{
    addMaterial(layers, VeskBackdrop::Material::hudWindow, dark, composited);
    // A strength above 1 gives no more than the tint's own alpha, because withOpacity() clamps it.
    if (glass.tint && glass.tintStrength > 0)
        layers << VeskBackdropLayer::fill(withOpacity(*glass.tint, glass.tintStrength));
    if (glass.shading)
        layers << VeskBackdropLayer::gradient(glass.shading->gradient, glass.shading->startPoint, glass.shading->endPoint);
    // Scales both highlight layers: at 0.5 the sheen starts at alpha 0.08 and the rim runs from
    // 0.25 to 0.03. From 2 upwards the rim's top stays at full white.
    const double h = glass.highlightStrength;
    if (h > 0) {
        // The sheen lights the upper half; the rim is brightest along the top.
        layers << VeskBackdropLayer::gradient({{0, white(0.16 * h)}, {1, QColor(Qt::transparent)}}, QPointF(0.5, 0), QPointF(0.5, 0.5));
        layers << VeskBackdropLayer::rim({{0, white(0.5 * h)}, {1, white(0.06 * h)}}, QPointF(0.5, 0), QPointF(0.5, 1));
    }
}

QLinearGradient gradientIn(const VeskBackdropLayer &layer, const QRectF &bounds)
{
    // QLinearGradient takes painter coordinates by default, so the unit points are converted
    // first. Past the end point its default pad spread continues the last stop, which keeps the
    // area below the sheen transparent.
    QLinearGradient gradient(VeskBackdropLayers::pointIn(bounds, layer.start), VeskBackdropLayers::pointIn(bounds, layer.end));
    gradient.setStops(layer.stops);
    return gradient;
}
} // namespace

QColor VeskBackdropLayers::withOpacity(QColor color, double opacity)
{
    // Multiplying keeps a translucent colour translucent: alpha 0.5 at opacity 0.4 becomes 0.2.
    color.setAlphaF(float(color.alphaF() * std::clamp(opacity, 0.0, 1.0)));
    return color;
}

QPointF VeskBackdropLayers::pointIn(const QRectF &bounds, QPointF unit)
{
    // In bounds at (10, 20) sized 200 by 100, the unit point (0.5, 1) becomes (110, 120).
    return {bounds.x() + unit.x() * bounds.width(), bounds.y() + unit.y() * bounds.height()};
}

QPen VeskBackdropLayers::outlinePen(const QBrush &brush, qreal width)
{
    QPen pen(brush, width, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    pen.setMiterLimit(10);
    return pen;
}

QList<VeskBackdropLayer> VeskBackdropLayers::of(const VeskBackdrop &backdrop, bool dark, bool composited)
{
    QList<VeskBackdropLayer> layers;
    if (const VeskBackdrop::Vibrancy *vibrancy = backdrop.asVibrancy()) {
        addMaterial(layers, vibrancy->material, dark, composited);
        if (vibrancy->darkenOpacity > 0)
            layers << VeskBackdropLayer::fill(withOpacity(QColor(Qt::black), vibrancy->darkenOpacity));
    } else if (const QColor *solid = backdrop.asSolid()) {
        layers << VeskBackdropLayer::fill(*solid);
    } else if (const VeskBackdrop::LiquidGlass *glass = backdrop.asLiquidGlass()) {
        addGlass(layers, *glass, dark, composited);
    }
    return layers;
}

void VeskBackdropLayers::paint(QPainter &painter, const QList<VeskBackdropLayer> &layers, const QPainterPath &outline, const QRectF &bounds)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // Replaces the clip the caller had set until restore() brings it back. Only the outline limits
    // what is painted; the bounds merely place the gradients.
    painter.setClipPath(outline);
    for (const VeskBackdropLayer &layer : layers) {
        switch (layer.kind) {
        case VeskBackdropLayer::Kind::fill:
            painter.fillPath(outline, layer.color);
            break;
        case VeskBackdropLayer::Kind::gradient:
            painter.fillPath(outline, gradientIn(layer, bounds));
            break;
        case VeskBackdropLayer::Kind::rim: {
            // Centred on the outline, so its outer half falls to the clip.
            painter.strokePath(outline, outlinePen(QBrush(gradientIn(layer, bounds)), 1));
            break;
        }
        }
    }
    painter.restore();
}
