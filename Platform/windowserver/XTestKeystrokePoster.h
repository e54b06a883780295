// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "windowserver/KeystrokePoster.h"

#include <QByteArray>

#include <memory>

class XcbDisplay;

/*!
 * \brief Key presses through the XTest extension on the display's shared request connection: Control_L and the
 * key that gives "v" on the keyboard as mapped when the paste is posted (the keymap is kept and
 * read again after a mapping change). Without XTest, or without such a key, nothing is posted.
 *
 * A terminal (told by the class of the active window, isTerminal()) gets Shift+Insert, which
 * every one of them binds to pasting the primary selection, after this process's clipboard
 * content has been put on the primary selection as well; when the selection cannot be taken it
 * gets Ctrl+Shift+V, most terminals' clipboard paste.
 */
class XTestKeystrokePoster final : public KeystrokePoster
{
public:
    explicit XTestKeystrokePoster(const XcbDisplay &display);
    ~XTestKeystrokePoster() override;

    [[nodiscard]] bool isAvailable() const;
    void postPaste() override;

    //! Whether a window of WM_CLASS class \a windowClass is a terminal (any letter case).
    [[nodiscard]] static bool isTerminal(const QByteArray &windowClass);

private:
    struct Private;
    std::unique_ptr<Private> d;
};
