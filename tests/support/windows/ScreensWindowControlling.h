// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "WindowControlling.h"
#include "WindowManagerService.h"

#include "screens/Screens.h"

//! The displays of a Screens as the window manager lists them; actions are not its business.
class ScreensWindowControlling final : public WindowControlling
{
public:
    explicit ScreensWindowControlling(Screens &screens)
        : m_screens(screens)
    {
    }
    WindowSnapResult perform(WindowAction) override { return {}; }
    QList<WindowSnapshot> windowSnapshots() override { return {}; }
    bool applyPlacement(const WindowPlacement &) override { return false; }
    QList<DisplayGeometry> currentDisplays() const override { return WindowManagerService::currentDisplays(m_screens); }
    double primaryScreenMaxY() const override { return WindowManagerService::primaryScreenMaxY(m_screens); }

private:
    Screens &m_screens;
};
