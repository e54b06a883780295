// SPDX-License-Identifier: GPL-3.0-or-later
#include "DisplayGeometry.h"

#include "NormalizedRect.h"
#include "TavikError.h"

#include <algorithm>
#include <cmath>

namespace
{
// Decides which display a window frame belongs to and works out where the frame lands on a
// neighbouring display. A move sorts the displays, looks up the frame's display in that sorted
// list, steps one place with wrap-around, turns the frame into fractions of the old visible frame,
// expands them in the new one and clamps the result. The functions work only on the values passed
// in and keep no state between calls.
double overlapArea(const Rect &a, const Rect &b)
{
    const Rect common = a.intersection(b);
    if (common.isNull() || common.isInfinite())
        return 0;
    return common.width() * common.height();
}

TavikError noAdjacentDisplay()
{
    return TavikError::accessibilityFailure(QStringLiteral("No adjacent display is available."));
}
} // namespace

std::optional<DisplayGeometry> DisplayGeometry::bestMatch(const Rect &frame, const QList<DisplayGeometry> &displays)
{
    if (displays.isEmpty())
        return std::nullopt;

    qsizetype best = 0;
    double bestOverlap = overlapArea(displays.first().visibleFrame, frame);
    for (qsizetype i = 1; i < displays.size(); ++i) {
        const double overlap = overlapArea(displays.at(i).visibleFrame, frame);
        // The strict comparison keeps the earlier display when two overlap equally.
        if (overlap > bestOverlap) {
            best = i;
            bestOverlap = overlap;
        }
    }
    // When nothing overlaps, best is still its starting value 0, so an actual intersection is
    // required before it counts as a match.
    if (displays.at(best).visibleFrame.intersects(frame))
        return displays.at(best);

    const auto distance = [&frame](const DisplayGeometry &display) {
        return std::hypot(display.visibleFrame.midX() - frame.midX(), display.visibleFrame.midY() - frame.midY());
    };
    qsizetype nearest = 0;
    double nearestDistance = distance(displays.first());
    for (qsizetype i = 1; i < displays.size(); ++i) {
        const double d = distance(displays.at(i));
        if (d < nearestDistance) {
            nearest = i;
            nearestDistance = d;
        }
    }
    return displays.at(nearest);
}

Rect DisplayGeometry::clampFrame(const Rect &frame, const Rect &bounds, Size minimumSize)
{
    // The minimum is applied first and the bounds last, so the bounds win: a minimum of 160 in
    // bounds 120 wide gives 120.
    const double width = std::min(bounds.width(), std::max(minimumSize.width, frame.width()));
    const double height = std::min(bounds.height(), std::max(minimumSize.height, frame.height()));
    // The width already fits, so maxX - width is never left of minX. In bounds from 0 to 1000, a
    // 400-wide frame at 800 moves to 600.
    const double x = std::min(bounds.maxX() - width, std::max(frame.minX(), bounds.minX()));
    const double y = std::min(bounds.maxY() - height, std::max(frame.minY(), bounds.minY()));
    return Rect(x, y, width, height);
}

QList<DisplayGeometry> DisplayGeometry::sortedForNavigation(QList<DisplayGeometry> displays)
{
    std::stable_sort(displays.begin(), displays.end(), [](const DisplayGeometry &a, const DisplayGeometry &b) {
        if (a.frame.minX() != b.frame.minX())
            return a.frame.minX() < b.frame.minX();
        return a.frame.minY() < b.frame.minY();
    });
    return displays;
}

Rect DisplayGeometry::frameOnAdjacentDisplay(WindowAction action, const QList<DisplayGeometry> &displays, const Rect &frame)
{
    const QList<DisplayGeometry> sorted = sortedForNavigation(displays);
    if (sorted.size() < 2)
        throw noAdjacentDisplay();

    const std::optional<DisplayGeometry> current = bestMatch(frame, sorted);
    if (!current)
        throw noAdjacentDisplay();
    const auto position = std::find_if(sorted.cbegin(), sorted.cend(), [&current](const DisplayGeometry &d) { return d.id == current->id; });
    if (position == sorted.cend())
        throw noAdjacentDisplay();

    const qsizetype count = sorted.size();
    const qsizetype step = action == WindowAction::nextDisplay ? 1 : -1;
    // Adding count keeps the left side of % from going negative: with three displays, stepping
    // back from position 0 gives (0 - 1 + 3) % 3 = 2.
    const DisplayGeometry &target = sorted.at((std::distance(sorted.cbegin(), position) + step + count) % count);

    // A frame at x 500, 1000 wide, in a visible frame from 0 to 2000 has fractions 0.25 and 0.5.
    // In a target starting at 2000 and 1000 wide it becomes x 2250, width 500.
    const Rect moved = NormalizedRect::fromFrame(frame, current->visibleFrame).toFrame(target.visibleFrame);
    return clampFrame(moved, target.visibleFrame, Size{160, 100});
}

std::optional<DisplayGeometry> DisplayGeometry::fromScreen(const ScreenInfo &screen)
{
    if (!screen.number)
        return std::nullopt;
    return DisplayGeometry{*screen.number, screen.frame, screen.visibleFrame, screen.backingScaleFactor};
}
