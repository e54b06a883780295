// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtGlobal>

#include <memory>
#include <optional>

class XcbConnection;

/*!
 * \brief The keysyms of the live keyboard's keycodes, read over the process's shared xcb connection.
 *
 * firstLevelKeysym() gives what a key produces without Shift or any other level, so the keycode
 * of Shift+1 reads as the 1 key and that of Shift+K as k. A change of the keyboard mapping is
 * taken in before the next look-up. Without an X display nothing is known. Main thread only.
 */
class X11KeySymbols
{
public:
    X11KeySymbols();
    explicit X11KeySymbols(std::shared_ptr<XcbConnection> connection);
    ~X11KeySymbols();
    X11KeySymbols(const X11KeySymbols &) = delete;
    X11KeySymbols &operator=(const X11KeySymbols &) = delete;

    [[nodiscard]] bool isConnected() const;
    //! The keysym in the first column of \a keycode, or nothing for a keycode without one.
    [[nodiscard]] std::optional<quint32> firstLevelKeysym(quint32 keycode);
    //! Rings the display's bell at its base volume.
    void bell();

    //! One instance for the process, made on first use.
    [[nodiscard]] static X11KeySymbols &shared();

    //! Whether \a keysym is a modifier or lock key (Shift, Control, Alt, Super, Caps Lock, …).
    [[nodiscard]] static bool isModifierKeysym(quint32 keysym);

private:
    struct Private;
    std::unique_ptr<Private> d;
};
