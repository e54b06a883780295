// SPDX-License-Identifier: GPL-3.0-or-later
#include "WorkspaceEntry.h"

#include "WorkspaceJson_p.h"
#include "text/Uuid.h"

#include <QJsonArray>
#include <QJsonDocument>

QJsonObject WorkspaceEntry::toJson() const
{
    QJsonObject json{
        {QStringLiteral("id"), WorkspaceJson::uuidText(id)},
        {QStringLiteral("kind"), rawValue(kind)},
        {QStringLiteral("displayName"), displayName},
        {QStringLiteral("value"), value},
    };
    if (bookmarkData)
        json.insert(QStringLiteral("bookmarkData"), QString::fromLatin1(bookmarkData->toBase64()));
    return json;
}

std::optional<WorkspaceEntry> WorkspaceEntry::fromJson(const QJsonValue &json)
{
    if (!json.isObject())
        return std::nullopt;
    const QJsonObject object = json.toObject();
    const QJsonValue id = object.value(QStringLiteral("id"));
    const QJsonValue kind = object.value(QStringLiteral("kind"));
    const QJsonValue displayName = object.value(QStringLiteral("displayName"));
    const QJsonValue value = object.value(QStringLiteral("value"));
    if (!id.isString() || !kind.isString() || !displayName.isString() || !value.isString())
        return std::nullopt;

    WorkspaceEntry entry;
    const std::optional<QUuid> uuid = parseUuid(id.toString());
    const std::optional<WorkspaceEntryKind> entryKind = fromRawValue<WorkspaceEntryKind>(kind.toString());
    if (!uuid || !entryKind)
        return std::nullopt;
    entry.id = *uuid;
    entry.kind = *entryKind;
    entry.displayName = displayName.toString();
    entry.value = value.toString();

    // An explicit null reads as no bookmark, like a missing key.
    const QJsonValue bookmark = object.value(QStringLiteral("bookmarkData"));
    if (bookmark.isString()) {
        const auto decoded = QByteArray::fromBase64Encoding(bookmark.toString().toLatin1(),
                                                            QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded || bookmark.toString().size() % 4 != 0)
            return std::nullopt;
        entry.bookmarkData = *decoded;
    } else if (!bookmark.isUndefined() && !bookmark.isNull()) {
        return std::nullopt;
    }
    return entry;
}

std::optional<QByteArray> WorkspaceEntry::encodeList(const QList<WorkspaceEntry> &entries)
{
    QJsonArray array;
    for (const WorkspaceEntry &entry : entries) {
        // JSON text is UTF-8: a broken UTF-16 text would be changed on the way, so it fails instead.
        if (!QStringView(entry.displayName).isValidUtf16() || !QStringView(entry.value).isValidUtf16())
            return std::nullopt;
        array.append(entry.toJson());
    }
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

std::optional<QList<WorkspaceEntry>> WorkspaceEntry::decodeList(const QByteArray &json)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !document.isArray())
        return std::nullopt;
    QList<WorkspaceEntry> entries;
    for (const QJsonValue &element : document.array()) {
        const std::optional<WorkspaceEntry> entry = fromJson(element);
        if (!entry)
            return std::nullopt;
        entries.append(*entry);
    }
    return entries;
}
