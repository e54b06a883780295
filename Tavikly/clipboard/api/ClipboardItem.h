// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ClipboardKind.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QUuid>

#include <optional>

/*!
 * \brief The decrypted, read-only view of one stored record, as every clipboard view shows it.
 *
 * Made only by the clipboard store, one per record, afresh on every reload.
 */
struct ClipboardItem {
    QUuid id;
    QDateTime createdAt;
    ClipboardKind kind = ClipboardKind::text;
    std::optional<QString> sourceBundleIdentifier;
    bool isPinned = false;
    //! The payload's preview, or the placeholder of a record that cannot be opened.
    QString preview;
    //! The payload's bytes when it is an image.
    std::optional<QByteArray> imageData;

    bool operator==(const ClipboardItem &) const = default;
};
