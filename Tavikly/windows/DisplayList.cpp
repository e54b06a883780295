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
        if (const auto display = fromScreen(screen))
            displays.append(*display);
    }
    return DisplayGeometry::sortedForNavigation(displays);
}

std::optional<DisplayGeometry> fromScreen(const ScreenInfo &screen)
{
    if (!screen.number)
        return std::nullopt;
    return DisplayGeometry{*screen.number, screen.frame, screen.visibleFrame, screen.backingScaleFactor};
}
} // namespace DisplayList
