// SPDX-License-Identifier: GPL-3.0-or-later
#include "ClipboardKind.h"

QString clipboardKindTitle(ClipboardKind kind)
{
    switch (kind) {
    case ClipboardKind::text:
        return QStringLiteral("Text");
    case ClipboardKind::richText:
        return QStringLiteral("Rich Text");
    case ClipboardKind::url:
        return QStringLiteral("Link");
    case ClipboardKind::image:
        return QStringLiteral("Image");
    case ClipboardKind::files:
        return QStringLiteral("Files");
    }
    return QString();
}

QString clipboardKindSystemImage(ClipboardKind kind)
{
    switch (kind) {
    case ClipboardKind::text:
        return QStringLiteral("text.alignleft");
    case ClipboardKind::richText:
        return QStringLiteral("textformat");
    case ClipboardKind::url:
        return QStringLiteral("link");
    case ClipboardKind::image:
        return QStringLiteral("photo");
    case ClipboardKind::files:
        return QStringLiteral("doc.on.doc");
    }
    return QString();
}

QString clipboardItemTitle(const QString &preview, ClipboardKind kind)
{
    return preview.trimmed().isEmpty() ? clipboardKindTitle(kind) : preview;
}

QString clipboardItemLabel(const QString &preview, ClipboardKind kind)
{
    return preview.isEmpty() ? clipboardKindTitle(kind) : preview;
}
