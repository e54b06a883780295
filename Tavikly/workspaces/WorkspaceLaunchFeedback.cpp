// SPDX-License-Identifier: GPL-3.0-or-later
#include "WorkspaceLaunchFeedback.h"

#include "AppEnvironment.h"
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
void show(const QPointer<AppEnvironment> &environment, const WorkspaceLaunchFeedback::Banner &banner)
{
    if (environment)
        environment->state().showBanner(banner.message, banner.style);
}
} // namespace

void WorkspaceLaunchFeedback::launchWorkspace(AppEnvironment &environment, const std::shared_ptr<WorkspaceRecord> &workspace)
{
    QPointer<AppEnvironment> weak(&environment);
    environment.workspaces().launch(workspace, [weak, workspace](const WorkspaceLaunchResult &result) {
        show(weak, banner(result, workspace->name()));
    });
}

void WorkspaceLaunchFeedback::launchProfile(AppEnvironment &environment, const TavikProfile &profile)
{
    QPointer<AppEnvironment> weak(&environment);
    const QString name = profile.name;
    environment.profiles().launch(profile, [weak, name](const WorkspaceLaunchResult &result) { show(weak, banner(result, name)); });
}
