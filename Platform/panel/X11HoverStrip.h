// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "panel/HoverStrip.h"

#include <memory>

class XcbDisplay;

/*!
 * \brief HoverStrip on X11: an input-only, override-redirect window on a connection of its own,
 * raised over every window when it comes up, that selects the pointer's crossings. A leaving is
 * told only when the pointer stands outside the strip, as the crossing reports it; crossings the
 * server made after the strip was taken down (its own unmapping among them) are dropped. Without
 * a display it does nothing.
 */
class X11HoverStrip final : public HoverStrip
{
    Q_OBJECT

public:
    //! On a connection of its own to \a display.
    explicit X11HoverStrip(const XcbDisplay &display, QObject *parent = nullptr);
    ~X11HoverStrip() override;

    [[nodiscard]] bool isAvailable() const override;
    void show(const QRect &rect) override;
    void hide() override;
    [[nodiscard]] bool isShown() const override;
    //! The strip's window; XCB_WINDOW_NONE without a display.
    [[nodiscard]] quint32 window() const;

private:
    struct Private;
    std::unique_ptr<Private> d;
};
