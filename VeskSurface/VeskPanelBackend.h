// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "VeskPanelInteractionMode.h"

#include "screens/Screens.h"

#include <QRectF>
#include <QSizeF>

#include <functional>
#include <optional>

class Vesk;

/*!
 * \brief The window side of the surface: one click-through panel over the top half of a screen,
 * holding the surface's root view.
 *
 * The state object (Vesk) decides when a panel is made, shown, faded out and closed, and which
 * parts of it take the pointer; a backend only carries that out. Rectangles are in the panel's
 * content coordinates: origin at its top-left corner, y growing downwards, in points, the same
 * space the root view reports the chrome in. Main thread only.
 */
class VeskPanelBackend
{
public:
    virtual ~VeskPanelBackend() = default;

    /*!
     * \brief Builds a fresh panel over the top half of \a screen, showing \a surface's root view,
     * and leaves it hidden. Any earlier panel is closed at once, without a fade.
     */
    virtual void setUp(Vesk &surface, const ScreenInfo &screen) = 0;
    //! Whether a panel exists (set up and not closed).
    [[nodiscard]] virtual bool hasWindow() const = 0;
    //! The screen the panel was set up on; nothing without a panel.
    [[nodiscard]] virtual std::optional<ScreenInfo> screen() const = 0;
    //! Shows the panel and fades its content in over 0.15 s; nothing without a panel.
    virtual void fadeIn() = 0;
    /*!
     * \brief Fades the panel's content out over 0.15 s and then calls \a completion.
     *
     * \a completion runs exactly once: when the fade ends, even if the panel was closed or set up
     * again meanwhile, and on a later turn of the main loop when there is nothing to fade.
     */
    virtual void fadeOut(std::function<void()> completion) = 0;
    //! Closes and drops the panel; nothing without one.
    virtual void close() = 0;
    //! The size of the panel's content; empty without a panel or before it is laid out.
    [[nodiscard]] virtual QSizeF containerSize() const = 0;
    //! Where the panel takes the pointer; clicks elsewhere reach the windows beneath.
    virtual void setInteractiveBounds(const QRectF &bounds) = 0;
    //! Where the panel accepts file drags.
    virtual void setDragReceptionBounds(const QRectF &bounds) = 0;
    /*!
     * \brief The two click rules of the current panel: whether a primary click on the chrome is
     * captured, and what a captured click does. Captured clicks never reach the content.
     */
    virtual void setClickHandlers(std::function<bool()> capturesPrimaryClick, std::function<void()> onPrimaryClick) = 0;
    //! Whether the panel may take the keyboard focus; interactive takes it at once, passive gives it back.
    virtual void setInteractionMode(VeskPanelInteractionMode mode) = 0;
};
