// SPDX-License-Identifier: GPL-3.0-or-later
#include "WorkspacesModule.h"

#include "AppServices.h"
#include "AppState.h"
#include "ProfileService.h"
#include "TToken.h"
#include "WorkspaceLaunchFeedback.h"
#include "WorkspaceService.h"
#include "WorkspaceViewServices.h"
#include "text/Uuid.h"

#include <QPointer>

const ModuleDescriptor &WorkspacesModule::staticDescriptor()
{
    static const ModuleDescriptor descriptor{
        ModuleID("workspaces"),
        QStringLiteral("Workspaces & Profiles"),
        QStringLiteral("Launch groups of apps, websites, and files, with optional layouts and focus profiles."),
        QStringLiteral("Restore apps, files, and layouts"),
        QStringLiteral("square.stack.3d.up"),
        &THue::magenta(),
        {},
        AppSection::workspaces,
        [](const ModulePermissionContext &) {
        return QList<PermissionRequirement>{{PermissionKind::accessibility, AppCapability::workspaceRestoration, PermissionUsage::required}};
    },
    };
    return descriptor;
}

namespace
{
QUrl viewURL(const char *file)
{
    return QUrl(QStringLiteral("qrc:/qt/qml/Tavikly/Workspaces/views/") + QLatin1String(file));
}

} // namespace

QList<CommandDescriptor> WorkspacesModule::commands(AppServices &environment)
{
    ProfileService &profiles = environment.service<ProfileService>();
    profiles.refresh();
    WorkspaceService &workspaces = environment.service<WorkspaceService>();
    // Resolved once, here: a command launches straight through its service, and does nothing
    // once the services are gone.
    const QPointer<WorkspaceService> workspaceService(&workspaces);
    const QPointer<ProfileService> profileService(&profiles);
    const QPointer<AppState> state(&environment.state());
    QList<CommandDescriptor> commands;
    for (const std::shared_ptr<WorkspaceRecord> &workspace : workspaces.workspaces()) {
        const QList<WorkspaceEntry> entries = workspace->entries();
        QStringList keywords;
        for (const WorkspaceEntry &entry : entries)
            keywords.append(entry.displayName);
        commands.append(CommandDescriptor(
            QStringLiteral("workspace.") + uuidText(workspace->id()), QStringLiteral("Launch ") + workspace->name(),
            QString::number(entries.size()) + QStringLiteral(" items"), CommandCategory::workspace, keywords,
            QStringLiteral("square.stack.3d.up"),
            {CommandSurface::menuBar, CommandSurface::dashboard, CommandSurface::vesk, CommandSurface::url}, [] { return true; },
            [workspaceService, state, workspace] {
                if (workspaceService && state)
                    WorkspaceLaunchFeedback::launchWorkspace(*workspaceService, *state, workspace);
            }));
    }
    for (const TavikProfile &profile : profiles.profiles()) {
        commands.append(CommandDescriptor(
            QStringLiteral("profile.") + uuidText(profile.id), QStringLiteral("Launch Profile: ") + profile.name, rawValue(profile.trigger),
            CommandCategory::workspace, {QStringLiteral("profile"), profile.name}, QStringLiteral("person.crop.rectangle.stack"),
            {CommandSurface::vesk, CommandSurface::url}, [] { return true; },
            [profileService, state, profile] {
                if (profileService && state)
                    WorkspaceLaunchFeedback::launchProfile(*profileService, *state, profile);
            }));
    }
    return commands;
}

ModuleStatus WorkspacesModule::status(AppServices &environment)
{
    return {QString::number(environment.service<WorkspaceService>().workspaces().size()) + QStringLiteral(" saved"), StatusPillTone::positive};
}

void WorkspacesModule::observe(AppServices &environment, QObject *context, const std::function<void()> &changed)
{
    WorkspaceService &workspaces = environment.service<WorkspaceService>();
    QObject::connect(&workspaces, &WorkspaceService::workspacesChanged, context, changed);
    QObject::connect(&workspaces, &WorkspaceService::isLaunchingChanged, context, changed);
}

std::optional<QUrl> WorkspacesModule::dashboardAccessory(AppServices &)
{
    return viewURL("WorkspacesDashboardView.qml");
}

std::optional<ModulePrimaryAction> WorkspacesModule::primaryAction(AppServices &environment)
{
    return ModulePrimaryAction{QStringLiteral("Open Workspaces"), [state = QPointer<AppState>(&environment.state())] {
                                   if (state)
                                       state->setSelectedSection(AppSection::workspaces);
                               }};
}

std::optional<QUrl> WorkspacesModule::pageView() const
{
    return viewURL("WorkspacesView.qml");
}

QList<ModuleMenuSection> WorkspacesModule::menuSections(AppServices &environment, const MenuBarActions &)
{
    if (environment.service<WorkspaceService>().workspaces().isEmpty())
        return {};
    return {{QStringLiteral("workspaces.recent"), 30, QStringLiteral("Workspaces"), false,
             std::pair(staticDescriptor().id, QStringLiteral("list")), viewURL("WorkspacesMenuRecent.qml")}};
}

std::optional<QUrl> WorkspacesModule::menuPanel(const QString &key, AppServices &, const MenuBarActions &)
{
    if (key != QLatin1String("list"))
        return std::nullopt;
    return viewURL("WorkspacesMenuPanel.qml");
}

QObject *WorkspacesModule::viewServices(AppServices &environment)
{
    return &environment.service<WorkspaceViewServices>();
}
