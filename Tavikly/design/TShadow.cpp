// SPDX-License-Identifier: GPL-3.0-or-later
#include "TShadow.h"

#include <QCache>
#include <QMutex>
#include <QPainter>
#include <QQuickWindow>
#include <QSGImageNode>
#include <QSGTexture>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>

namespace
{
// Draws soft shadows by stacking translucent rounded outlines into a small cached picture and
// stretching it over the item as nine image nodes. The setters store a new look or offset and
// request an update; the scene graph then calls updatePaintNode(), which gets its picture from
// picture(), and that calls paint() only when the cache has no match. The layer count and growth
// are shared by paint() and picture(), so the picture's margin always fits the outlines drawn in
// it. A blur radius of zero or less still gives one layer.
int layerCount(const TShadow::Look &look)
{
    return std::max(1, look.blurRadius);
}

//! How far layer \a index grows beyond the outline: from half the blur radius inside it to the
//! full radius outside.
qreal growth(const TShadow::Look &look, int index)
{
    // With a blur radius of 3 there are three layers, growing by -1.5, 0.75 and 3. A single layer
    // stays at 0, which also avoids dividing by zero.
    const int layers = layerCount(look);
    return layers > 1 ? -look.blurRadius / 2.0 + index * 1.5 * look.blurRadius / (layers - 1) : 0.0;
}

// The scale is part of the key because pictures are made in device pixels, so the same look needs
// another picture on a screen with another ratio.
struct PictureKey {
    TShadow::Look look;
    qreal scale;
    friend bool operator==(const PictureKey &, const PictureKey &) = default;
};

size_t qHash(const PictureKey &key, size_t seed = 0)
{
    return qHashMulti(seed, key.look.cornerRadius, key.look.blurRadius, key.look.strength, key.scale);
}

//! Holds its picture's texture and the nine image nodes showing it.
class ShadowNode : public QSGNode
{
public:
    // Clearing here deletes the image nodes while the texture member still exists; the base
    // destructor would run too late for that.
    ~ShadowNode() override { clear(); }

    void clear()
    {
        // Nodes go before the texture, because each holds a plain pointer to it.
        while (QSGNode *child = firstChild()) {
            removeChildNode(child);
            delete child;
        }
        parts = {};
        texture.reset();
    }

    TShadow::Look look;
    qreal scale = 0;
    TShadow::Picture picture;
    std::unique_ptr<QSGTexture> texture;
    std::array<QSGImageNode *, 9> parts{};
};
} // namespace

TShadow::TShadow(QQuickItem *parent)
    : QQuickItem(parent)
{
    // Qt calls updatePaintNode() only for items with this flag.
    setFlag(ItemHasContents);
}

void TShadow::paint(QPainter *painter, const QRectF &rect, const Look &look)
{
    // Stacked layers let through the product of what each lets through. For strength 0.05 and
    // three layers each gets 1 - 0.95^(1/3), about 0.017, and together they reach 0.05 again.
    const int layers = layerCount(look);
    // Per-layer opacity such that all layers together reach the given strength.
    const qreal layerOpacity = 1 - std::pow(1 - look.strength, 1.0 / layers);
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    // The shadow colour is black; only its strength varies.
    painter->setBrush(QColor::fromRgbF(0, 0, 0, float(layerOpacity)));
    for (int index = 0; index < layers; ++index) {
        const qreal grow = growth(look, index);
        const QRectF outline = rect.adjusted(-grow, -grow, grow, grow);
        // Inner layers may shrink past the corner radius, so it stops at 0; half the width or
        // height is the upper limit.
        const qreal radius = std::min({std::max(0.0, look.cornerRadius + grow), outline.width() / 2, outline.height() / 2});
        painter->drawRoundedRect(outline, radius, radius);
    }
}

