// SPDX-License-Identifier: GPL-3.0-or-later
#include "WorkspaceLaunchFeedback.h"

#include "AppServices.h"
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

namespace
{
void show(const WeakAppServices &environment, const WorkspaceLaunchFeedback::Banner &banner)
{
    if (environment)
        environment->state().showBanner(banner.message, banner.style);
}
} // namespace

void WorkspaceLaunchFeedback::launchWorkspace(AppServices &environment, const std::shared_ptr<WorkspaceRecord> &workspace)
{
    launchWorkspace(environment.service<WorkspaceService>(), environment.state(), workspace);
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

void WorkspaceLaunchFeedback::launchProfile(AppServices &environment, const TavikProfile &profile)
{
    const WeakAppServices weak(environment);
    const QString name = profile.name;
    environment.service<ProfileService>().launch(profile, [weak, name](const WorkspaceLaunchResult &result) { show(weak, banner(result, name)); });
}
