// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "values/RawEnum.h"

#include <QJsonValue>
#include <QString>
#include <QStringList>

#include <optional>

//! A raw-valued case as JSON: the string of its raw value.
template<typename E>
[[nodiscard]] QJsonValue rawValueToJson(E value)
{
    return QJsonValue(rawValue(value));
}

/*!
 * \brief The case whose raw value \a json is, compared exactly (letter case included).
 *
 * Anything else, a string in another letter case, the empty string or a value that is not a
 * string, is data that cannot be read: nothing is returned and, when \a error is given, it is
 * set to a short reason naming the raw values that can be read.
 */
template<typename E>
[[nodiscard]] std::optional<E> rawValueFromJson(const QJsonValue &json, QString *error = nullptr)
{
    std::optional<E> value;
    if (json.isString())
        value = fromRawValue<E>(json.toString());
    if (!value && error) {
        QStringList known;
        for (const E candidate : allCases<E>())
            known.append(rawValue(candidate));
        const QString found = json.isString() ? QLatin1Char('"') + json.toString() + QLatin1Char('"') : QStringLiteral("a value that is not a string");
        *error = QStringLiteral("corrupted data: %1 is none of %2").arg(found, known.join(QStringLiteral(", ")));
    }
    return value;
}
