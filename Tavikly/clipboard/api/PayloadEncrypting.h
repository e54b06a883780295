// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ClipboardPayload.h"

#include <QByteArray>
#include <QString>

/*!
 * \brief What the clipboard store needs of its encryptor: sealing, opening and fingerprints.
 *
 * Synchronous; each operation can throw. seal() and fingerprint() also run on the clipboard's
 * sealing thread, beside main-thread calls: implementations keep no state that a call changes.
 */
class PayloadEncrypting
{
public:
    virtual ~PayloadEncrypting() = default;

    //! The sealed box of \a payload, for storage.
    [[nodiscard]] virtual QByteArray seal(const ClipboardPayload &payload) const = 0;
    //! The payload sealed in \a box. \throws TavikError (corruptedClipboardItem) when it cannot be opened.
    [[nodiscard]] virtual ClipboardPayload open(const QByteArray &box) const = 0;
    //! The text by which equal payloads are recognised without opening their boxes.
    [[nodiscard]] virtual QString fingerprint(const ClipboardPayload &payload) const = 0;
};
