// SPDX-License-Identifier: GPL-3.0-or-later
#include "OnboardingTexts.h"

#include "ModuleCatalog.h"
#include "PermissionRequirement.h"

namespace Onboarding
{
// Walks the catalogue's roots and places each root's dependents right behind it, keeping those in
// the resolved selection. The order thus comes from the catalogue, not from the unordered set, and
// the returned pointers are the catalogue's own descriptors.
QList<const ModuleDescriptor *> summaryModules(const QSet<ModuleID> &selection)
{
    const QSet<ModuleID> resolved = ModuleCatalog::resolveEnabledModules(selection);
    QList<const ModuleDescriptor *> modules;
    for (const ModuleDescriptor *root : ModuleCatalog::rootDescriptors()) {
        QList<const ModuleDescriptor *> family{root};
        family += ModuleCatalog::dependents(root->id);
        for (const ModuleDescriptor *descriptor : std::as_const(family)) {
            // The root and its dependents are tested one by one, so a dependent does not appear
            // merely because its root does.
            if (resolved.contains(descriptor->id))
                modules.append(descriptor);
        }
    }
    return modules;
}

QString relaunchHint(PermissionKind kind)
{
    return QStringLiteral("Access is now available. Quit and reopen ") + QStringLiteral("Tavikly")
        + QStringLiteral(" after setup to finish applying ") + permissionTitle(kind).toLower() + QLatin1Char('.');
}

// Chooses the text by state first and then by kind. The inner switches return for each listed
// kind; states that need no words break out to the empty optional at the end. The attempted flag
// is consulted just for Calendar in the notRequested, restricted and unavailable states.
std::optional<StepMessage> stepMessage(PermissionState state, PermissionKind kind, bool attempted)
{
    // Wraps a text as a caution, that is, with isRelaunchHint false; the relaunch case below
    // builds its message directly because it needs true.
    const auto caution = [](const QString &text) { return std::optional<StepMessage>(StepMessage{text, false}); };
    switch (state) {
    case PermissionState::denied:
        switch (kind) {
        case PermissionKind::inputMonitoring:
            return caution(QStringLiteral("Another program already receives touchpad swipes (the X server gives them to one "
                                          "program at a time). Quit it, or turn gestures off, then tap Check Again."));
        case PermissionKind::camera:
            return caution(QStringLiteral("This computer remembers an earlier Camera decision for Tavikly — even after "
                                          "reinstalling. Tap Ask Again to change it, and make sure your account may open the "
                                          "camera device, then tap Check Again."));
        case PermissionKind::calendar:
            return caution(QStringLiteral("This computer remembers an earlier Calendar decision for Tavikly — even after "
                                          "deleting and reinstalling the app. Tap Ask Again to change it, then tap Check Again."));
        case PermissionKind::accessibility:
        case PermissionKind::screenRecording:
            return caution(QStringLiteral("The X server or the window manager does not offer what this needs yet. Tap "
                                          "Show How It's Granted to see what grants it here."));
        }
        break;
    case PermissionState::needsReview:
        switch (kind) {
        case PermissionKind::calendar:
            return caution(QStringLiteral("Calendar access not confirmed for this build — make sure the Evolution Data Server "
                                          "is installed, then tap Check Again."));
        case PermissionKind::inputMonitoring:
            return caution(QStringLiteral("Permission not confirmed yet — tap Check Again to probe the X server once more."));
        case PermissionKind::accessibility:
        case PermissionKind::screenRecording:
        case PermissionKind::camera:
            return caution(permissionTitle(kind)
                           + QStringLiteral(" could not be confirmed for this build. Tap Show How It's Granted to see what "
                                            "grants it here."));
        }
        break;
    case PermissionState::requiresRelaunch:
        return StepMessage{relaunchHint(kind), true};
    case PermissionState::notRequested:
    case PermissionState::restricted:
    case PermissionState::unavailable:
        // Of these three states, lacksDevice() accepts only unavailable, and only for the camera.
        // A camera in notRequested or restricted gets no message.
        if (lacksDevice(kind, state))
            return caution(QStringLiteral("No available camera was found."));
        // Before a request the Calendar step stays silent; after one, an unchanged state may mean
        // that access was given but not yet read, so the user is pointed to Check Again.
        if (kind == PermissionKind::calendar && attempted)
            return caution(QStringLiteral("If you already allowed access, tap Check Again. Calendars are read from the Evolution "
                                          "Data Server, which must be installed."));
        break;
    case PermissionState::granted:
        break;
    }
    return std::nullopt;
}

bool canCheckAgain(PermissionKind kind, PermissionState state, bool canPrompt, bool attempted)
{
    // A missing camera gives false here because the state is unavailable, not denied; the step's
    // primary button does the checking in that case. For Calendar, one request in this run is
    // enough, whatever the state, while Input Monitoring looks at canPrompt alone.
    switch (kind) {
    case PermissionKind::inputMonitoring:
        return !canPrompt;
    case PermissionKind::camera:
        return state == PermissionState::denied;
    case PermissionKind::calendar:
        return attempted || state == PermissionState::denied;
    case PermissionKind::accessibility:
    case PermissionKind::screenRecording:
        // These two kinds have no manual check, whatever the state or earlier attempts.
        return false;
    }
    // Reached only by a value outside the listed kinds, which then offers no check.
    return false;
}

QString primaryButtonTitle(std::optional<PermissionKind> step, bool canPrompt)
{
    // Without a step the help title is returned even if canPrompt is true, because there is no
    // permission to name.
    if (step && canPrompt)
        return QStringLiteral("Request ") + permissionTitle(*step);
    return QStringLiteral("Show How It's Granted");
}

QString continueHint(std::optional<PermissionKind> step)
{
    return step ? QStringLiteral("Allow ") + permissionTitle(*step) + QStringLiteral(" or choose Skip for now to continue.") : QString();
}

QString neededFor(const QStringList &titles)
{
    // An empty list gives an empty string, so no bare "Needed for: " is shown. Two titles A and B
    // give "Needed for: A, B".
    return titles.isEmpty() ? QString() : QStringLiteral("Needed for: ") + titles.join(QStringLiteral(", "));
}

QString stepDotRole(bool satisfied, qsizetype index, qsizetype currentIndex)
{
    // Satisfaction is tested before position, so a granted step keeps its colour even while it is
    // current. With the current index at 1 and only step 0 satisfied, dots 0, 1 and 2 become
    // "permissionAccent", "accent" and "secondaryFaint"; had step 0 been skipped, it would be
    // "secondary".
    if (satisfied)
        return QStringLiteral("permissionAccent");
    if (index == currentIndex)
        return QStringLiteral("accent");
    return index < currentIndex ? QStringLiteral("secondary") : QStringLiteral("secondaryFaint");
}
} // namespace Onboarding
