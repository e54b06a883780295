// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "panel/HoverStrip.h"

#include <QList>
#include <QRect>

#include <optional>

/*!
 * \brief A hover strip that only records where it stands; a test plays the pointer coming onto
 * it and leaving it. Header only.
 */
class FakeHoverStrip final : public HoverStrip
{
public:
    using HoverStrip::HoverStrip;

    //! Where the strip stands; nothing while it is down.
    std::optional<QRect> shownRect;
    //! Every time it came up or moved, and went down (an empty rectangle), in order.
    QList<QRect> history;

    [[nodiscard]] bool isAvailable() const override { return true; }
    void show(const QRect &rect) override
    {
        if (shownRect == rect)
            return;
        shownRect = rect;
        history << rect;
    }
    void hide() override
    {
        if (!shownRect)
            return;
        shownRect.reset();
        history << QRect();
    }
    [[nodiscard]] bool isShown() const override { return shownRect.has_value(); }

    //! Plays the pointer coming onto the strip; as the real one, only while it is up.
    void enter()
    {
        if (shownRect)
            Q_EMIT pointerEntered();
    }
    //! Plays the pointer moving off it.
    void leave()
    {
        if (shownRect)
            Q_EMIT pointerLeft();
    }
};
