// SPDX-License-Identifier: GPL-3.0-or-later
#include "ProfileService.h"

#include "AppSettings.h"
#include "text/Uuid.h"

namespace
{
// Fixed for good: every stored link to a profile depends on it.
const QUuid profileNamespace(QStringLiteral("{9b1f4c62-3e7a-4d25-8f0b-6a2c71d8e4f3}"));
} // namespace

ProfileService::ProfileService(WorkspaceService &workspaces, AppSettings &settings, QObject *parent)
    : QObject(parent)
    , m_workspaces(workspaces)
    , m_settings(settings)
{
}

QUuid ProfileService::profileID(const QUuid &workspaceID)
{
    return QUuid::createUuidV5(profileNamespace, uuidText(workspaceID));
}

void ProfileService::refresh()
{
    QList<TavikProfile> profiles;
    for (const std::shared_ptr<WorkspaceRecord> &workspace : m_workspaces.workspaces())
        profiles.append({profileID(workspace->id()), workspace->name(), workspace->id(), m_settings.enabledModules(), ProfileTrigger::manual});
    if (profiles == m_profiles)
        return;
    m_profiles = profiles;
    Q_EMIT profilesChanged();
}

void ProfileService::launch(const TavikProfile &profile, WorkspaceService::LaunchCompletion completion)
{
    refresh();
    if (profile.workspaceID) {
        for (const std::shared_ptr<WorkspaceRecord> &workspace : m_workspaces.workspaces()) {
            if (workspace->id() == *profile.workspaceID) {
                m_workspaces.launch(workspace, std::move(completion));
                return;
            }
        }
    }
    completion({0, 0, {noMatchingWorkspace}});
}

#include "moc_ProfileService.cpp"
