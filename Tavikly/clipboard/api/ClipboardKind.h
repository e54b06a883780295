// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "values/RawEnum.h"

#include <QString>

//! What a clipboard entry holds, in declaration order; the raw value is the case name.
enum class ClipboardKind { text, richText, url, image, files };

template<>
struct RawEnumTraits<ClipboardKind> {
    static constexpr std::array<std::pair<ClipboardKind, const char *>, 5> cases{{
        {ClipboardKind::text, "text"},
        {ClipboardKind::richText, "richText"},
        {ClipboardKind::url, "url"},
        {ClipboardKind::image, "image"},
        {ClipboardKind::files, "files"},
    }};
};

//! "Text", "Rich Text", "Link", "Image", "Files".
[[nodiscard]] QString clipboardKindTitle(ClipboardKind kind);
//! The symbol name the kind is drawn with ("text.alignleft", …).
[[nodiscard]] QString clipboardKindSystemImage(ClipboardKind kind);
//! The most of a copy's preview that a row or a label shows.
inline constexpr qsizetype clipboardShownLength = 1024;
//! A row's title: \a preview as it may be shown (DisplayText) when it holds more than white
//! space, else the kind's title.
[[nodiscard]] QString clipboardItemTitle(const QString &preview, ClipboardKind kind);
//! A command's or menu row's label: \a preview as it may be shown unless that is empty, else the kind's title.
[[nodiscard]] QString clipboardItemLabel(const QString &preview, ClipboardKind kind);
