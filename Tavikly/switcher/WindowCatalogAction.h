// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

/*!
 * \brief What the catalogue can do to one of its windows; the numbers are fixed.
 *
 * raise does exactly what focus does. closeAllWindows and minimizeAllWindows act on every
 * catalogued window of the window's application.
 */
enum class WindowCatalogAction {
    focus = 0,
    close = 1,
    minimize = 2,
    raise = 3,
    toggleFullScreen = 4,
    quit = 5,
    closeAllWindows = 6,
    minimizeAllWindows = 7,
};
