// SPDX-License-Identifier: GPL-3.0-or-later
#include "PermissionRequirement.h"

// Supplies the fixed user-visible names of permissions and app capabilities, and the order in
// which permissions are set up. The functions are independent and keep no state, so they can be
// called at any time. The title switches have no default label, which lets a compiler that checks
// enum switches point out a new value without a name; at run time such a value yields an empty
// string.
QString permissionTitle(PermissionKind kind)
{
    switch (kind) {
    case PermissionKind::accessibility:
        return QStringLiteral("Accessibility");
    case PermissionKind::screenRecording:
        return QStringLiteral("Screen Recording");
    case PermissionKind::calendar:
        return QStringLiteral("Calendar");
    case PermissionKind::camera:
        return QStringLiteral("Camera");
    case PermissionKind::inputMonitoring:
        return QStringLiteral("Input Monitoring");
    }
    return QString();
}

// A new permission kind has to be added here by hand, as the list is not derived from the enum.
QList<PermissionKind> permissionSetupOrder()
{
    return {PermissionKind::accessibility, PermissionKind::screenRecording, PermissionKind::inputMonitoring,
            PermissionKind::calendar, PermissionKind::camera};
}

QString capabilityTitle(AppCapability capability)
{
    switch (capability) {
    case AppCapability::windowControl:
        return QStringLiteral("Move and resize other apps' windows");
    case AppCapability::altTabSwitching:
        return QStringLiteral("Focus and control specific windows");
    case AppCapability::windowThumbnails:
        return QStringLiteral("Show window thumbnails");
    case AppCapability::workspaceRestoration:
        return QStringLiteral("Restore workspace window layouts");
    case AppCapability::calendarEvents:
        return QStringLiteral("Read calendar events");
    case AppCapability::cameraMirror:
        return QStringLiteral("Show Camera Mirror");
    case AppCapability::trackpadWindowSnap:
        return QStringLiteral("Snap windows with trackpad swipes while holding a modifier");
    }
    return QString();
}
