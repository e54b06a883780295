// SPDX-License-Identifier: GPL-3.0-or-later
#include "DisplayList.h"

namespace DisplayList
{
double primaryScreenMaxY(Screens &screens)
{
    const QList<ScreenInfo> all = screens.screens();
    if (all.isEmpty())
        return 0;
    const quint32 main = screens.mainDisplayID();
    for (const ScreenInfo &screen : all) {
        if (screen.number == main)
            return screen.frame.maxY();
    }
    return all.first().frame.maxY();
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
