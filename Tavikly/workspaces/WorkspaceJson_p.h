// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Shared by the JSON forms kept inside workspace records.

#include "text/Uuid.h"

#include <QString>
#include <QUuid>

#include <optional>

namespace WorkspaceJson
{
using ::uuidText;

} // namespace WorkspaceJson
