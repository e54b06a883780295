// SPDX-License-Identifier: GPL-3.0-or-later
#include "WorkspacesModule.h"

#include "AppEnvironment.h"
#include "TToken.h"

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
    return QUrl(QStringLiteral("qrc:/qt/qml/Tavikly/workspaces/views/") + QLatin1String(file));
}
} // namespace

std::optional<QUrl> WorkspacesModule::pageView() const
{
    return viewURL("WorkspacesView.qml");
}

QObject *WorkspacesModule::viewServices(AppEnvironment &environment)
{
    return &environment;
}
