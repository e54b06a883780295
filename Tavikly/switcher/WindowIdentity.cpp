// SPDX-License-Identifier: GPL-3.0-or-later
#include "WindowIdentity.h"

#include <limits>

namespace
{
// Both bounds are included, and the check is made on 64 bits, before a caller narrows the result.
// A value that is not a JSON number, a missing key's undefined value included, gives nothing. For
// 2.5 the two calls answer 0 and 1, so it is refused, not rounded.
std::optional<qint64> wholeNumber(const QJsonValue &value, qint64 minimum, qint64 maximum)
{
    // toInteger() answers its default for a fraction or a number past 64 bits, so two
    // different defaults tell those apart from a true whole number.
    if (!value.isDouble() || value.toInteger(0) != value.toInteger(1))
        return std::nullopt;
    const qint64 number = value.toInteger();
    if (number < minimum || number > maximum)
        return std::nullopt;
    return number;
}

std::optional<qint64> wholeNumber(const QJsonValue &value)
{
    return wholeNumber(value, std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max());
}
} // namespace

QJsonObject WindowIdentity::toJson() const
{
    QJsonObject json{
        {QStringLiteral("processIdentifier"), processIdentifier},
        {QStringLiteral("windowNumber"), windowNumber},
        {QStringLiteral("bundleIdentifier"), bundleIdentifier},
        {QStringLiteral("title"), title},
        {QStringLiteral("zOrder"), zOrder},
    };
    // The key follows presence, not content: an empty but present identifier is written, so
    // reading it back gives an equal identity.
    if (accessibilityIdentifier)
        json.insert(QStringLiteral("accessibilityIdentifier"), *accessibilityIdentifier);
    return json;
}

std::optional<WindowIdentity> WindowIdentity::fromJson(const QJsonValue &json)
{
    if (!json.isObject())
        return std::nullopt;
    const QJsonObject object = json.toObject();
    // Bounded to 32 bits so that the cast below loses nothing: 2147483648 is refused here, where
    // the cast alone would turn it negative.
    const auto processIdentifier = wholeNumber(object.value(QLatin1String("processIdentifier")), std::numeric_limits<qint32>::min(),
                                               std::numeric_limits<qint32>::max());
    const auto windowNumber = wholeNumber(object.value(QLatin1String("windowNumber")));
    const auto zOrder = wholeNumber(object.value(QLatin1String("zOrder")));
    const QJsonValue bundleIdentifier = object.value(QLatin1String("bundleIdentifier"));
    const QJsonValue title = object.value(QLatin1String("title"));
    // Empty texts pass; only a missing key or a wrong type fails the record.
    if (!processIdentifier || !windowNumber || !zOrder || !bundleIdentifier.isString() || !title.isString())
        return std::nullopt;

    WindowIdentity identity;
    identity.processIdentifier = static_cast<qint32>(*processIdentifier);
    identity.windowNumber = *windowNumber;
    identity.bundleIdentifier = bundleIdentifier.toString();
    identity.title = title.toString();
    identity.zOrder = *zOrder;
    const QJsonValue accessibilityIdentifier = object.value(QLatin1String("accessibilityIdentifier"));
    // A missing or null key leaves the optional empty, while any other type, such as a number,
    // refuses the whole record instead of dropping the field.
    if (accessibilityIdentifier.isString())
        identity.accessibilityIdentifier = accessibilityIdentifier.toString();
    else if (!accessibilityIdentifier.isUndefined() && !accessibilityIdentifier.isNull())
        return std::nullopt;
    return identity;
}
