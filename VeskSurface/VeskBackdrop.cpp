// SPDX-License-Identifier: GPL-3.0-or-later
#include "VeskBackdrop.h"

// Supplies two ready-made values: a shading whose equal end stops give one even colour, and a
// default backdrop kept in a function-local static, so its reference outlives the call.
VeskBackdrop::LiquidGlass::Shading VeskBackdrop::LiquidGlass::Shading::uniform(const QColor &color)
{
    return Shading{{{0.0, color}, {1.0, color}}, QPointF(0.5, 0), QPointF(0.5, 1)};
}

const VeskBackdrop &VeskBackdrop::defaultBackdrop()
{
    static const VeskBackdrop backdrop = solid(QColor(Qt::black));
    return backdrop;
}

#include "moc_VeskBackdrop.cpp"
