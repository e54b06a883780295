// SPDX-License-Identifier: GPL-3.0-or-later
#include "VeskViewOutline.h"

#include "Vesk.h"

#include <QPainter>

VeskViewOutline::VeskViewOutline(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

void VeskViewOutline::setShape(const VeskShape &shape)
{
    if (m_shape == shape)
        return;
    m_shape = shape;
    Q_EMIT shapeChanged();
    update();
}

void VeskViewOutline::setFloating(bool floating)
{
    VeskShape next = m_shape;
    next.form = floating ? VeskChromeForm::floating : VeskChromeForm::notch;
    setShape(next);
}

void VeskViewOutline::setTopCornerRadius(qreal radius)
{
    VeskShape next = m_shape;
    next.topCornerRadius = radius;
    setShape(next);
}

void VeskViewOutline::setBottomCornerRadius(qreal radius)
{
    VeskShape next = m_shape;
    next.bottomCornerRadius = radius;
    setShape(next);
}

Vesk *VeskViewOutline::vesk() const
{
    return m_vesk;
}

void VeskViewOutline::setVesk(Vesk *vesk)
{
    if (m_vesk == vesk)
        return;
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
    return m_vesk ? m_vesk->backdrop() : VeskBackdrop::defaultBackdrop();
}

QColor VeskViewOutline::color() const
{
    if (const QColor *solid = backdrop().asSolid())
        return *solid;
    return *VeskBackdrop::defaultBackdrop().asSolid();
}

bool VeskViewOutline::contains(const QPointF &point) const
{
    return m_shape.contains(boundingRect(), point);
}

void VeskViewOutline::paint(QPainter *painter)
{
    painter->setRenderHint(QPainter::Antialiasing);
    painter->fillPath(m_shape.path(boundingRect()), color());
}

#include "moc_VeskViewOutline.cpp"
