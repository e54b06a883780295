// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <optional>

namespace DisplayCheck
{
/*!
 * Why Tavikly cannot start on this display, or nothing when it can: Qt would end the process
 * with an abort and its own words when the X11 platform has no display to open. A platform
 * other than xcb chosen in QT_QPA_PLATFORM is left to Qt.
 */
[[nodiscard]] std::optional<QString> missingX11Display();
} // namespace DisplayCheck
