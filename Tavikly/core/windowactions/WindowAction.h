// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "geometry/Rect.h"
#include "values/RawEnum.h"

#include <QString>

/*!
 * \brief The window actions, in the order hot keys, commands and menus list them.
 *
 * The raw value (the case name) is the action's hot-key identifier, the suffix of its command
 * id ("window." + raw value) and what swipe tables and URL routes store.
 */
enum class WindowAction {
    maximize,
    restore,
    center,
    leftHalf,
    rightHalf,
    topHalf,
    bottomHalf,
    topLeft,
    topRight,
    bottomLeft,
    bottomRight,
    leftThird,
    centerThird,
    rightThird,
    leftTwoThirds,
    rightTwoThirds,
    previousDisplay,
    nextDisplay,
    undo,
};

template<>
struct RawEnumTraits<WindowAction> {
    static constexpr std::array<std::pair<WindowAction, const char *>, 19> cases{{
        {WindowAction::maximize, "maximize"},
        {WindowAction::restore, "restore"},
        {WindowAction::center, "center"},
        {WindowAction::leftHalf, "leftHalf"},
        {WindowAction::rightHalf, "rightHalf"},
        {WindowAction::topHalf, "topHalf"},
        {WindowAction::bottomHalf, "bottomHalf"},
        {WindowAction::topLeft, "topLeft"},
        {WindowAction::topRight, "topRight"},
        {WindowAction::bottomLeft, "bottomLeft"},
        {WindowAction::bottomRight, "bottomRight"},
        {WindowAction::leftThird, "leftThird"},
        {WindowAction::centerThird, "centerThird"},
        {WindowAction::rightThird, "rightThird"},
        {WindowAction::leftTwoThirds, "leftTwoThirds"},
        {WindowAction::rightTwoThirds, "rightTwoThirds"},
        {WindowAction::previousDisplay, "previousDisplay"},
        {WindowAction::nextDisplay, "nextDisplay"},
        {WindowAction::undo, "undo"},
    }};
};

//! The user-facing name: menus, commands, the pending banner and the snap notice.
[[nodiscard]] QString title(WindowAction action);
//! The symbol name drawn for the action (resolved to an icon by the symbol catalogue).
[[nodiscard]] QString systemImage(WindowAction action);

/*!
 * \brief The frame \a action asks for on a display with \a visibleFrame, for a window now at
 * \a currentFrame, with \a gap points around and between placements.
 *
 * Frames are in global coordinates with y upward. `maximize` fills the visible frame and ignores
 * the gap; the other placements use the visible frame inset by the gap. `restore`, `undo` and the
 * display moves are not placements and return \a currentFrame unchanged.
 *
 * The gap is used as stored in the settings, but made safe here: a negative or non-finite gap
 * counts as 0, and a gap too large for the visible frame is reduced to the largest one that still
 * leaves every third and half at least one point wide and high, so a placement is never inverted,
 * empty or outside the visible frame. No value is rounded.
 */
[[nodiscard]] Rect targetFrame(WindowAction action, const Rect &visibleFrame, const Rect &currentFrame, double gap);

//! The gap targetFrame() works with on \a visibleFrame for the stored \a gap (see there).
[[nodiscard]] double usableWindowGap(double gap, const Rect &visibleFrame);
