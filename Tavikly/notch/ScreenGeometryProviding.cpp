// SPDX-License-Identifier: GPL-3.0-or-later
#include "ScreenGeometryProviding.h"

#include "VeskScreenGeometry.h"

#include <algorithm>

namespace
{
//! A frame of \a width by \a height centred on \a centreX, its top on \a topY.
Rect topAnchored(double centreX, double topY, double width, double height)
{
    // With y up, the origin is the bottom-left corner, so a taller frame grows downwards. Centre
    // 960, top 1080 and size 240 by 52 give x 840, y 1028.
    return Rect(centreX - width / 2, topY - height, width, height);
}
} // namespace

std::optional<Rect> ScreenGeometryProviding::notchRect(const VeskDisplayGeometry &display)
{
    return VeskScreenGeometry::notchRect(display.frame, display.safeAreaTop, display.auxiliaryTopLeftArea, display.auxiliaryTopRightArea);
}

std::optional<VeskDisplayGeometry> ScreenGeometryProviding::preferredDisplay(const QList<VeskDisplayGeometry> &displays,
                                                                             const std::optional<QString> &preferredStableID)
{
    if (preferredStableID) {
        // A match wins over the built-in and primary displays. A preferred display that is not
        // connected falls through to the rules below, so the notch still finds a place.
        for (const VeskDisplayGeometry &display : displays) {
            if (display.stableID && *display.stableID == *preferredStableID)
                return display;
        }
    }
    for (const VeskDisplayGeometry &display : displays) {
        if (display.isBuiltIn && notchRect(display))
            return display;
    }
    for (const VeskDisplayGeometry &display : displays) {
        if (display.frame.minX() == 0 && display.frame.minY() == 0)
            return display;
    }
    if (displays.isEmpty())
        return std::nullopt;
    return displays.first();
}

VeskPlacement ScreenGeometryProviding::placement(const VeskDisplayGeometry &display, bool hidesRestingSurface)
{
    const Rect &frame = display.frame;
    const double topY = frame.maxY();
    const double midX = frame.midX();
    VeskPlacement placement;
    placement.displayID = display.id;
    placement.pinnedExpandedFrame = topAnchored(midX, topY, pinnedWidth, pinnedHeight);
    // hidesRestingSurface is not consulted in this branch: a display with a notch keeps its
    // resting frame. These frames centre on the notch itself, while the pinned frame above centres
    // on the display.
    if (const std::optional<Rect> notch = notchRect(display)) {
        const double width = notch->width();
        const double centreX = notch->midX();
        // The floor holds up to a notch width of 256: a notch 200 wide gives 264 and so 320, one
        // 300 wide gives 364.
        const double mediaWidth = std::max(width + 64, 320.0);
        // The extra 12 leaves 6 on each side of the notch.
        placement.restingFrame = topAnchored(centreX, topY, width + 12, std::max(display.safeAreaTop, notch->height()));
        placement.hoverPreviewFrame = topAnchored(centreX, topY, std::max(width + 64, 240.0), hoverHeight);
        placement.mediaHoverFrame = topAnchored(centreX, topY, mediaWidth, mediaHeight);
        placement.mediaTransientFrame = placement.mediaHoverFrame;
        placement.contentTopInset = display.safeAreaTop;
        placement.hoverNotchExclusionWidth = width + 12;
        placement.isNotched = true;
        return placement;
    }
    // The floor applies only to a resting surface that shows.
    const double restingHeight = hidesRestingSurface
        ? 0
        : std::max(VeskScreenGeometry::menuBarHeight(frame, display.visibleFrame), minimumNotchlessRestingHeight);
    // When hidden, the frame keeps its width and lies flat on the top edge;
    // NotchPlacement::refresh recognises the hidden state by that zero height.
    placement.restingFrame = topAnchored(midX, topY, notchlessRestingWidth, restingHeight);
    placement.hoverPreviewFrame = topAnchored(midX, topY, notchlessHoverWidth, hoverHeight);
    // As wide as the hover preview, so media changes only the height, from 52 to 72.
    placement.mediaHoverFrame = topAnchored(midX, topY, notchlessHoverWidth, mediaHeight);
    placement.mediaTransientFrame = placement.mediaHoverFrame;
    // Becomes 0 with a hidden resting surface, so open content then keeps no top band clear.
    placement.contentTopInset = restingHeight;
    placement.hoverNotchExclusionWidth = notchlessRestingWidth;
    placement.isNotched = false;
    return placement;
}

QList<std::pair<QString, QString>> ScreenGeometryProviding::pickerEntries(const QList<VeskDisplayGeometry> &displays)
{
    QList<std::pair<QString, QString>> entries;
    for (const VeskDisplayGeometry &display : displays) {
        // preferredDisplay matches by stable id alone, so a display without one could be offered
        // but never found again.
        if (!display.stableID)
            continue;
        entries.append({*display.stableID, display.name.isEmpty() ? QStringLiteral("Display") : display.name});
    }
    return entries;
}
