// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "hotkeys/GlobalHotKeys.h"

#include <memory>

class XcbDisplay;

/*!
 * \brief Global hot keys as passive key grabs on the X11 root window.
 *
 * A stored key code becomes a keysym through KeyCodeTable and then the live keyboard's keycode
 * (the first key that produces the keysym without a shift level). Every hot key is grabbed four
 * times: alone, with Lock, with the modifier that Num_Lock is bound to, and with both, so Caps
 * Lock and Num Lock never hide it. When the keyboard or modifier mapping changes, keys whose
 * keycode or lock variants moved are grabbed again.
 *
 * The server repeats a held key as a release and a press with the same timestamp; such a press
 * does not call the press handler.
 *
 * Uses an xcb connection of its own, read through a socket notifier on Qt's event loop, so it
 * works whichever Qt platform plugin runs. Without an X display every registration is refused
 * with status 0 and no reference.
 */
class X11GlobalHotKeys final : public GlobalHotKeys
{
public:
    //! On a connection of its own to \a display.
    explicit X11GlobalHotKeys(const XcbDisplay &display);
    ~X11GlobalHotKeys() override;
    X11GlobalHotKeys(const X11GlobalHotKeys &) = delete;
    X11GlobalHotKeys &operator=(const X11GlobalHotKeys &) = delete;

    [[nodiscard]] bool isConnected() const;

    void setPressHandler(PressHandler handler) override;
    Registration registerHotKey(quint32 keyCode, quint16 modifiers, quint32 numericID) override;
    void unregisterHotKey(Reference reference) override;

private:
    struct Private;
    std::unique_ptr<Private> d;
};
