// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

/*!
 * \brief Synthetic key presses sent to whatever window has the keyboard focus.
 *
 * Main thread only. XTestKeystrokePoster on X11; tests record the calls.
 */
class KeystrokePoster
{
public:
    virtual ~KeystrokePoster() = default;
    /*!
     * Sends the paste chord of the window in front (press and release): Ctrl+V, or in a
     * terminal, where Ctrl+V inserts the next key literally, Shift+Insert with the clipboard's
     * content on the primary selection too. Nothing, silently, when keys cannot be synthesised.
     */
    virtual void postPaste() = 0;
};
