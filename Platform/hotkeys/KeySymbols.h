// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtGlobal>

#include <optional>

/*!
 * \brief What the keyboard's keys produce, by keycode: the keysym a key gives without Shift or
 * any other level, so the keycode of Shift+1 reads as the 1 key and that of Shift+K as k.
 *
 * Main thread only. Implementations: X11KeySymbols (the server's keyboard mapping),
 * FakeKeySymbols in the tests.
 */
class KeySymbols
{
public:
    virtual ~KeySymbols() = default;

    //! The keysym in the first column of \a keycode, or nothing for a keycode without one.
    [[nodiscard]] virtual std::optional<quint32> firstLevelKeysym(quint32 keycode) = 0;
    //! Rings the display's bell at its base volume.
    virtual void bell() = 0;

    //! Whether \a keysym is a modifier or lock key (Shift, Control, Alt, Super, Caps Lock, …).
    [[nodiscard]] static bool isModifierKeysym(quint32 keysym);
};
