// SPDX-License-Identifier: GPL-3.0-or-later
#include "NotchAccessCard.h"

#include "PermissionHelp.h"
#include "PermissionRequirement.h"
#include "PermissionService.h"

namespace
{
QString stateWord(PermissionState state)
{
    switch (state) {
    case PermissionState::granted:
        return QStringLiteral("granted");
    case PermissionState::denied:
        return QStringLiteral("denied");
    case PermissionState::notRequested:
        return QStringLiteral("not requested");
    case PermissionState::restricted:
        return QStringLiteral("restricted");
    case PermissionState::requiresRelaunch:
        return QStringLiteral("requires relaunch");
    case PermissionState::unavailable:
        return QStringLiteral("unavailable");
    case PermissionState::needsReview:
        return QStringLiteral("needs review");
    }
    return QString();
}
} // namespace

QString NotchAccessCard::accessStatusMessage(PermissionKind kind, PermissionState state)
{
    const QString title = permissionTitle(kind);
    switch (state) {
    case PermissionState::granted:
        return QStringLiteral("Access is ready.");
    case PermissionState::denied:
        return PermissionHelp::whatGrantsItHere(kind) + QStringLiteral(" Open Permissions to check again.");
    case PermissionState::notRequested:
        return QStringLiteral("Click the ") + title + QStringLiteral(" control again to request access.");
    case PermissionState::restricted:
        return QStringLiteral("This computer currently restricts ") + title.toLower() + QStringLiteral(" access.");
    case PermissionState::requiresRelaunch:
        return QStringLiteral("Quit and reopen Tavikly to finish applying access.");
    case PermissionState::unavailable:
        // The calendar's consent is Tavikly's own; what can be missing is the server.
        if (kind == PermissionKind::calendar)
            return QStringLiteral("The calendar service is not running.");
        // The permission layer reads a camera that is not there as unavailable.
        if (kind == PermissionKind::camera)
            return QStringLiteral("No available camera was found.");
        return title + QStringLiteral(" access is unavailable on this computer.");
    case PermissionState::needsReview:
        return QStringLiteral("This permission could not be confirmed. Open Permissions to check again.");
    }
    return QString();
}

QString NotchAccessCard::heading(PermissionKind kind, PermissionState state)
{
    return permissionTitle(kind) + QStringLiteral(" access ") + stateWord(state);
}

NotchAccessStatus NotchAccessCard::status(PermissionKind kind, PermissionState state)
{
    NotchAccessStatus status;
    status.symbolName = kind == PermissionKind::camera ? QStringLiteral("camera.fill") : QStringLiteral("calendar");
    status.heading = heading(kind, state);
    status.message = accessStatusMessage(kind, state);
    status.offersSettings = state == PermissionState::denied || state == PermissionState::restricted;
    // A refusal of the calendar is a no to Tavikly's own question, which it can ask again.
    if (kind == PermissionKind::calendar && (state == PermissionState::denied || state == PermissionState::needsReview))
        status.askAgainTitle = QStringLiteral("Allow Calendar Access");
    return status;
}

QVariant NotchAccessCard::statusOf(const QString &kind, const QString &state)
{
    const std::optional<PermissionKind> knownKind = fromRawValue<PermissionKind>(kind);
    const std::optional<PermissionState> knownState = fromRawValue<PermissionState>(state);
    if (!knownKind || !knownState)
        return {};
    return QVariant::fromValue(status(*knownKind, *knownState));
}

#include "moc_NotchAccessCard.cpp"
