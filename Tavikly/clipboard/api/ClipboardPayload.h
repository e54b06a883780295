// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ClipboardKind.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>
#include <QVariantMap>

#include <optional>

/*!
 * \brief The content of one capture.
 *
 * Which fields a kind fills: text: plainText (never empty); richText: data (RTF) and the
 * offered plainText if any; url: plainText and exactly one URL; image: data (PNG); files:
 * the file URLs in clipboard order.
 */
struct ClipboardPayload {
    ClipboardKind kind = ClipboardKind::text;
    std::optional<QString> plainText;
    std::optional<QByteArray> data;
    QList<QUrl> urls;

    bool operator==(const ClipboardPayload &) const = default;

    //! The text every clipboard view shows for the payload; computed on demand.
    [[nodiscard]] QString preview() const;

    /*!
     * \brief The payload as keyed values: "kind" (raw value) and "urls" (absolute URL texts)
     * always, "plainText" (string) and "data" (bytes) only when present.
     *
     * This is the form that is sealed into a record; decode() reads it back.
     */
    [[nodiscard]] QVariantMap encode() const;
    /*!
     * \brief Reads keyed values written by encode().
     *
     * Requires "kind" and "urls"; fails on a kind that is none of the five raw values, on a
     * value of the wrong type and on a URL text that does not parse. \a error, when given,
     * says why.
     */
    [[nodiscard]] static std::optional<ClipboardPayload> decode(const QVariantMap &values, QString *error = nullptr);
};

//! \a bytes as the clipboard's views write a size ("1.2 MB": decimal units, one decimal).
[[nodiscard]] QString formattedByteCount(qint64 bytes);
