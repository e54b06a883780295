// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "FakeHoverStrip.h"

#include "panel/PanelWindowing.h"

#include <QHash>
#include <QPointer>
#include <QStringList>

/*!
 * \brief Panel windowing that only records: the states asked for, the last input and bounding
 * shapes of each window, and the activations; a test plays the compositing manager, the drag
 * source and the pointer's buttons, and makes fake hover strips. Header only.
 */
class FakePanelWindowing final : public PanelWindowing
{
public:
    using PanelWindowing::PanelWindowing;

    //! Every call, as "states 42", "input 42", "bounding 42", "activate 7".
    QStringList calls;
    QHash<WId, QList<QRect>> inputShapes;
    //! The bounding shape of each window; nothing when it was last reset to the whole window.
    QHash<WId, std::optional<QRegion>> boundingShapes;
    bool compositor = true;
    WId active = 0;
    bool buttonHeld = false;
    //! The strip made last.
    QPointer<FakeHoverStrip> strip;

    [[nodiscard]] bool isAvailable() const override { return true; }
    void setPanelStates(WId window) override { calls << QStringLiteral("states %1").arg(window); }
    void setInputShape(WId window, const QList<QRect> &rects) override
    {
        calls << QStringLiteral("input %1").arg(window);
        inputShapes[window] = rects;
    }
    void setBoundingShape(WId window, const std::optional<QRegion> &region) override
    {
        calls << QStringLiteral("bounding %1").arg(window);
        boundingShapes[window] = region;
    }
    [[nodiscard]] bool isCompositorRunning() const override { return compositor; }
    [[nodiscard]] WId activeWindow() const override { return active; }
    void activate(WId window) override
    {
        calls << QStringLiteral("activate %1").arg(window);
        active = window;
    }
    [[nodiscard]] bool isPointerButtonHeld() const override { return buttonHeld; }
    //! A FakeHoverStrip, remembered in strip while it lives.
    [[nodiscard]] std::unique_ptr<HoverStrip> makeHoverStrip() override
    {
        auto made = std::make_unique<FakeHoverStrip>();
        strip = made.get();
        return made;
    }

    //! Plays a compositing manager starting (true) or stopping.
    void setCompositor(bool running)
    {
        compositor = running;
        Q_EMIT compositorChanged(running);
    }
    void startDrag()
    {
        buttonHeld = true;
        Q_EMIT dragStarted();
    }
};
