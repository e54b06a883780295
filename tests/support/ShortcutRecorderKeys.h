// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "XTestKeyboard.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QList>
#include <QWindow>
#include <QString>
#include <QStringList>
#include <Qt>

// Only the keysym numbers are used from here; nothing is linked.
#include <X11/keysym.h>

#include <optional>

/*!
 * \brief One key press as a test writes it: "ctrl+alt+Left", "caps+super+k", "Escape".
 *
 * The last part names the key (a keysym from the small table below), the others the modifiers
 * held: shift, ctrl, alt, super, and caps for Caps Lock being on.
 */
struct RecorderKey {
    quint32 keysym = 0;
    Qt::KeyboardModifiers modifiers;
    //! The X state: Shift 0x1, Lock 0x2, Control 0x4, Mod1 0x8, Mod4 0x40.
    quint32 nativeModifiers = 0;
    //! The modifier keys' keysyms, for typing the press through XTest.
    QList<quint32> modifierKeysyms;
    bool capsLock = false;

    [[nodiscard]] static std::optional<RecorderKey> parse(const QString &text)
    {
        static const QList<std::pair<QString, quint32>> keys = {
            {"k", XK_k}, {"1", XK_1}, {"Left", XK_Left}, {"BackSpace", XK_BackSpace}, {"Delete", XK_Delete},
            {"Escape", XK_Escape}, {"Control_L", XK_Control_L}, {"Print", XK_Print}, {"space", XK_space},
        };
        RecorderKey key;
        const QStringList parts = text.split(QLatin1Char('+'));
        for (const QString &part : parts.first(parts.size() - 1)) {
            if (part == QLatin1String("shift")) {
                key.modifiers |= Qt::ShiftModifier;
                key.nativeModifiers |= 0x1;
                key.modifierKeysyms << XK_Shift_L;
            } else if (part == QLatin1String("ctrl")) {
                key.modifiers |= Qt::ControlModifier;
                key.nativeModifiers |= 0x4;
                key.modifierKeysyms << XK_Control_L;
            } else if (part == QLatin1String("alt")) {
                key.modifiers |= Qt::AltModifier;
                key.nativeModifiers |= 0x8;
                key.modifierKeysyms << XK_Alt_L;
            } else if (part == QLatin1String("super")) {
                key.modifiers |= Qt::MetaModifier;
                key.nativeModifiers |= 0x40;
                key.modifierKeysyms << XK_Super_L;
            } else if (part == QLatin1String("caps")) {
                key.nativeModifiers |= 0x2;
                key.capsLock = true;
            } else {
                return std::nullopt;
            }
        }
        for (const auto &[name, keysym] : keys) {
            if (name == parts.last())
                key.keysym = keysym;
        }
        if (key.keysym == 0)
            return std::nullopt;
        return key;
    }
};

/*!
 * Sends \a text ("ctrl+alt+Left") to \a window as a press and a release carrying the keyboard's
 * real keycode and X state, as Qt's xcb plugin hands them over; false when the key is unknown.
 */
inline bool sendRecorderKey(QWindow *window, XTestKeyboard &keyboard, const QString &text)
{
    const std::optional<RecorderKey> key = RecorderKey::parse(text);
    const xcb_keycode_t keycode = key ? keyboard.keycode(key->keysym) : 0;
    if (keycode == 0)
        return false;
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, key->modifiers, keycode, 0, key->nativeModifiers);
    QCoreApplication::sendEvent(window, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, key->modifiers, keycode, 0, key->nativeModifiers);
    QCoreApplication::sendEvent(window, &release);
    return true;
}
