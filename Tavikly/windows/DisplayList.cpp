// SPDX-License-Identifier: GPL-3.0-or-later
#include "DisplayList.h"

namespace DisplayList
{
double primaryScreenMaxY(Screens &screens)
{
    return screens.primaryScreenMaxY();
}

QList<DisplayGeometry> currentDisplays(Screens &screens)
{
    QList<DisplayGeometry> displays;
    for (const ScreenInfo &screen : screens.screens()) {
        if (const auto display = DisplayGeometry::fromScreen(screen))
            displays.append(*display);
    }
    return DisplayGeometry::sortedForNavigation(displays);
}
} // namespace DisplayList
