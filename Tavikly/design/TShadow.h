// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QImage>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

/*!
 * \brief A soft drop shadow behind a rounded rectangle of the item's size: stacked translucent
 * outlines growing step by step over the blur radius, so density falls off towards the edge.
 *
 * Each look (corner radius, blur radius, strength) is drawn once into a small picture of nine
 * parts, shared by every shadow of that look: its corners are shown as drawn, its edges and
 * middle stretched. A page of cards so makes one item per shadow, not one per outline, and the
 * renderer copies a picture instead of filling rounded outlines on every frame.
 */
class TShadow : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qreal cornerRadius READ cornerRadius WRITE setCornerRadius NOTIFY lookChanged)
    Q_PROPERTY(int blurRadius READ blurRadius WRITE setBlurRadius NOTIFY lookChanged)
    Q_PROPERTY(qreal offsetX READ offsetX WRITE setOffsetX NOTIFY lookChanged)
    Q_PROPERTY(qreal offsetY READ offsetY WRITE setOffsetY NOTIFY lookChanged)
    Q_PROPERTY(qreal strength READ strength WRITE setStrength NOTIFY lookChanged)

public:
    struct Look {
        qreal cornerRadius = 0;
        int blurRadius = 3;
        qreal strength = 0.05;
        friend bool operator==(const Look &, const Look &) = default;
    };
    //! The nine-part picture of \a look at \a scale device pixels per pixel.
    struct Picture {
        QImage image;
        //! How far the shadow reaches beyond the item's edges, in pixels.
        qreal reach = 0;
        //! The corners' side in the image's device pixels; one pixel between them is stretched.
        int corner = 0;
    };

    explicit TShadow(QQuickItem *parent = nullptr);

    //! Shared by every shadow of \a look at \a scale; safe from any render thread.
    [[nodiscard]] static Picture picture(const Look &look, qreal scale);
    //! The outlines drawn as the shadow of \a rect, into \a painter in \a rect's coordinates.
    static void paint(QPainter *painter, const QRectF &rect, const Look &look);

    [[nodiscard]] qreal cornerRadius() const { return m_look.cornerRadius; }
    void setCornerRadius(qreal radius);
    [[nodiscard]] int blurRadius() const { return m_look.blurRadius; }
    void setBlurRadius(int radius);
    [[nodiscard]] qreal offsetX() const { return m_offset.x(); }
    void setOffsetX(qreal offset);
    [[nodiscard]] qreal offsetY() const { return m_offset.y(); }
    void setOffsetY(qreal offset);
    [[nodiscard]] qreal strength() const { return m_look.strength; }
    void setStrength(qreal strength);

Q_SIGNALS:
    void lookChanged();

protected:
    QSGNode *updatePaintNode(QSGNode *oldNode, UpdatePaintNodeData *) override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;

private:
    void changeLook(const Look &look);
    void changeOffset(QPointF offset);

    Look m_look;
    QPointF m_offset;
};
