// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QUuid>

#include <array>
#include <optional>

//! The 36-character hyphenated form with upper-case digits: how stored records and command ids write it.
inline QString uuidText(const QUuid &uuid)
{
    return uuid.toString(QUuid::WithoutBraces).toUpper();
}

//! Reads the 36-character hyphenated form (either letter case); nothing for any other text.
inline std::optional<QUuid> parseUuid(const QString &text)
{
    if (text.size() != 36)
        return std::nullopt;
    const QUuid uuid = QUuid::fromString(text);
    if (uuid.isNull() && text != QLatin1String("00000000-0000-0000-0000-000000000000"))
        return std::nullopt;
    return uuid;
}

namespace UuidDigits
{
// The value of each hexadecimal digit, -1 for every other byte.
inline constexpr auto values = [] {
    std::array<signed char, 256> table{};
    for (int c = 0; c < 256; ++c)
        table[c] = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
    return table;
}();
} // namespace UuidDigits

//! The same reading for Latin-1 text (a stored row's bytes), without QUuid's general parsing,
//! which the object store's fetch would pay per row.
inline std::optional<QUuid> parseUuid(QLatin1String text)
{
    if (text.size() != 36)
        return std::nullopt;
    uchar bytes[16];
    int byte = 0;
    for (int i = 0; i < 36;) {
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (text[i++] != QLatin1Char('-'))
                return std::nullopt;
            continue;
        }
        const int high = UuidDigits::values[uchar(text[i].toLatin1())];
        const int low = UuidDigits::values[uchar(text[i + 1].toLatin1())];
        if (high < 0 || low < 0)
            return std::nullopt;
        bytes[byte++] = uchar(high << 4 | low);
        i += 2;
    }
    const auto b = bytes;
    return QUuid(uint(b[0]) << 24 | uint(b[1]) << 16 | uint(b[2]) << 8 | b[3], ushort(b[4] << 8 | b[5]), ushort(b[6] << 8 | b[7]), b[8], b[9],
                 b[10], b[11], b[12], b[13], b[14], b[15]);
}
