// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "WindowControlling.h"
#include "TavikError.h"

//! A window manager that has no windows and no displays; it records nothing and fails actions.
class FakeWindowControlling final : public WindowControlling
{
public:
    WindowSnapResult perform(WindowAction) override { throw TavikError::accessibilityPermissionRequired(); }
    QList<WindowSnapshot> windowSnapshots() override { return {}; }
    bool applyPlacement(const WindowPlacement &) override { return false; }
    QList<DisplayGeometry> currentDisplays() const override { return {}; }
    double primaryScreenMaxY() const override { return 0; }
};
