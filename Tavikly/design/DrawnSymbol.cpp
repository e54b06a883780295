// SPDX-License-Identifier: GPL-3.0-or-later
#include "DrawnSymbol.h"

#include <QPainter>
#include <QPen>

#include <algorithm>

namespace
{
/*!
 * A push pin on the icon font's grid, as its filled glyph stands: a cap, a body that flares
 * into a foot, and the needle under the foot.
 */
QPainterPath pushPin()
{
    QPainterPath pin;
    pin.moveTo(16, 9);
    pin.lineTo(16, 4);
    pin.lineTo(17, 4);
    pin.quadTo(18, 4, 18, 3);
    pin.quadTo(18, 2, 17, 2);
    pin.lineTo(7, 2);
    pin.quadTo(6, 2, 6, 3);
    pin.quadTo(6, 4, 7, 4);
    pin.lineTo(8, 4);
    pin.lineTo(8, 9);
    pin.cubicTo(8, 10.66, 6.66, 12, 5, 12);
    pin.lineTo(5, 14);
    pin.lineTo(11, 14);
    pin.lineTo(11, 21);
    pin.lineTo(12, 22);
    pin.lineTo(13, 21);
    pin.lineTo(13, 14);
    pin.lineTo(19, 14);
    pin.lineTo(19, 12);
    pin.cubicTo(17.34, 12, 16, 10.66, 16, 9);
    pin.closeSubpath();
    return pin;
}
} // namespace

DrawnSymbol::DrawnSymbol(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

bool DrawnSymbol::isDrawn(const QString &symbol)
{
    return symbol == QLatin1String("pin");
}

QPainterPath DrawnSymbol::shape(const QString &symbol)
{
    return symbol == QLatin1String("pin") ? pushPin() : QPainterPath();
}

void DrawnSymbol::setSymbol(const QString &symbol)
{
    if (m_symbol == symbol)
        return;
    m_symbol = symbol;
    Q_EMIT symbolChanged();
    update();
}

void DrawnSymbol::setColor(const QColor &color)
{
    if (m_color == color)
        return;
    m_color = color;
    Q_EMIT colorChanged();
    update();
}

void DrawnSymbol::paint(QPainter *painter)
{
    const QPainterPath path = shape(m_symbol);
    const qreal side = std::min(width(), height());
    if (path.isEmpty() || side <= 0)
        return;
    painter->setRenderHint(QPainter::Antialiasing);
    painter->translate((width() - side) / 2, (height() - side) / 2);
    painter->scale(side / 24, side / 24);
    // The line lies inside the edge, so the outline takes no more room than the filled glyph.
    painter->setClipPath(path);
    QPen pen(m_color, 2 * lineWidth);
    pen.setJoinStyle(Qt::RoundJoin);
    painter->strokePath(path, pen);
}

#include "moc_DrawnSymbol.cpp"
