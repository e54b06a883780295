// SPDX-License-Identifier: GPL-3.0-or-later
#include "ClipboardKind.h"

#include "text/DisplayText.h"

// Turns a clipboard kind and a copy's preview into display text: a title and a symbol name fixed
// per kind, and row and label texts that use the cleaned preview and fall back to the kind's
// title.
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
    // Reached only by a value outside the enumerators; with no default above, a compiler can warn
    // when a new kind lacks a case.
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
    // A copy is another program's text: what a label cannot show (escapes, direction overrides) goes.
    const QString shown = DisplayText::clean(preview, clipboardShownLength, DisplayText::Lines::several);
    // Trimming serves the test only: a cleaned "  a" keeps its spaces, while "   " of kind url
    // gives "Link".
    return shown.trimmed().isEmpty() ? clipboardKindTitle(kind) : shown;
}

QString clipboardItemLabel(const QString &preview, ClipboardKind kind)
{
    const QString shown = DisplayText::clean(preview, clipboardShownLength, DisplayText::Lines::several);
    // Untrimmed, unlike the row title: a cleaned text of spaces alone stays as the label.
    return shown.isEmpty() ? clipboardKindTitle(kind) : shown;
}
