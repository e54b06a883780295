// SPDX-License-Identifier: GPL-3.0-or-later
#include "IconChipFace.h"

#include <QLinearGradient>
#include <QPainter>

#include <algorithm>

IconChipFace::IconChipFace(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

void IconChipFace::setRadius(qreal radius)
{
    if (m_radius == radius)
        return;
    m_radius = radius;
    Q_EMIT radiusChanged();
    update();
}

void IconChipFace::setHighlight(const QColor &color)
{
    if (m_highlight == color)
        return;
    m_highlight = color;
    Q_EMIT highlightChanged();
    update();
}

void IconChipFace::setFill(const QColor &color)
{
    if (m_fill == color)
        return;
    m_fill = color;
    Q_EMIT fillChanged();
    update();
}

void IconChipFace::paint(QPainter *painter)
{
    const auto roundedRect = [painter](const QRectF &rect, qreal radius, const QColor &top, const QColor &bottom, qreal bottomAt) {
        // The gradient runs over the rectangle's own height, as a Rectangle's does; past its
        // last stop the colour stays.
        QLinearGradient gradient(rect.topLeft(), rect.bottomLeft());
        gradient.setColorAt(0, top);
        gradient.setColorAt(bottomAt, bottom);
        const qreal clamped = std::clamp(radius, 0.0, std::min(rect.width(), rect.height()) / 2);
        painter->setBrush(gradient);
        painter->drawRoundedRect(rect, clamped, clamped);
    };
    const QRectF bounds(0, 0, width(), height());
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    // The whole face is washed with the rim's light, then its inside is covered with the hue again.
    roundedRect(bounds, m_radius, m_highlight, m_fill, 1);
    roundedRect(bounds, m_radius, QColor::fromRgbF(1, 1, 1, 0.35f), QColor::fromRgbF(1, 1, 1, 0), 0.5);
    roundedRect(bounds.adjusted(1, 1, -1, -1), m_radius - 1, m_highlight, m_fill, 1);
}
