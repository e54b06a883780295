// SPDX-License-Identifier: GPL-3.0-or-later
#include "VeskViewOutline.h"

#include "Vesk.h"
#include "VeskBackdropLayers.h"

#include "windowserver/Compositor.h"

#include <QPainter>

// Resolves a backdrop, the dark flag and the compositor flag into layers and paints them inside
// the item's outline. The layers are computed afresh for each paint and each colour read, so a
// setter only stores its value, emits and schedules a repaint. Hit tests use the shape alone,
// whatever the backdrop.
VeskViewOutline::VeskViewOutline(QQuickItem *parent)
    : VeskOutlineItem(parent)
    , m_composited(Compositor::isRunning())
{
}

void VeskViewOutline::setDark(bool dark)
{
    if (m_dark == dark)
        return;
    m_dark = dark;
    Q_EMIT backdropChanged();
    update();
}

void VeskViewOutline::setComposited(bool composited)
{
    if (m_composited == composited)
        return;
    m_composited = composited;
    Q_EMIT backdropChanged();
    update();
}

Vesk *VeskViewOutline::vesk() const
{
    return m_vesk;
}

void VeskViewOutline::setVesk(Vesk *vesk)
{
    if (m_vesk == vesk)
        return;
    // Otherwise the former object's backdrop changes would go on repainting an item that no longer
    // shows them. The first time there is no connection yet, and disconnecting an empty one does
    // nothing.
    disconnect(m_backdropConnection);
    m_vesk = vesk;
    if (vesk) {
        m_backdropConnection = connect(vesk, &Vesk::backdropChanged, this, [this] {
            Q_EMIT backdropChanged();
            update();
        });
    }
    Q_EMIT veskChanged();
    Q_EMIT backdropChanged();
    update();
}

const VeskBackdrop &VeskViewOutline::backdrop() const
{
    // The QPointer turns null when the state object is destroyed, so the default also applies from
    // then on.
    return m_vesk ? m_vesk->backdrop() : VeskBackdrop::defaultBackdrop();
}

QColor VeskViewOutline::color() const
{
    const QList<VeskBackdropLayer> layers = VeskBackdropLayers::of(backdrop(), m_dark, m_composited);
    return layers.isEmpty() ? QColor(Qt::transparent) : layers.first().color;
}

bool VeskViewOutline::contains(const QPointF &point) const
{
    return shape().contains(boundingRect(), point);
}

void VeskViewOutline::paint(QPainter *painter)
{
    VeskBackdropLayers::paint(*painter, VeskBackdropLayers::of(backdrop(), m_dark, m_composited), outline(),
                              boundingRect());
}

#include "moc_VeskViewOutline.cpp"
