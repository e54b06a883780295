// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringView>

#include <array>
#include <optional>
#include <utility>

/*!
 * \brief Raw string values for enumerations.
 *
 * An enumeration opts in by specialising RawEnumTraits with a constexpr array `cases` of
 * {case, raw value} pairs in declaration order; rawValue(), fromRawValue() and allCases()
 * then work for it. Parsing is exact and case-sensitive.
 */
template<typename E>
struct RawEnumTraits;

template<typename E>
[[nodiscard]] QString rawValue(E value)
{
    for (const auto &[candidate, raw] : RawEnumTraits<E>::cases) {
        if (candidate == value)
            return QString::fromLatin1(raw);
    }
    return QString();
}

template<typename E>
[[nodiscard]] std::optional<E> fromRawValue(QStringView raw)
{
    for (const auto &[candidate, name] : RawEnumTraits<E>::cases) {
        if (raw == QLatin1String(name))
            return candidate;
    }
    return std::nullopt;
}

template<typename E>
[[nodiscard]] constexpr auto allCases()
{
    std::array<E, RawEnumTraits<E>::cases.size()> result{};
    for (std::size_t i = 0; i < result.size(); ++i)
        result[i] = RawEnumTraits<E>::cases[i].first;
    return result;
}
