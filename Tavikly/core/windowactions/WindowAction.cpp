// SPDX-License-Identifier: GPL-3.0-or-later
#include "WindowAction.h"

#include <algorithm>
#include <cmath>

// Gives each window action its display name, its symbol name and the frame it asks for. The two
// name lookups are plain switches over the action. For frames, targetFrame() first has
// usableWindowGap() limit the gap, insets the visible frame by the result, and then measures
// halves and thirds from that inset frame. No state is kept between calls, so each result depends
// on the arguments alone.
QString title(WindowAction action)
{
    switch (action) {
    case WindowAction::maximize:
        return QStringLiteral("Maximize");
    case WindowAction::restore:
        return QStringLiteral("Restore");
    case WindowAction::center:
        return QStringLiteral("Center");
    case WindowAction::leftHalf:
        return QStringLiteral("Left Half");
    case WindowAction::rightHalf:
        return QStringLiteral("Right Half");
    case WindowAction::topHalf:
        return QStringLiteral("Top Half");
    case WindowAction::bottomHalf:
        return QStringLiteral("Bottom Half");
    case WindowAction::topLeft:
        return QStringLiteral("Top Left");
    case WindowAction::topRight:
        return QStringLiteral("Top Right");
    case WindowAction::bottomLeft:
        return QStringLiteral("Bottom Left");
    case WindowAction::bottomRight:
        return QStringLiteral("Bottom Right");
    case WindowAction::leftThird:
        return QStringLiteral("Left Third");
    case WindowAction::centerThird:
        return QStringLiteral("Center Third");
    case WindowAction::rightThird:
        return QStringLiteral("Right Third");
    case WindowAction::leftTwoThirds:
        return QStringLiteral("Left Two Thirds");
    case WindowAction::rightTwoThirds:
        return QStringLiteral("Right Two Thirds");
    case WindowAction::previousDisplay:
        return QStringLiteral("Previous Display");
    case WindowAction::nextDisplay:
        return QStringLiteral("Next Display");
    case WindowAction::undo:
        return QStringLiteral("Undo Window Move");
    }
    // Reached only by a value that is no enumerator, such as a cast integer. The switch has no
    // default, so a compiler that warns about unhandled cases can point to a newly added action.
    return QString();
}

// Needs one case per action, like title(), and also gives an empty string for a value that is no
// enumerator.
QString systemImage(WindowAction action)
{
    switch (action) {
    case WindowAction::maximize:
        return QStringLiteral("arrow.up.left.and.arrow.down.right");
    case WindowAction::restore:
        return QStringLiteral("arrow.down.right.and.arrow.up.left");
    case WindowAction::center:
        return QStringLiteral("rectangle.center.inset.filled");
    case WindowAction::leftHalf:
        return QStringLiteral("rectangle.leadinghalf.inset.filled");
    case WindowAction::rightHalf:
        return QStringLiteral("rectangle.trailinghalf.inset.filled");
    case WindowAction::topHalf:
        return QStringLiteral("rectangle.tophalf.inset.filled");
    case WindowAction::bottomHalf:
        return QStringLiteral("rectangle.bottomhalf.inset.filled");
    case WindowAction::topLeft:
        return QStringLiteral("inset.filled.topleading.rectangle");
    case WindowAction::topRight:
        return QStringLiteral("inset.filled.toptrailing.rectangle");
    case WindowAction::bottomLeft:
        return QStringLiteral("inset.filled.bottomleading.rectangle");
    case WindowAction::bottomRight:
        return QStringLiteral("inset.filled.bottomtrailing.rectangle");
    case WindowAction::leftThird:
        return QStringLiteral("inset.filled.leadingthird.rectangle");
    case WindowAction::centerThird:
        return QStringLiteral("inset.filled.leftthird.middlethird.rightthird.rectangle");
    case WindowAction::rightThird:
        return QStringLiteral("inset.filled.trailingthird.rectangle");
    case WindowAction::leftTwoThirds:
        return QStringLiteral("inset.filled.leadinghalf.trailinghalf.rectangle");
    case WindowAction::rightTwoThirds:
        return QStringLiteral("inset.filled.trailinghalf.leadinghalf.rectangle");
    case WindowAction::previousDisplay:
        return QStringLiteral("arrow.left.to.line");
    case WindowAction::nextDisplay:
        return QStringLiteral("arrow.right.to.line");
    case WindowAction::undo:
        return QStringLiteral("arrow.uturn.backward");
    }
    return QString();
}