TShadow::Picture TShadow::picture(const Look &look, qreal scale)
{
    static QMutex mutex;
    // The limit is in bytes, as insert() below passes the image size as the cost.
    static QCache<PictureKey, Picture> pictures(256 * 1024);
    const PictureKey key{look, scale};
    // Held while drawing too, so two render threads asking for the same look do not both draw it.
    QMutexLocker locker(&mutex);
    if (const Picture *known = pictures.object(key))
        return *known;

    const int layers = layerCount(look);
    auto made = std::make_unique<Picture>();
    made->reach = std::max(0.0, growth(look, layers - 1));
    // A corner holds every outline's curve and the whole fall-off across an edge, so that what
    // lies between corners is the same along the edge and can be stretched.
    const qreal inward = std::max(0.0, -growth(look, 0));
    // With corner radius 12, blur radius 3 and scale 2, reach is 3 and the corner 3 + 12 + 1 = 16,
    // or 32 device pixels. The image side is then 65.
    const qreal corner = made->reach + std::max(std::max(0.0, look.cornerRadius), inward) + 1;
    made->corner = int(std::ceil(corner * scale));
    const int side = 2 * made->corner + 1;
    made->image = QImage(side, side, QImage::Format_ARGB32_Premultiplied);
    made->image.setDevicePixelRatio(scale);
    made->image.fill(Qt::transparent);
    QPainter painter(&made->image);
    const qreal logicalSide = side / scale;
    // The image has a device pixel ratio, so painting uses logical units. Insetting by the reach
    // lets the largest outline just touch the image's edges.
    paint(&painter, QRectF(made->reach, made->reach, logicalSide - 2 * made->reach, logicalSide - 2 * made->reach), look);
    painter.end();
    // Copied before insert(), which takes ownership and may delete the object at once if it costs
    // more than the cache allows.
    const Picture result = *made;
    pictures.insert(key, made.release(), int(result.image.sizeInBytes()));
    return result;
}

// An unchanged look emits nothing and asks for no repaint.
void TShadow::changeLook(const Look &look)
{
    if (look == m_look)
        return;
    m_look = look;
    Q_EMIT lookChanged();
    update();
}

void TShadow::setCornerRadius(qreal radius)
{
    Look look = m_look;
    look.cornerRadius = radius;
    changeLook(look);
}

void TShadow::setBlurRadius(int radius)
{
    Look look = m_look;
    look.blurRadius = radius;
    changeLook(look);
}

void TShadow::setStrength(qreal strength)
{
    Look look = m_look;
    look.strength = strength;
    changeLook(look);
}

// The offset is kept out of the look, so moving a shadow places the nodes anew but needs no other
// picture.
void TShadow::changeOffset(QPointF offset)
{
    if (offset == m_offset)
        return;
    m_offset = offset;
    Q_EMIT lookChanged();
    update();
}

void TShadow::setOffsetX(qreal offset)
{
    changeOffset({offset, m_offset.y()});
}

void TShadow::setOffsetY(qreal offset)
{
    changeOffset({m_offset.x(), offset});
}

void TShadow::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    // Node coordinates are relative to the item, so a plain move needs no new layout.
    if (newGeometry.size() != oldGeometry.size())
        update();
}

QSGNode *TShadow::updatePaintNode(QSGNode *oldNode, UpdatePaintNodeData *)
{
    auto *node = static_cast<ShadowNode *>(oldNode);
    if (m_look.strength <= 0 || width() <= 0 || height() <= 0 || !window()) {
        // The item must delete the old node itself when it returns none.
        delete node;
        return nullptr;
    }
    if (!node)
        node = new ShadowNode;
    const qreal scale = window()->effectiveDevicePixelRatio();
    // Only a new look or scale rebuilds the texture and nodes; a resize or offset goes straight to
    // the rectangles below.
    if (!node->texture || node->look != m_look || node->scale != scale) {
        node->clear();
        node->look = m_look;
        node->scale = scale;
        node->picture = picture(m_look, scale);
        node->texture.reset(window()->createTextureFromImage(node->picture.image));
        for (QSGImageNode *&part : node->parts) {
            part = window()->createImageNode();
            part->setTexture(node->texture.get());
            part->setFiltering(QSGTexture::Linear);
            node->appendChildNode(part);
        }
    }

    const Picture &picture = node->picture;
    const qreal reach = picture.reach;
    const QRectF target(m_offset.x() - reach, m_offset.y() - reach, width() + 2 * reach, height() + 2 * reach);
    // A shadow smaller than two corners shows its corners shrunk to fit.
    const qreal cornerX = std::min(picture.corner / scale, target.width() / 2);
    const qreal cornerY = std::min(picture.corner / scale, target.height() / 2);
    const qreal sourceSide = picture.image.width();
    // Source edges are in image pixels, such as 0, 32, 33 and 65 for a corner of 32, while target
    // edges are in item units.
    const qreal sourceEdges[] = {0, qreal(picture.corner), qreal(picture.corner + 1), sourceSide};
    const qreal targetX[] = {target.left(), target.left() + cornerX, target.right() - cornerX, target.right()};
    const qreal targetY[] = {target.top(), target.top() + cornerY, target.bottom() - cornerY, target.bottom()};
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            QSGImageNode *part = node->parts[size_t(row * 3 + column)];
            part->setSourceRect(QRectF(QPointF(sourceEdges[column], sourceEdges[row]), QPointF(sourceEdges[column + 1], sourceEdges[row + 1])));
            part->setRect(QRectF(QPointF(targetX[column], targetY[row]), QPointF(targetX[column + 1], targetY[row + 1])));
        }
    }
    return node;
}
