// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "objectstore/EntityDescription.h"

/*!
 * \brief The application's stored model: configuration "TavikSchemaV1", version 1.0.0.
 *
 * Two entities in this order: clipboard records, then workspace records. The record types
 * (ClipboardRecord, WorkspaceRecord) map their fields onto these attributes by position.
 */
namespace TavikSchema
{
inline const QString configurationName = QStringLiteral("TavikSchemaV1");

[[nodiscard]] const EntityDescription &clipboardRecord();
[[nodiscard]] const EntityDescription &workspaceRecord();
[[nodiscard]] const SchemaDescription &v1();
} // namespace TavikSchema
