// SPDX-License-Identifier: GPL-3.0-or-later
#include "screens/Screens.h"

#include <cmath>

QRect Screens::toNative(const Rect &frame, double primaryMaxY, QPoint nativePrimaryOrigin)
{
    const double left = frame.minX();
    const double top = primaryMaxY - frame.maxY();
    const int x = int(std::lround(left));
    const int y = int(std::lround(top));
    const int right = int(std::lround(left + frame.width()));
    const int bottom = int(std::lround(top + frame.height()));
    return QRect(x + nativePrimaryOrigin.x(), y + nativePrimaryOrigin.y(), right - x, bottom - y);
}

double Screens::primaryScreenMaxY()
{
    const QList<ScreenInfo> all = screens();
    if (all.isEmpty())
        return 0;
    const quint32 main = mainDisplayID();
    for (const ScreenInfo &screen : all) {
        if (screen.number == main)
            return screen.frame.maxY();
    }
    return all.first().frame.maxY();
}
