// SPDX-License-Identifier: GPL-3.0-or-later
#include "ModuleCatalog.h"
#include "PermissionRequirement.h"

// Works out what the enabled modules need from the module catalogue and the current preview and
// gesture settings. requirements() gathers the whole list; the other two methods call it afresh
// and keep only the entries with required usage, one reducing them to distinct kinds, the other to
// capability titles.
QList<PermissionRequirement> PermissionRequirement::requirements(const QSet<ModuleID> &enabledModules, WindowPreviewKind previewKind,
                                                                 bool gestureEnabled)
{
    const QSet<ModuleID> resolved = ModuleCatalog::resolveEnabledModules(enabledModules);
    const ModulePermissionContext context{previewKind, gestureEnabled};
    QList<PermissionRequirement> result;
    // Walks the catalogue and not the resolved set, because a QSet has no defined iteration order
    // and the result must keep the catalogue's.
    for (const ModuleDescriptor *descriptor : ModuleCatalog::descriptors()) {
        if (resolved.contains(descriptor->id))
            result.append(descriptor->permissions(context));
    }
    return result;
}

QList<PermissionKind> PermissionRequirement::requiredPermissions(const QSet<ModuleID> &enabledModules, WindowPreviewKind previewKind,
                                                                 bool gestureEnabled)
{
    // The set drops repeats: if two modules both require accessibility, it is held once. The loop
    // over permissionSetupOrder() below then restores a fixed order.
    QSet<PermissionKind> required;
    for (const PermissionRequirement &requirement : requirements(enabledModules, previewKind, gestureEnabled)) {
        if (requirement.usage == PermissionUsage::required)
            required.insert(requirement.permission);
    }
    QList<PermissionKind> result;
    for (PermissionKind kind : permissionSetupOrder()) {
        if (required.contains(kind))
            result.append(kind);
    }
    return result;
}

QStringList PermissionRequirement::requiredCapabilityTitles(PermissionKind kind, const QSet<ModuleID> &enabledModules,
                                                            WindowPreviewKind previewKind, bool gestureEnabled)
{
    QStringList titles;
    for (const PermissionRequirement &requirement : requirements(enabledModules, previewKind, gestureEnabled)) {
        if (requirement.permission == kind && requirement.usage == PermissionUsage::required)
            titles.append(capabilityTitle(requirement.capability));
    }
    return titles;
}
