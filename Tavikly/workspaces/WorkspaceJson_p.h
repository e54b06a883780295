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

} // namespace WorkspaceJson
