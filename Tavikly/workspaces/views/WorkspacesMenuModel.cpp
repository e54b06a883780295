// SPDX-License-Identifier: GPL-3.0-or-later
#include "WorkspacesMenuModel.h"

#include "AppServices.h"
#include "WorkspaceLaunchFeedback.h"
#include "WorkspaceService.h"

WorkspacesMenuModel::WorkspacesMenuModel(QObject *parent)
    : QObject(parent)
{
}

void WorkspacesMenuModel::setEnvironment(AppServices *environment)
{
    if (m_environment == environment)
        return;
    m_environment = environment;
    Q_EMIT environmentChanged();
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
    QVariantList rows;
    if (m_environment) {
        WorkspaceService &service = m_environment->service<WorkspaceService>();
        m_connections << connect(&service, &WorkspaceService::workspacesChanged, this, &WorkspacesMenuModel::rebuild);
        for (const std::shared_ptr<WorkspaceRecord> &workspace : service.workspaces()) {
            if (m_limit >= 0 && rows.size() >= m_limit)
                break;
            m_connections << connect(workspace.get(), &WorkspaceRecord::changed, this, &WorkspacesMenuModel::rebuild);
            rows.append(QVariantMap{{QStringLiteral("id"), workspace->id().toString(QUuid::WithoutBraces)},
                                    {QStringLiteral("name"), workspace->name()}});
        }
    }
    if (rows == m_rows)
        return;
    m_rows = rows;
    Q_EMIT rowsChanged();
}

void WorkspacesMenuModel::launch(const QString &id)
{
    if (!m_environment)
        return;
    const QUuid uuid(id);
    for (const std::shared_ptr<WorkspaceRecord> &workspace : m_environment->service<WorkspaceService>().workspaces()) {
        if (workspace->id() == uuid) {
            WorkspaceLaunchFeedback::launchWorkspace(*m_environment, workspace);
            return;
        }
    }
}

#include "moc_WorkspacesMenuModel.cpp"
