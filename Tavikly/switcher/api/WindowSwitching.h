// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class AppearanceController;

/*!
 * \brief What the application asks of the window switcher beyond its chord: the panel shown
 * from a launch option, and the appearance it draws in. The switcher's controller implements it.
 * Main thread only.
 */
class WindowSwitching
{
public:
    virtual ~WindowSwitching() = default;

    //! Shows the panel over visible windows only, the first selected, without watching the modifier.
    virtual void showStaticPanel() = 0;
    //! The appearance the panel made from now on draws in: the application's, handed down before any panel is made.
    virtual void setAppearance(AppearanceController *appearance) = 0;
};
