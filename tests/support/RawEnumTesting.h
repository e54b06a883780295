// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "values/RawEnum.h"

#include <QStringList>
#include <QTest>

namespace RawEnumTesting
{
template<typename E>
QStringList rawValues()
{
    QStringList values;
    for (const E value : allCases<E>())
        values.append(rawValue(value));
    return values;
}

//! The raw values come in case order; each reads back as its case, the same text in another
//! letter case (or empty) as nothing; a case hashes as its raw value.
template<typename E>
void checkRawValues(const QStringList &expected)
{
    QCOMPARE(rawValues<E>(), expected);
    for (const E value : allCases<E>()) {
        QCOMPARE(fromRawValue<E>(rawValue(value)), std::optional(value));
        QVERIFY(!fromRawValue<E>(rawValue(value).toUpper()));
        QCOMPARE(qHash(value), qHash(rawValue(value)));
    }
    QVERIFY(!fromRawValue<E>(QString()));
}
} // namespace RawEnumTesting
