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
    //! Sends Ctrl+V (press and release); nothing, silently, when keys cannot be synthesised.
    virtual void postPaste() = 0;
};
