// SPDX-License-Identifier: GPL-3.0-or-later
#include "WindowPlacement.h"

#include "text/Uuid.h"
#include "text/Uuid.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <cmath>
#include <limits>

// Turns saved window placements into JSON and back, one at a time or as a whole list. The list
// functions are all or nothing: a single placement that cannot be written or read makes the whole
// call return nothing, so a caller never receives a shortened list. The frame part is delegated to
// NormalizedRect.
QJsonObject WindowPlacement::toJson() const
{
    // A quint32 fits exactly in a double, so the display number survives the trip through a JSON
    // number.
    return {
        {QStringLiteral("id"), uuidText(id)},
        {QStringLiteral("bundleIdentifier"), bundleIdentifier},
        {QStringLiteral("titleHint"), titleHint},
        {QStringLiteral("displayID"), double(displayID)},
        {QStringLiteral("normalizedFrame"), normalizedFrame.toJson()},
    };
}

std::optional<WindowPlacement> WindowPlacement::fromJson(const QJsonValue &json)
{
    if (!json.isObject())
        return std::nullopt;
    const QJsonObject object = json.toObject();
    const QJsonValue id = object.value(QStringLiteral("id"));
    const QJsonValue bundleIdentifier = object.value(QStringLiteral("bundleIdentifier"));
    const QJsonValue titleHint = object.value(QStringLiteral("titleHint"));
    const QJsonValue displayID = object.value(QStringLiteral("displayID"));
    if (!id.isString() || !bundleIdentifier.isString() || !titleHint.isString() || !displayID.isDouble())
        return std::nullopt;
    const double display = displayID.toDouble();
    // The range must be tested before the cast to quint32, which is undefined for values that do
    // not fit. 4294967295 passes; -1, 1.5 and 4294967296 are refused.
    if (display < 0 || display > double(std::numeric_limits<quint32>::max()) || std::floor(display) != display)
        return std::nullopt;
    const std::optional<QUuid> uuid = parseUuid(id.toString());
    const std::optional<NormalizedRect> frame = NormalizedRect::fromJson(object.value(QStringLiteral("normalizedFrame")));
    if (!uuid || !frame)
        return std::nullopt;
    return WindowPlacement{*uuid, bundleIdentifier.toString(), titleHint.toString(), quint32(display), *frame};
}

std::optional<QByteArray> WindowPlacement::encodeList(const QList<WindowPlacement> &placements)
{
    QJsonArray array;
    for (const WindowPlacement &placement : placements) {
        // JSON has no NaN or infinity, and broken UTF-16 would be changed on the way.
        if (!placement.normalizedFrame.isFinite() || !QStringView(placement.bundleIdentifier).isValidUtf16()
            || !QStringView(placement.titleHint).isValidUtf16())
            return std::nullopt;
        array.append(placement.toJson());
    }
    // An empty list is written as "[]", which differs from the nothing returned on failure.
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

std::optional<QList<WindowPlacement>> WindowPlacement::decodeList(const QByteArray &json)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !document.isArray())
        return std::nullopt;
    QList<WindowPlacement> placements;
    for (const QJsonValue &element : document.array()) {
        const std::optional<WindowPlacement> placement = fromJson(element);
        // An empty array never gets here and yields an empty list, not nothing.
        if (!placement)
            return std::nullopt;
        placements.append(*placement);
    }
    return placements;
}
