// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "WorkspaceSeeding.h"

class WorkspaceService;

//! The demonstration workspace, made through the workspace service.
class WorkspaceDemonstration final : public WorkspaceSeeding
{
public:
    explicit WorkspaceDemonstration(WorkspaceService &workspaces);

    void seedDemonstrationWorkspace(const QUrl &file) override;

private:
    WorkspaceService &m_workspaces;
};
