// SPDX-License-Identifier: GPL-3.0-or-later
#include "WorkspaceRecord.h"

WorkspaceRecord::WorkspaceRecord(const QUuid &id, const QString &name, const QDateTime &createdAt, const QDateTime &updatedAt,
                                 const QByteArray &entriesData, const QByteArray &placementsData)
    : m_id(id)
    , m_name(name)
    , m_createdAt(createdAt)
    , m_updatedAt(updatedAt)
    , m_entriesData(entriesData)
    , m_placementsData(placementsData)
{
}

std::shared_ptr<WorkspaceRecord> WorkspaceRecord::make(const QString &requestedName, const QList<WorkspaceEntry> &entries,
                                                       const QList<WindowPlacement> &placements)
{
    QString name = requestedName.trimmed();
    if (name.isEmpty())
        name = QStringLiteral("Untitled Workspace");
    const QDateTime createdAt = QDateTime::currentDateTimeUtc();
    const QDateTime updatedAt = QDateTime::currentDateTimeUtc();
    return std::make_shared<WorkspaceRecord>(QUuid::createUuid(), name, createdAt, updatedAt,
                                             WorkspaceEntry::encodeList(entries).value_or(QByteArray()),
                                             WindowPlacement::encodeList(placements).value_or(QByteArray()));
}

const EntityDescription &WorkspaceRecord::entity()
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

std::shared_ptr<WorkspaceRecord> WorkspaceRecord::fromAttributeValues(const QVariantList &values)
{
    if (values.size() != entity().attributes.size())
        return nullptr;
    auto record = std::make_shared<WorkspaceRecord>(QUuid(), QString(), QDateTime(), QDateTime(), QByteArray(), QByteArray());
    record->applyAttributeValues(values);
    return record;
}

std::shared_ptr<WorkspaceRecord> WorkspaceRecord::fromStoredRow(StoredRow &row)
{
    auto record = std::make_shared<WorkspaceRecord>(QUuid(), QString(), QDateTime(), QDateTime(), QByteArray(), QByteArray());
    record->readStoredRow(row);
    return record;
}

void WorkspaceRecord::setName(const QString &name)
{
    if (m_name == name)
        return;
    willChange();
    m_name = name;
    didChange();
}

void WorkspaceRecord::setUpdatedAt(const QDateTime &updatedAt)
{
    if (m_updatedAt == updatedAt)
        return;
    willChange();
    m_updatedAt = updatedAt;
    didChange();
}

QList<WorkspaceEntry> WorkspaceRecord::entries() const
{
    return WorkspaceEntry::decodeList(m_entriesData).value_or(QList<WorkspaceEntry>());
}

void WorkspaceRecord::setEntries(const QList<WorkspaceEntry> &entries)
{
    willChange();
    m_entriesData = WorkspaceEntry::encodeList(entries).value_or(QByteArray());
    m_updatedAt = QDateTime::currentDateTimeUtc();
    didChange();
}

QList<WindowPlacement> WorkspaceRecord::placements() const
{
    return WindowPlacement::decodeList(m_placementsData).value_or(QList<WindowPlacement>());
}

void WorkspaceRecord::setPlacements(const QList<WindowPlacement> &placements)
{
    willChange();
    m_placementsData = WindowPlacement::encodeList(placements).value_or(QByteArray());
    m_updatedAt = QDateTime::currentDateTimeUtc();
    didChange();
}

QVariantList WorkspaceRecord::attributeValues() const
{
    return {QVariant::fromValue(m_id), m_name, m_createdAt, m_updatedAt, m_entriesData, m_placementsData};
}

void WorkspaceRecord::applyAttributeValues(const QVariantList &values)
{
    m_id = values.at(0).toUuid();
    m_name = values.at(1).toString();
    m_createdAt = values.at(2).toDateTime();
    m_updatedAt = values.at(3).toDateTime();
    m_entriesData = values.at(4).toByteArray();
    m_placementsData = values.at(5).toByteArray();
}

void WorkspaceRecord::readStoredRow(StoredRow &row)
{
    row.attribute(0, m_id);
    row.attribute(1, m_name);
    row.attribute(2, m_createdAt);
    row.attribute(3, m_updatedAt);
    row.attribute(4, m_entriesData);
    row.attribute(5, m_placementsData);
}

#include "moc_WorkspaceRecord.cpp"
