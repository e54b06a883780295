// SPDX-License-Identifier: GPL-3.0-or-later
#include "WorkspacesMenuModel.h"

#include "WorkspaceService.h"

// Turns the service's workspaces into rows of id and name for QML, and launches one by its id. New
// services, a new limit, the service's own signal and a listed record's change all lead to
// rebuild(), which reads the list again and resets the model when the rows differ.
WorkspacesMenuModel::WorkspacesMenuModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

void WorkspacesMenuModel::setServices(WorkspaceViewServices *services)
{
    if (m_services == services)
        return;
    m_services = services;
    Q_EMIT servicesChanged();
    rebuild();
}

void WorkspacesMenuModel::setLimit(int limit)
{
    if (m_limit == limit)
        return;
    m_limit = limit;
    Q_EMIT limitChanged();
    rebuild();
}

void WorkspacesMenuModel::rebuild()
{
    m_connections.clear();
    QList<Row> rows;
    if (m_services) {
        WorkspaceService &service = m_services->workspaces();
        m_connections << connect(&service, &WorkspaceService::workspacesChanged, this, &WorkspacesMenuModel::rebuild);
        for (const std::shared_ptr<WorkspaceRecord> &workspace : service.workspaces()) {
            // A negative limit takes every workspace. With a limit of 3 and five workspaces the
            // loop stops before the fourth, so the last two get neither a row nor a connection; a
            // limit of 0 gives no rows.
            if (m_limit >= 0 && rows.size() >= m_limit)
                break;
            m_connections << connect(workspace.get(), &WorkspaceRecord::changed, this, &WorkspacesMenuModel::rebuild);
            rows.append({workspace->id(), workspace->name()});
        }
    }
    // Rows compare by id and name, so a record that changed in some other way causes no reset. The
    // connections made above stay in place either way.
    if (rows == m_rows)
        return;
    const int before = count();
    beginResetModel();
    m_rows = rows;
    endResetModel();
    if (count() != before)
        Q_EMIT countChanged();
}

int WorkspacesMenuModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : count();
}

QVariant WorkspacesMenuModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Row &row = m_rows.at(index.row());
    switch (role) {
    case WorkspaceIdRole:
        return row.id.toString(QUuid::WithoutBraces);
    case NameRole:
    case Qt::DisplayRole:
        return row.name;
    default:
        return {};
    }
}

QHash<int, QByteArray> WorkspacesMenuModel::roleNames() const
{
    return {{WorkspaceIdRole, "workspaceId"}, {NameRole, "name"}};
}

void WorkspacesMenuModel::launch(const QString &id)
{
    if (!m_services)
        return;
    const QUuid uuid(id);
    for (const std::shared_ptr<WorkspaceRecord> &workspace : m_services->workspaces().workspaces()) {
        if (workspace->id() == uuid) {
            m_services->launchWorkspace(workspace);
            return;
        }
    }
}

#include "moc_WorkspacesMenuModel.cpp"
