// SPDX-License-Identifier: GPL-3.0-or-later
#include "ClipboardKinds.h"

#include "ClipboardKind.h"

// Answers QML's questions about a kind given as text: it is parsed first, and the shared kind
// functions are asked only when that succeeds.
QString ClipboardKinds::title(const QString &kind)
{
    const auto parsed = fromRawValue<ClipboardKind>(kind);
    return parsed ? clipboardKindTitle(*parsed) : QString();
}

QString ClipboardKinds::systemImage(const QString &kind)
{
    const auto parsed = fromRawValue<ClipboardKind>(kind);
    return parsed ? clipboardKindSystemImage(*parsed) : QString();
}

QString ClipboardKinds::itemTitle(const QString &preview, const QString &kind)
{
    const auto parsed = fromRawValue<ClipboardKind>(kind);
    // An unknown kind has no title to fall back on, so even a blank preview is returned.
    return parsed ? clipboardItemTitle(preview, *parsed) : preview;
}

#include "moc_ClipboardKinds.cpp"
