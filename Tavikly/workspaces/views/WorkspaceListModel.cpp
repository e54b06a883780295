// SPDX-License-Identifier: GPL-3.0-or-later
#include "WorkspaceListModel.h"

#include "WorkspaceService.h"

// Mirrors the service's workspaces as rows for QML. setService subscribes to the list signal,
// reset copies the shared pointers, and a change of one record refreshes just its own row. The
// copies keep listed records alive until the next reset, so data can dereference them.
WorkspaceListModel::WorkspaceListModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

void WorkspaceListModel::setService(WorkspaceService *service)
{
    if (m_service == service)
        return;
    disconnect(m_listConnection);
    m_service = service;
    if (service)
        m_listConnection = connect(service, &WorkspaceService::workspacesChanged, this, &WorkspaceListModel::reset);
    reset();
}

void WorkspaceListModel::reset()
{
    beginResetModel();
    // A record that stays listed survives the reset. Its old connection would add to the new one
    // and send dataChanged twice for one change.
    for (const QMetaObject::Connection &connection : std::as_const(m_recordConnections))
        disconnect(connection);
    m_recordConnections.clear();
    m_rows = m_service ? m_service->workspaces() : QList<std::shared_ptr<WorkspaceRecord>>();
    for (const std::shared_ptr<WorkspaceRecord> &record : std::as_const(m_rows)) {
        WorkspaceRecord *raw = record.get();
        m_recordConnections << connect(raw, &WorkspaceRecord::changed, this, [this, raw] {
            // The row is searched when the signal arrives, by address only, so the lambda stores
            // no row number and no owning pointer.
            for (int row = 0; row < m_rows.size(); ++row) {
                if (m_rows.at(row).get() == raw)
                    Q_EMIT dataChanged(index(row), index(row));
            }
        });
    }
    endResetModel();
}

int WorkspaceListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant WorkspaceListModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const WorkspaceRecord &record = *m_rows.at(index.row());
    switch (role) {
    case IdRole:
        return record.id().toString(QUuid::WithoutBraces);
    case NameRole:
    case Qt::DisplayRole:
        return record.name();
    case SummaryRole:
        return summary(record);
    default:
        return {};
    }
}

QHash<int, QByteArray> WorkspaceListModel::roleNames() const
{
    return {{IdRole, "workspaceId"}, {NameRole, "name"}, {SummaryRole, "summary"}};
}

int WorkspaceListModel::indexOf(const QString &id) const
{
    // Parsing makes letter case and braces irrelevant; malformed text gives a null id and so -1.
    const QUuid uuid(id);
    if (uuid.isNull())
        return -1;
    for (int row = 0; row < m_rows.size(); ++row) {
        if (m_rows.at(row)->id() == uuid)
            return row;
    }
    return -1;
}

QString WorkspaceListModel::summary(const WorkspaceRecord &record)
{
    // Three entries and one placement give "3 items · 1 windows".
    return QStringLiteral("%1 items \u00B7 %2 windows").arg(record.entries().size()).arg(record.placements().size());
}

#include "moc_WorkspaceListModel.cpp"
