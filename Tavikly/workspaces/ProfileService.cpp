// SPDX-License-Identifier: GPL-3.0-or-later
#include "ProfileService.h"

ProfileService::ProfileService(WorkspaceService &workspaces, AppSettings &settings, QObject *parent)
    : QObject(parent)
    , m_workspaces(workspaces)
    , m_settings(settings)
{
}

void ProfileService::refresh()
{
    // No profile type yet: deriving one per workspace arrives with the profiles.
}

#include "moc_ProfileService.cpp"
