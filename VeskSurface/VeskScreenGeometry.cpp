// SPDX-License-Identifier: GPL-3.0-or-later
#include "VeskScreenGeometry.h"

#include <algorithm>
#include <cmath>

namespace VeskScreenGeometry
{

std::optional<Rect> notchRect(const Rect &frame, double safeAreaTop, const std::optional<Rect> &auxiliaryTopLeftArea,
                              const std::optional<Rect> &auxiliaryTopRightArea)
{
    // Written so that a value that is not a number fails every test.
    if (!(safeAreaTop > 0) || !auxiliaryTopLeftArea || !auxiliaryTopRightArea)
        return std::nullopt;
    const Rect &left = *auxiliaryTopLeftArea;
    const Rect &right = *auxiliaryTopRightArea;
    if (!(left.width() > 0) || !(right.width() > 0) || !(left.maxX() < right.minX()))
        return std::nullopt;
    // Strips ending at 650 and beginning at 850 leave a gap of 200.
    const double width = right.minX() - left.maxX();
    if (!(width > 0) || !(width < frame.width()))
        return std::nullopt;
    return Rect(left.maxX(), frame.maxY() - safeAreaTop, width, safeAreaTop);
}

std::optional<Rect> notchRect(const ScreenInfo &screen)
{
    // X11 has no safe-area inset and no usable areas beside a camera housing.
    return notchRect(screen.frame, 0, std::nullopt, std::nullopt);
}

Rect notchRectOrFallback(const ScreenInfo &screen)
{
    if (const std::optional<Rect> notch = notchRect(screen))
        return *notch;
    // For a frame 1920 by 1080 at the origin with a visible top of 1050, the height is 30 and the
    // block starts at (810, 1050).
    const double height = std::max(menuBarHeight(screen.frame, screen.visibleFrame), minimumFallbackHeight);
    return Rect(screen.frame.midX() - fallbackNotchWidth / 2, screen.frame.maxY() - height, fallbackNotchWidth, height);
}

double menuBarHeight(const Rect &frame, const Rect &visibleFrame)
{
    const double height = frame.maxY() - visibleFrame.maxY();
    return std::isnan(height) || height < 0 ? 0 : height;
}

} // namespace VeskScreenGeometry