// Limits the gap by whichever dimension is tighter. For a visible frame of 1003 by 602, the width
// allows (1003 - 3) / 4 = 250 and the height (602 - 2) / 3 = 200, so a gap of 300 becomes 200
// while a gap of 10 stays 10.
double usableWindowGap(double gap, const Rect &visibleFrame)
{
    // "gap >= 0" is false for NaN; an infinite gap would inset the visible frame to nothing.
    if (!(gap >= 0) || !std::isfinite(gap))
        return 0;
    // Four gaps and three one-point thirds must fit across, three gaps and two one-point halves
    // down; any larger gap would push placements past the visible frame or turn them inside out.
    const double widest = (visibleFrame.width() - 3) / 4;
    const double tallest = (visibleFrame.height() - 2) / 3;
    // A frame narrower than 3 points or lower than 2 gives a negative limit, which is raised to 0
    // so that the inset never grows the frame.
    const double limit = std::max(0.0, std::min(widest, tallest));
    // An infinite limit means the frame sets no bound, so the gap, already known to be finite,
    // passes through.
    return std::isfinite(limit) ? std::min(gap, limit) : gap;
}

// Worked example for the cases below: a visible frame at (0, 0) of 1000 by 800 with gap 10 gives
// an inset frame at (10, 10) of 980 by 780, halves of 485 by 385 and thirds 320 wide.
Rect targetFrame(WindowAction action, const Rect &visibleFrame, const Rect &currentFrame, double gap)
{
    const Rect &v = visibleFrame;
    const double g = usableWindowGap(gap, v);
    const Rect r = v.insetBy(g, g);
    // Two halves share the length left after the one gap between them, and three thirds the length
    // left after two gaps. The floor of 1 matters for frames too small even with no gap: a width
    // of 1 would otherwise give halves of 0.5.
    const double halfW = std::max((r.width() - g) * 0.5, 1.0);
    const double halfH = std::max((r.height() - g) * 0.5, 1.0);
    const double thirdW = std::max((r.width() - 2 * g) / 3, 1.0);

    switch (action) {
    case WindowAction::maximize:
        // Uses the visible frame itself, not the inset one, so the window meets the edges whatever
        // the gap.
        return Rect(v.minX(), v.minY(), v.width(), v.height());
    case WindowAction::center: {
        // The window keeps its size unless it exceeds the inset frame. In the example, a window of
        // 1200 by 500 becomes 980 by 500 at (10, 150).
        const double w = std::min(r.width(), currentFrame.width());
        const double h = std::min(r.height(), currentFrame.height());
        return Rect(r.midX() - w * 0.5, r.midY() - h * 0.5, w, h);
    }
    case WindowAction::leftHalf:
        return Rect(r.minX(), r.minY(), halfW, r.height());
    case WindowAction::rightHalf:
        // Measured back from the right edge, so the window ends exactly there: in the example it
        // spans 505 to 990, one gap after the left half ends at 495.
        return Rect(r.maxX() - halfW, r.minY(), halfW, r.height());
    case WindowAction::topHalf:
        // With y upward, the top half hangs from maxY: in the example it starts at 790 - 385 =
        // 405, and the bottom half ends at 395.
        return Rect(r.minX(), r.maxY() - halfH, r.width(), halfH);
    case WindowAction::bottomHalf:
        return Rect(r.minX(), r.minY(), r.width(), halfH);
    case WindowAction::topLeft:
        return Rect(r.minX(), r.maxY() - halfH, halfW, halfH);
    case WindowAction::topRight:
        return Rect(r.maxX() - halfW, r.maxY() - halfH, halfW, halfH);
    case WindowAction::bottomLeft:
        return Rect(r.minX(), r.minY(), halfW, halfH);
    case WindowAction::bottomRight:
        return Rect(r.maxX() - halfW, r.minY(), halfW, halfH);
    case WindowAction::leftThird:
        return Rect(r.minX(), r.minY(), thirdW, r.height());
    case WindowAction::centerThird:
        // Skips one third and one gap: 10 + 320 + 10 = 340 in the example, so it ends at 660 and
        // the right third starts at 670.
        return Rect(r.minX() + thirdW + g, r.minY(), thirdW, r.height());
    case WindowAction::rightThird:
        return Rect(r.maxX() - thirdW, r.minY(), thirdW, r.height());
    case WindowAction::leftTwoThirds:
        // Two thirds also take in the gap between them, 2 * 320 + 10 = 650, so the right edge
        // falls at 660, the same as that of centerThird.
        return Rect(r.minX(), r.minY(), 2 * thirdW + g, r.height());
    case WindowAction::rightTwoThirds:
        // Starts where centerThird starts and ends at the right edge of the inset frame, 340 + 650
        // = 990 in the example.
        return Rect(r.minX() + thirdW + g, r.minY(), 2 * thirdW + g, r.height());
    case WindowAction::restore:
    case WindowAction::previousDisplay:
    case WindowAction::nextDisplay:
    case WindowAction::undo:
        return currentFrame;
    }
    // A value that is no enumerator leaves the window where it is.
    return currentFrame;
}
