// SPDX-License-Identifier: GPL-3.0-or-later
#include "ClipboardRecord.h"

// Maps one encrypted history entry between its fields and the object store. entity() fixes the
// order of the attributes, and attributeValues(), applyAttributeValues() and readStoredRow()
// address the fields by that same position, so a change to one of the four must be made in the
// others. Both factories start from a blank record and let one of the two readers fill it. The
// setters announce a change before and after making it, and do nothing when the value is the same.
ClipboardRecord::ClipboardRecord(const QUuid &id, const QDateTime &createdAt, const QDateTime &lastUsedAt, const QString &kindRawValue,
                                 const std::optional<QString> &sourceBundleIdentifier, bool isPinned,
                                 const QByteArray &encryptedPayload, const QString &fingerprint, qint64 byteCount)
    : m_id(id)
    , m_createdAt(createdAt)
    , m_lastUsedAt(lastUsedAt)
    , m_kindRawValue(kindRawValue)
    , m_sourceBundleIdentifier(sourceBundleIdentifier)
    , m_isPinned(isPinned)
    , m_encryptedPayload(encryptedPayload)
    , m_fingerprint(fingerprint)
    , m_byteCount(byteCount)
{
}

const EntityDescription &ClipboardRecord::entity()
{
    // Position ties an attribute to its field: fingerprint is eighth here, so it is values.at(7)
    // and row.attribute(7) below.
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

std::shared_ptr<ClipboardRecord> ClipboardRecord::fromAttributeValues(const QVariantList &values)
{
    // Guards the fixed reads at(0) to at(8): a list of eight or ten values gives null, which
    // ClipboardService::takeWritten() checks for.
    if (values.size() != entity().attributes.size())
        return nullptr;
    // Placeholders only: applyAttributeValues() overwrites all nine fields.
    auto record = std::make_shared<ClipboardRecord>(QUuid(), QDateTime(), QDateTime(), QString(), std::nullopt, false, QByteArray(),
                                                    QString(), 0);
    record->applyAttributeValues(values);
    return record;
}

std::shared_ptr<ClipboardRecord> ClipboardRecord::fromStoredRow(StoredRow &row)
{
    // No count is checked on this path, so the row must hold this entity's attributes in its
    // order.
    auto record = std::make_shared<ClipboardRecord>(QUuid(), QDateTime(), QDateTime(), QString(), std::nullopt, false, QByteArray(),
                                                    QString(), 0);
    record->readStoredRow(row);
    return record;
}

ClipboardKind ClipboardRecord::kind() const
{
    // The fallback changes only what is reported; the stored string keeps the unknown name.
    return fromRawValue<ClipboardKind>(m_kindRawValue).value_or(ClipboardKind::text);
}

void ClipboardRecord::setCreatedAt(const QDateTime &createdAt)
{
    // QDateTime compares moments, so the same instant given in another time zone counts as
    // unchanged.
    if (m_createdAt == createdAt)
        return;
    // The two calls bracket the assignment: the first runs while the old value is still in place,
    // the second once the new one is.
    willChange();
    m_createdAt = createdAt;
    didChange();
}

void ClipboardRecord::setLastUsedAt(const QDateTime &lastUsedAt)
{
    if (m_lastUsedAt == lastUsedAt)
        return;
    willChange();
    m_lastUsedAt = lastUsedAt;
    didChange();
}

void ClipboardRecord::setIsPinned(bool isPinned)
{
    if (m_isPinned == isPinned)
        return;
    willChange();
    m_isPinned = isPinned;
    didChange();
}

QVariantList ClipboardRecord::attributeValues() const
{
    // A missing source goes out as an invalid QVariant, so it stays distinct from a source that is
    // present but empty.
    return {
        QVariant::fromValue(m_id),
        m_createdAt,
        m_lastUsedAt,
        m_kindRawValue,
        m_sourceBundleIdentifier ? QVariant(*m_sourceBundleIdentifier) : QVariant(),
        m_isPinned,
        m_encryptedPayload,
        m_fingerprint,
        m_byteCount,
    };
}

void ClipboardRecord::applyAttributeValues(const QVariantList &values)
{
    // Fields are set directly, without willChange() or didChange(), unlike in the setters. The
    // list must already hold nine values.
    m_id = values.at(0).toUuid();
    m_createdAt = values.at(1).toDateTime();
    m_lastUsedAt = values.at(2).toDateTime();
    m_kindRawValue = values.at(3).toString();
    // Validity decides, not the text: an invalid value becomes nullopt again, the reverse of
    // attributeValues().
    m_sourceBundleIdentifier = values.at(4).isValid() ? std::optional<QString>(values.at(4).toString()) : std::nullopt;
    m_isPinned = values.at(5).toBool();
    m_encryptedPayload = values.at(6).toByteArray();
    m_fingerprint = values.at(7).toString();
    m_byteCount = values.at(8).toLongLong();
}

void ClipboardRecord::readStoredRow(StoredRow &row)
{
    // Each value is read straight into its typed field, with no QVariantList in between.
    row.attribute(0, m_id);
    row.attribute(1, m_createdAt);
    row.attribute(2, m_lastUsedAt);
    row.attribute(3, m_kindRawValue);
    row.attribute(4, m_sourceBundleIdentifier);
    row.attribute(5, m_isPinned);
    row.attribute(6, m_encryptedPayload);
    row.attribute(7, m_fingerprint);
    row.attribute(8, m_byteCount);
}

#include "moc_ClipboardRecord.cpp"
