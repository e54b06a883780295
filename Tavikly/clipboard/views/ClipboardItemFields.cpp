// SPDX-License-Identifier: GPL-3.0-or-later
#include "ClipboardItemFields.h"

#include "ClipboardItem.h"

#include "text/DisplayText.h"

// Flattens one clipboard item into the value QML reads, resolving its kind to a raw value, title
// and symbol. The preview is cleaned and bounded for display, so it may differ from the item's own
// text.
ClipboardItemFields ClipboardItemFields::of(const ClipboardItem &item)
{
    ClipboardItemFields fields;
    fields.id = item.id.toString(QUuid::WithoutBraces);
    fields.createdAt = item.createdAt;
    fields.kind = rawValue(item.kind);
    fields.kindTitle = clipboardKindTitle(item.kind);
    fields.systemImage = clipboardKindSystemImage(item.kind);
    fields.title = clipboardItemTitle(item.preview, item.kind);
    fields.preview = DisplayText::clean(item.preview, clipboardShownLength, DisplayText::Lines::several);
    fields.sourceBundleIdentifier = item.sourceBundleIdentifier.value_or(QString());
    fields.isPinned = item.isPinned;
    // An item whose image bytes are present but empty counts as having no image.
    fields.hasImageData = item.imageData.has_value() && !item.imageData->isEmpty();
    return fields;
}

#include "moc_ClipboardItemFields.cpp"
