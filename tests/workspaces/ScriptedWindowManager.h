// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "TavikError.h"
#include "WindowControlling.h"

#include <functional>

/*!
 * A window manager whose windows and displays a test sets. applyPlacement records every
 * placement it is given and answers through \c places (false when unset).
 */
class ScriptedWindowManager final : public WindowControlling
{
public:
    WindowSnapResult perform(WindowAction) override { throw TavikError::accessibilityPermissionRequired(); }
    QList<WindowSnapshot> windowSnapshots() override { return snapshots; }
    bool applyPlacement(const WindowPlacement &placement) override
    {
        applied.append(placement);
        return places && places(placement);
    }
    QList<DisplayGeometry> currentDisplays() const override { return displays; }
    double primaryScreenMaxY() const override { return displays.isEmpty() ? 0 : displays.first().frame.maxY(); }

    QList<WindowSnapshot> snapshots;
    QList<DisplayGeometry> displays;
    std::function<bool(const WindowPlacement &)> places;
    QList<WindowPlacement> applied;
};
