// SPDX-License-Identifier: GPL-3.0-or-later
#include "PermissionRequirement.h"

// Maps permission kinds, permission states and capabilities to the English text, symbol names and
// pill tones they are shown with, and fixes the order in which permissions are set up. The
// functions share no state and do not call one another. The text switches have no default, so a
// compiler that checks enum switches can report an enumerator added without its text. The
// aggregation code builds on two of them: permissionSetupOrder() filters and orders its result,
// and capabilityTitle() labels the requirements it selects.
QString permissionTitle(PermissionKind kind)
{
    switch (kind) {
    case PermissionKind::accessibility:
        return QStringLiteral("Accessibility");
    case PermissionKind::screenRecording:
        // The title is separate from the raw value: this kind reads "Screen Capture" on screen but
        // stays "screenRecording" in PermissionRequirement::id().
        return QStringLiteral("Screen Capture");
    case PermissionKind::calendar:
        return QStringLiteral("Calendar");
    case PermissionKind::camera:
        return QStringLiteral("Camera");
    case PermissionKind::inputMonitoring:
        return QStringLiteral("Touchpad Gestures");
    }
    // Reached only by a value outside the enumerators, since each of them returns above; the
    // caller then gets a null string, which also tests as empty.
    return QString();
}

QString permissionSymbolName(PermissionKind kind)
{
    switch (kind) {
    case PermissionKind::accessibility:
        return QStringLiteral("accessibility");
    case PermissionKind::screenRecording:
        return QStringLiteral("record.circle");
    case PermissionKind::calendar:
        return QStringLiteral("calendar");
    case PermissionKind::camera:
        return QStringLiteral("camera");
    case PermissionKind::inputMonitoring:
        return QStringLiteral("keyboard");
    }
    return QString();
}

QString permissionPurpose(PermissionKind kind)
{
    switch (kind) {
    case PermissionKind::accessibility:
        return QStringLiteral("Required to read and reposition windows owned by other applications.");
    case PermissionKind::screenRecording:
        return QStringLiteral("Required only for still window thumbnails, screenshot staging, and visual screen capture.");
    case PermissionKind::calendar:
        return QStringLiteral("Required only when calendar events are shown in Tavikly.");
    case PermissionKind::camera:
        return QStringLiteral("Required only when Camera Mirror is enabled.");
    case PermissionKind::inputMonitoring:
        return QStringLiteral("Required when touchpad swipe gestures are enabled to detect swipes while a modifier key is held.");
    }
    return QString();
}

QString permissionStateLabel(PermissionState state)
{
    switch (state) {
    case PermissionState::granted:
        return QStringLiteral("Granted");
    case PermissionState::denied:
        return QStringLiteral("Denied");
    case PermissionState::notRequested:
        return QStringLiteral("Not requested");
    case PermissionState::restricted:
        return QStringLiteral("Restricted");
    case PermissionState::requiresRelaunch:
        return QStringLiteral("Enabled — reopen");
    case PermissionState::unavailable:
        return QStringLiteral("Unavailable");
    case PermissionState::needsReview:
        return QStringLiteral("Needs review");
    }
    return QString();
}

StatusPillTone permissionStateTone(PermissionState state)
{
    switch (state) {
    case PermissionState::granted:
        return StatusPillTone::positive;
    case PermissionState::requiresRelaunch:
        return StatusPillTone::neutral;
    // Takes denied, notRequested, restricted, unavailable and needsReview alike, so a permission
    // that was never requested has the same tone as a denied one. A state added to the enum lands
    // here too unless it gets its own case.
    default:
        return StatusPillTone::caution;
    }
}

QList<PermissionKind> permissionSetupOrder()
{
    // Differs from the declaration order: inputMonitoring is declared last but comes third here,
    // ahead of calendar and camera. requiredPermissions() walks this list, so a kind left out of
    // it would not be reported even when a module requires it.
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
        return QStringLiteral("Snap windows with touchpad swipes while holding a modifier");
    }
    return QString();
}
