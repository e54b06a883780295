// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "geometry/Rect.h"
#include "screens/Screens.h"

#include <optional>

/*!
 * \brief Where the notch of a screen is, the block drawn in its place on a screen without one,
 * and the height of the top panel.
 *
 * Rectangles are in window management's global coordinates: origin at the bottom-left corner of
 * the primary screen, y growing upwards, in points; "top" is the larger y. Every function is a
 * pure function of its arguments.
 *
 * The pure notch rule reads a safe-area top inset and the two usable strips left and right of a
 * camera housing. X11 reports neither, so the screen forms, which read a ScreenInfo (frame and
 * visible frame) from Screens, never find a notch: a screen always gets the stand-in block.
 */
namespace VeskScreenGeometry
{
//! Width of the stand-in block.
inline constexpr double fallbackNotchWidth = 300;
//! Least height of the stand-in block.
inline constexpr double minimumFallbackHeight = 28;

/*!
 * \brief The gap between \a auxiliaryTopLeftArea and \a auxiliaryTopRightArea, flush with the
 * top of \a frame and \a safeAreaTop tall.
 *
 * Nothing unless the safe-area top is above 0, both areas are present and wider than 0, the left
 * one ends before the right one begins, and the gap is narrower than the frame.
 */
[[nodiscard]] std::optional<Rect> notchRect(const Rect &frame, double safeAreaTop, const std::optional<Rect> &auxiliaryTopLeftArea,
                                            const std::optional<Rect> &auxiliaryTopRightArea);
//! The notch of \a screen by the rule above; on X11 never one (no safe area, no side areas).
[[nodiscard]] std::optional<Rect> notchRect(const ScreenInfo &screen);
/*!
 * \brief The notch of \a screen, or else a block 300 wide, centred on the top edge and flush
 * with it, as tall as the top panel (menuBarHeight) but at least 28.
 */
[[nodiscard]] Rect notchRectOrFallback(const ScreenInfo &screen);
//! The top of \a frame less the top of \a visibleFrame; 0 when negative or not a number.
[[nodiscard]] double menuBarHeight(const Rect &frame, const Rect &visibleFrame);
} // namespace VeskScreenGeometry
