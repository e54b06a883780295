// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtGlobal>

#include <algorithm>
#include <optional>

//! The height of the command centre's panel, which the tray's scene sizes its window to.
namespace MenuBarPanelSize
{
inline constexpr qreal defaultHeight = 680;
inline constexpr qreal minimumHeight = 420;
//! What the panel leaves free of the screen's visible height.
inline constexpr qreal screenMargin = 56;

//! The visible height less 56, at most 680, at least 420; 680 without a screen.
[[nodiscard]] inline qreal height(std::optional<qreal> visibleHeight)
{
    if (!visibleHeight)
        return defaultHeight;
    return std::max(minimumHeight, std::min(defaultHeight, *visibleHeight - screenMargin));
}
} // namespace MenuBarPanelSize
