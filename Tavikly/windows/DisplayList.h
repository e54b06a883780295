// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "DisplayGeometry.h"

#include "screens/Screens.h"

#include <QList>

/*!
 * \brief The displays as window management sees them, read afresh at every call so a display
 * added, removed or moved between two actions is always seen.
 */
namespace DisplayList
{
//! The top edge of the primary display in global coordinates: the screen whose number is the
//! main display's, else the first screen; 0 without screens.
[[nodiscard]] double primaryScreenMaxY(Screens &screens);
//! Every screen that has a number, in display order (frame minX, then frame minY).
[[nodiscard]] QList<DisplayGeometry> currentDisplays(Screens &screens);
} // namespace DisplayList
