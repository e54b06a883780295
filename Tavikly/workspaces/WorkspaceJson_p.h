// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Shared by the JSON forms kept inside workspace records.

#include <QString>
#include <QUuid>

#include <optional>

namespace WorkspaceJson
{
//! The canonical 36-character form with upper-case digits.
inline QString uuidText(const QUuid &uuid)
{
    return uuid.toString(QUuid::WithoutBraces).toUpper();
}

//! Reads the 36-character form (either letter case); nothing for any other text.
inline std::optional<QUuid> parseUuid(const QString &text)
{
    if (text.size() != 36)
        return std::nullopt;
    const QUuid uuid = QUuid::fromString(text);
    if (uuid.isNull() && text != QLatin1String("00000000-0000-0000-0000-000000000000"))
        return std::nullopt;
    return uuid;
}
} // namespace WorkspaceJson
