// SPDX-License-Identifier: GPL-3.0-or-later
#include "ShelfItem.h"

#include "text/Uuid.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <cmath>

namespace
{
// 2001-01-01 00:00:00 UTC, the stored times' zero, in milliseconds since 1970.
constexpr qint64 storedEpochMSecs = 978'307'200'000;
// Beyond this many seconds a stored time no longer fits milliseconds exactly.
constexpr double storedSecondsLimit = 0x1p53 / 1000;

// Puts the key in quotes before the reason, as in "id" is missing; ShelfService::load logs this
// text.
QString refusal(QLatin1String key, const char *what)
{
    return QStringLiteral("\"%1\" %2").arg(key, QLatin1String(what));
}

// A key that is missing or null reads as missing.
bool isAbsent(const QJsonValue &value)
{
    return value.isUndefined() || value.isNull();
}

// Foundation's Base64 reading: padded, no line breaks, nothing else.
std::optional<QByteArray> strictBase64(const QString &text)
{
    // Text without its padding is refused by length: QQ has two characters and fails, QQ== has
    // four and goes on to the decoder. Empty text passes and gives empty bytes, which is not the
    // same as no value.
    if (text.size() % 4 != 0)
        return std::nullopt;
    auto decoded = QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    return std::move(*decoded);
}
} // namespace

// The same text that toJson() stores, so the id a view sees matches the stored one.
QString ShelfItem::idText() const
{
    return uuidText(id);
}

QJsonObject ShelfItem::toJson() const
{
    // The time is written as seconds with a fraction: 978307201500 ms since 1970 becomes 1.5.
    QJsonObject json{
        {QStringLiteral("id"), idText()},
        {QStringLiteral("kind"), rawValue(kind)},
        {QStringLiteral("title"), title},
        {QStringLiteral("value"), value},
        {QStringLiteral("isPinned"), isPinned},
        {QStringLiteral("createdAt"), double(createdAt.toMSecsSinceEpoch() - storedEpochMSecs) / 1000},
        {QStringLiteral("availability"), rawValue(availability)},
    };
    // Tests for presence, not content, so a bookmark that is present but empty is written as empty
    // text and reads back as present.
    if (bookmarkData)
        json.insert(QStringLiteral("bookmarkData"), QString::fromLatin1(bookmarkData->toBase64()));
    // Inserted as a 64-bit integer, not a double, so orders above 2^53 keep their exact value.
    if (pinOrder)
        json.insert(QStringLiteral("pinOrder"), *pinOrder);
    return json;
}

