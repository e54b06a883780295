// SPDX-License-Identifier: GPL-3.0-or-later
#include "TileStatus.h"

// Reduces the required permissions to two findings, the first missing kind and a pending relaunch,
// then picks the pill and button from them by priority.
TileStatus tileStatus(const QList<PermissionRequirement> &requirements, const QHash<PermissionKind, PermissionState> &states,
                      const ModuleStatus &moduleStatus, const std::optional<QString> &primaryActionTitle)
{
    std::optional<PermissionKind> missing;
    bool waitingForRelaunch = false;
    for (const PermissionRequirement &requirement : requirements) {
        if (requirement.usage != PermissionUsage::required)
            continue;
        const auto known = states.constFind(requirement.permission);
        // Not read yet: the module's own status stands until the dashboard knows better.
        if (known == states.cend())
            continue;
        // The scan goes on after a relaunch state, so a missing permission later in the list still
        // wins: requiresRelaunch followed by an ungranted kind gives "Needs permission".
        if (*known == PermissionState::requiresRelaunch)
            waitingForRelaunch = true;
        else if (*known != PermissionState::granted && !missing)
            missing = requirement.permission;
    }

    TileStatus status;
    if (missing) {
        status.text = QStringLiteral("Needs permission");
        status.tone = StatusPillTone::caution;
        status.button = TileStatus::Button::openPermissions;
        status.buttonTitle = QStringLiteral("Open Permissions");
        status.help = QStringLiteral("Open permissions for ") + permissionTitle(*missing);
        return status;
    }
    if (waitingForRelaunch) {
        status.text = QStringLiteral("Enabled — reopen");
        status.tone = StatusPillTone::neutral;
    } else {
        status.text = moduleStatus.text;
        status.tone = moduleStatus.tone;
    }
    // A pending relaunch does not withhold the primary action; without a title the button stays
    // none.
    if (primaryActionTitle) {
        status.button = TileStatus::Button::primaryAction;
        status.buttonTitle = *primaryActionTitle;
    }
    return status;
}
