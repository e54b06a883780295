// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ClipboardPayload.h"

#include "pasteboard/Pasteboard.h"

#include <optional>

//! How clipboard payloads are read from and written to the desktop's clipboard types.
namespace PasteboardPayloads
{
/*!
 * \brief True when a type name marks the copy as concealed, transient, auto-generated or a
 * password ("x-kde-passwordManagerHint" included); only the names are looked at, never the data.
 */
[[nodiscard]] bool hasSensitiveMarker(const QStringList &types);
/*!
 * \brief The payload of the offered content, first found of: file URLs (uri-list, GNOME's
 * copied files), PNG, TIFF converted to PNG, a link with its text, RTF with the plain text,
 * non-empty plain text (not trimmed). Nothing when none is readable yet. Safe on any thread:
 * it touches only \a content (a reading runs it on the pasteboard's reader).
 */
[[nodiscard]] std::optional<ClipboardPayload> read(const PasteboardContent &content);
//! The types and bytes that put \a payload back on the clipboard, in writing order.
[[nodiscard]] QList<Pasteboard::Item> items(const ClipboardPayload &payload);
} // namespace PasteboardPayloads