// Stops at the first problem and returns its reason, never a half-read item. Keys it does not know
// are ignored, and toJson() will not write them back.
ShelfItemReading ShelfItem::fromJson(const QJsonValue &json, const QDateTime &now)
{
    if (!json.isObject())
        return {std::nullopt, QStringLiteral("the element is not a JSON object")};
    const QJsonObject object = json.toObject();
    ShelfItem item;

    // The required fields are checked together first, so the reads below can rely on texts being
    // there. A null counts as present here and is refused as not a text, unlike in the optional
    // fields.
    for (const QLatin1String key : {QLatin1String("id"), QLatin1String("kind"), QLatin1String("title"), QLatin1String("value")}) {
        if (!object.contains(key))
            return {std::nullopt, refusal(key, "is missing")};
        if (!object.value(key).isString())
            return {std::nullopt, refusal(key, "is not a text")};
    }
    const std::optional<QUuid> id = parseUuid(object.value(QLatin1String("id")).toString());
    if (!id)
        return {std::nullopt, refusal(QLatin1String("id"), "is not a UUID")};
    item.id = *id;
    const std::optional<ShelfItemKind> kind = fromRawValue<ShelfItemKind>(object.value(QLatin1String("kind")).toString());
    if (!kind)
        return {std::nullopt, refusal(QLatin1String("kind"), "is not a shelf item kind")};
    item.kind = *kind;
    item.title = object.value(QLatin1String("title")).toString();
    item.value = object.value(QLatin1String("value")).toString();

    // Only a JSON boolean will do: 1 or the text "true" refuses the element.
    if (const QJsonValue isPinned = object.value(QLatin1String("isPinned")); !isAbsent(isPinned)) {
        if (!isPinned.isBool())
            return {std::nullopt, refusal(QLatin1String("isPinned"), "is not true or false")};
        item.isPinned = isPinned.toBool();
    }

    // Set first as the fallback, then replaced when the element carries a time of its own.
    item.createdAt = now.toUTC();
    if (const QJsonValue createdAt = object.value(QLatin1String("createdAt")); !isAbsent(createdAt)) {
        // The range has to be checked before the conversion: within it the milliseconds stay under
        // 2^53 in size, so neither the rounding nor adding the epoch can overflow 64 bits.
        // Negative values are accepted and mean times before 2001.
        if (!createdAt.isDouble() || !(std::abs(createdAt.toDouble()) <= storedSecondsLimit))
            return {std::nullopt, refusal(QLatin1String("createdAt"), "is not a number of seconds in range")};
        // Rounded, not cut off, because a product can land just below the whole number: 1.005 *
        // 1000 is slightly under 1005, and cutting would lose a millisecond at each read.
        const auto msecs = static_cast<qint64>(std::llround(createdAt.toDouble() * 1000));
        item.createdAt = QDateTime::fromMSecsSinceEpoch(msecs + storedEpochMSecs, Qt::UTC);
    }

    if (const QJsonValue bookmark = object.value(QLatin1String("bookmarkData")); !isAbsent(bookmark)) {
        // A value that is not a string takes the same empty result as bad Base64, so one check
        // refuses both.
        item.bookmarkData = bookmark.isString() ? strictBase64(bookmark.toString()) : std::nullopt;
        if (!item.bookmarkData)
            return {std::nullopt, refusal(QLatin1String("bookmarkData"), "is not Base64 text")};
    }

    if (const QJsonValue availability = object.value(QLatin1String("availability")); !isAbsent(availability)) {
        const auto parsed = availability.isString() ? fromRawValue<ShelfItemAvailability>(availability.toString()) : std::nullopt;
        if (!parsed)
            return {std::nullopt, refusal(QLatin1String("availability"), "is not an availability")};
        item.availability = *parsed;
    }

    // For 2.5 the two calls answer 0 and 1, so the element is refused; for 7 both answer 7.
    // Negative orders are accepted.
    if (const QJsonValue pinOrder = object.value(QLatin1String("pinOrder")); !isAbsent(pinOrder)) {
        // toInteger() answers its default for a fraction or a number past 64 bits, so two
        // different defaults tell those apart from a true whole number.
        if (!pinOrder.isDouble() || pinOrder.toInteger(0) != pinOrder.toInteger(1))
            return {std::nullopt, refusal(QLatin1String("pinOrder"), "is not a 64-bit whole number")};
        item.pinOrder = pinOrder.toInteger();
    }
    return {item, QString()};
}

// All or nothing: one item with broken text fails the whole list, and ShelfService::store then
// leaves the stored value alone.
std::optional<QByteArray> ShelfItem::encodeList(const QList<ShelfItem> &items)
{
    QJsonArray array;
    for (const ShelfItem &item : items) {
        // JSON text is UTF-8: a broken UTF-16 text would be changed on the way, so it fails instead.
        if (!QStringView(item.title).isValidUtf16() || !QStringView(item.value).isValidUtf16())
            return std::nullopt;
        array.append(item.toJson());
    }
    // A slash occurs only inside strings in JSON text, so escaping every one keeps the text valid
    // and gives the stored form's "\/".
    return QJsonDocument(array).toJson(QJsonDocument::Compact).replace("/", "\\/");
}

// An empty array gives an empty list, which differs from the missing result for text that is not
// an array: ShelfService::load copies the stored value aside only in the second case.
std::optional<QList<ShelfItemReading>> ShelfItem::decodeList(const QByteArray &json, const QDateTime &now)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !document.isArray())
        return std::nullopt;
    QList<ShelfItemReading> readings;
    // Refused elements get a reading too, so positions match the stored array and the index that
    // ShelfService::load logs is the stored one.
    for (const QJsonValue &element : document.array())
        readings.append(fromJson(element, now));
    return readings;
}

#include "moc_ShelfItem.cpp"
