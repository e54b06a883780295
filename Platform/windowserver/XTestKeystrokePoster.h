// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "windowserver/KeystrokePoster.h"

#include <memory>

class XcbConnection;

/*!
 * \brief Key presses through the XTest extension on the process's shared connection: Control_L and the
 * key that gives "v" on the keyboard as mapped when the paste is posted (the keymap is kept and
 * read again after a mapping change). Without XTest, or without such a key, nothing is posted.
 */
class XTestKeystrokePoster final : public KeystrokePoster
{
public:
    XTestKeystrokePoster();
    explicit XTestKeystrokePoster(std::shared_ptr<XcbConnection> connection);
    ~XTestKeystrokePoster() override;

    [[nodiscard]] bool isAvailable() const;
    void postPaste() override;

private:
    struct Private;
    std::unique_ptr<Private> d;
};
