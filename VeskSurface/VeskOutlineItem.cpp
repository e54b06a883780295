// SPDX-License-Identifier: GPL-3.0-or-later
#include "VeskOutlineItem.h"

// Keeps one outline for painted items and sends each change through setShape. A property setter
// alters one field in a copy, so comparison, shared signal and repaint request stay in one place.
VeskOutlineItem::VeskOutlineItem(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

void VeskOutlineItem::setShape(const VeskShape &shape)
{
    if (m_shape == shape)
        return;
    m_shape = shape;
    Q_EMIT shapeChanged();
    update();
}

void VeskOutlineItem::setFloating(bool floating)
{
    VeskShape next = m_shape;
    // The radii stay untouched, so switching back restores the earlier outline.
    next.form = floating ? VeskChromeForm::floating : VeskChromeForm::notch;
    setShape(next);
}

void VeskOutlineItem::setTopCornerRadius(qreal radius)
{
    VeskShape next = m_shape;
    next.topCornerRadius = radius;
    setShape(next);
}

void VeskOutlineItem::setBottomCornerRadius(qreal radius)
{
    VeskShape next = m_shape;
    next.bottomCornerRadius = radius;
    setShape(next);
}

#include "moc_VeskOutlineItem.cpp"
