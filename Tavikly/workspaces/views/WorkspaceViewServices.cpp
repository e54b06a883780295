// SPDX-License-Identifier: GPL-3.0-or-later
#include "WorkspaceViewServices.h"

#include "WorkspaceLaunchFeedback.h"

// Bundles references to the workspace service, app state and system workspace for the views, and
// hands launches to WorkspaceLaunchFeedback with the first two.
WorkspaceViewServices::WorkspaceViewServices(WorkspaceService &workspaces, AppState &state, SystemWorkspace &system, QObject *parent)
    : QObject(parent)
    , m_workspaces(workspaces)
    , m_state(state)
    , m_system(system)
{
}

void WorkspaceViewServices::launchWorkspace(const std::shared_ptr<WorkspaceRecord> &workspace) const
{
    WorkspaceLaunchFeedback::launchWorkspace(m_workspaces, m_state, workspace);
}

#include "moc_WorkspaceViewServices.cpp"
