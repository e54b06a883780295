// SPDX-License-Identifier: GPL-3.0-or-later
#include "WorkspaceLaunchFeedback.h"

#include "AppState.h"
#include "ProfileService.h"
#include "TavikProfile.h"
#include "WorkspaceService.h"

#include <QPointer>

WorkspaceLaunchFeedback::Banner WorkspaceLaunchFeedback::banner(const WorkspaceLaunchResult &result, const QString &name)
{
    if (!result.issues.isEmpty())
        return {result.issues.join(u' '), AppBanner::Style::error};
    return {QStringLiteral("Launched ") + name, AppBanner::Style::success};
}

void WorkspaceLaunchFeedback::launchWorkspace(WorkspaceService &service, AppState &state, const std::shared_ptr<WorkspaceRecord> &workspace)
{
    service.launch(workspace, [weak = QPointer<AppState>(&state), workspace](const WorkspaceLaunchResult &result) {
        if (weak) {
            const Banner shown = banner(result, workspace->name());
            weak->showBanner(shown.message, shown.style);
        }
    });
}

void WorkspaceLaunchFeedback::launchProfile(ProfileService &service, AppState &state, const TavikProfile &profile)
{
    service.launch(profile, [weak = QPointer<AppState>(&state), name = profile.name](const WorkspaceLaunchResult &result) {
        if (weak) {
            const Banner shown = banner(result, name);
            weak->showBanner(shown.message, shown.style);
        }
    });
}
