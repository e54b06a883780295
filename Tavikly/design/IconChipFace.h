// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

/*!
 * \brief The face of an icon chip: a rounded square on the hue's gradient (\a highlight at the
 * top to \a fill at the bottom) under a one-pixel light rim, white from 35 % at the top edge to
 * nothing halfway down.
 *
 * Painted once per look rather than stacked from three gradient rectangles: a page shows a
 * dozen chips, and each rectangle would be an item of its own, filled again on every frame.
 */
class IconChipFace : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qreal radius READ radius WRITE setRadius NOTIFY radiusChanged)
    Q_PROPERTY(QColor highlight READ highlight WRITE setHighlight NOTIFY highlightChanged)
    Q_PROPERTY(QColor fill READ fill WRITE setFill NOTIFY fillChanged)

public:
    explicit IconChipFace(QQuickItem *parent = nullptr);

    [[nodiscard]] qreal radius() const { return m_radius; }
    void setRadius(qreal radius);
    [[nodiscard]] QColor highlight() const { return m_highlight; }
    void setHighlight(const QColor &color);
    [[nodiscard]] QColor fill() const { return m_fill; }
    void setFill(const QColor &color);

    void paint(QPainter *painter) override;

Q_SIGNALS:
    void radiusChanged();
    void highlightChanged();
    void fillChanged();

private:
    qreal m_radius = 0;
    QColor m_highlight;
    QColor m_fill;
};
