// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "hotkeys/KeySymbols.h"

#include <memory>

class XcbDisplay;

/*!
 * \brief The keysyms of the live keyboard's keycodes, read over the display's shared request
 * connection.
 *
 * A change of the keyboard mapping is taken in before the next look-up. Without an X display
 * nothing is known. Main thread only.
 */
class X11KeySymbols final : public KeySymbols
{
public:
    explicit X11KeySymbols(const XcbDisplay &display);
    ~X11KeySymbols() override;
    X11KeySymbols(const X11KeySymbols &) = delete;
    X11KeySymbols &operator=(const X11KeySymbols &) = delete;

    [[nodiscard]] bool isConnected() const;
    [[nodiscard]] std::optional<quint32> firstLevelKeysym(quint32 keycode) override;
    void bell() override;

private:
    struct Private;
    std::unique_ptr<Private> d;
};
