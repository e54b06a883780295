// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "DisplayGeometry.h"
#include "WindowAction.h"
#include "WindowPlacement.h"
#include "WindowSnapResult.h"
#include "WindowSnapshot.h"

#include <QList>

/*!
 * \brief What other services may ask of the window manager: perform a window action, list the
 * windows for a saved layout, put one saved window back, and read the displays.
 *
 * The window catalogue and the workspaces hold the window manager through this; the environment
 * holds the service itself. Main thread only.
 */
class WindowControlling
{
public:
    virtual ~WindowControlling() = default;

    //! Performs \a action on the target window. \throws TavikError
    virtual WindowSnapResult perform(WindowAction action) = 0;
    //! Every movable window of every ordinary application, application by application; empty
    //! without accessibility trust.
    [[nodiscard]] virtual QList<WindowSnapshot> windowSnapshots() = 0;
    //! Moves the matching window to \a placement's place; whether it was written and confirmed.
    //! Never throws.
    virtual bool applyPlacement(const WindowPlacement &placement) = 0;
    //! The displays in display order (frame minX, then frame minY).
    [[nodiscard]] virtual QList<DisplayGeometry> currentDisplays() const = 0;
    //! The primary display's top edge in global coordinates; 0 without displays.
    [[nodiscard]] virtual double primaryScreenMaxY() const = 0;
};
