// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ClipboardPayload.h"

#include <QString>

#include <optional>

/*!
 * \brief The clipboard history as other packages and the application reach it: a payload
 * recorded as a copy would be, and the history emptied. The clipboard's service implements it and
 * its package publishes it. Main thread only.
 */
class ClipboardHistory
{
public:
    virtual ~ClipboardHistory() = default;

    /*!
     * \brief Stores \a payload as the newest record (or refreshes the newest when it holds the
     * same content). \throws TavikError without the key or past the history's hard cap, and the
     * store's error when the save fails (nothing is then stored).
     */
    virtual void insert(const ClipboardPayload &payload, const std::optional<QString> &sourceBundleIdentifier) = 0;
    //! Deletes every record, pinned ones too. \throws the store's error when that cannot be saved.
    virtual void clearHistory() = 0;
};
