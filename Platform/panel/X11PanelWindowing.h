// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "panel/PanelWindowing.h"

#include <memory>

class XcbDisplay;

/*!
 * \brief PanelWindowing on X11: EWMH states, XFixes shapes, and a connection of its own that
 * follows the owners of the compositing manager's selection and of XdndSelection, and RandR's
 * screen changes. Without a display, or a server lacking XFixes 2, it does nothing.
 */
class X11PanelWindowing final : public PanelWindowing
{
    Q_OBJECT

public:
    //! On a connection of its own to \a display.
    explicit X11PanelWindowing(const XcbDisplay &display, QObject *parent = nullptr);
    ~X11PanelWindowing() override;

    [[nodiscard]] bool isAvailable() const override;
    void setPanelStates(WId window) override;
    void setInputShape(WId window, const QList<QRect> &rects) override;
    void setBoundingShape(WId window, const std::optional<QRegion> &region) override;
    [[nodiscard]] bool isCompositorRunning() const override;
    [[nodiscard]] WId activeWindow() const override;
    void activate(WId window) override;
    [[nodiscard]] bool isPointerButtonHeld() const override;
    //! An X11HoverStrip on a connection of its own to the same display.
    [[nodiscard]] std::unique_ptr<HoverStrip> makeHoverStrip() override;

private:
    struct Private;
    std::unique_ptr<Private> d;
};
