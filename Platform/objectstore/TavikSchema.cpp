// SPDX-License-Identifier: GPL-3.0-or-later
#include "TavikSchema.h"

const EntityDescription &TavikSchema::clipboardRecord()
{
    static const EntityDescription entity{
        QStringLiteral("ClipboardRecord"),
        QStringLiteral("clipboard_record"),
        {
            {QStringLiteral("id"), QStringLiteral("id"), AttributeType::uuid},
            {QStringLiteral("createdAt"), QStringLiteral("created_at"), AttributeType::date},
            {QStringLiteral("lastUsedAt"), QStringLiteral("last_used_at"), AttributeType::date},
            {QStringLiteral("kindRawValue"), QStringLiteral("kind_raw_value"), AttributeType::string},
            {QStringLiteral("sourceBundleIdentifier"), QStringLiteral("source_bundle_identifier"), AttributeType::string, true},
            {QStringLiteral("isPinned"), QStringLiteral("is_pinned"), AttributeType::boolean},
            {QStringLiteral("encryptedPayload"), QStringLiteral("encrypted_payload"), AttributeType::bytes},
            {QStringLiteral("fingerprint"), QStringLiteral("fingerprint"), AttributeType::string},
            {QStringLiteral("byteCount"), QStringLiteral("byte_count"), AttributeType::integer64},
        },
        {QStringLiteral("createdAt"), QStringLiteral("lastUsedAt")},
    };
    return entity;
}

const EntityDescription &TavikSchema::workspaceRecord()
{
    static const EntityDescription entity{
        QStringLiteral("WorkspaceRecord"),
        QStringLiteral("workspace_record"),
        {
            {QStringLiteral("id"), QStringLiteral("id"), AttributeType::uuid},
            {QStringLiteral("name"), QStringLiteral("name"), AttributeType::string},
            {QStringLiteral("createdAt"), QStringLiteral("created_at"), AttributeType::date},
            {QStringLiteral("updatedAt"), QStringLiteral("updated_at"), AttributeType::date},
            {QStringLiteral("entriesData"), QStringLiteral("entries_data"), AttributeType::bytes},
            {QStringLiteral("placementsData"), QStringLiteral("placements_data"), AttributeType::bytes},
        },
        {QStringLiteral("updatedAt"), QStringLiteral("createdAt"), QStringLiteral("name")},
    };
    return entity;
}

const SchemaDescription &TavikSchema::v1()
{
    static const SchemaDescription schema{QVersionNumber(1, 0, 0), {&clipboardRecord(), &workspaceRecord()}};
    return schema;
}
