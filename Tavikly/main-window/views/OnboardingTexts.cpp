// SPDX-License-Identifier: GPL-3.0-or-later
#include "OnboardingTexts.h"

#include "ModuleCatalog.h"
#include "PermissionRequirement.h"

namespace Onboarding
{
QList<const ModuleDescriptor *> summaryModules(const QSet<ModuleID> &selection)
{
    const QSet<ModuleID> resolved = ModuleCatalog::resolveEnabledModules(selection);
    QList<const ModuleDescriptor *> modules;
    for (const ModuleDescriptor *root : ModuleCatalog::rootDescriptors()) {
        QList<const ModuleDescriptor *> family{root};
        family += ModuleCatalog::dependents(root->id);
        for (const ModuleDescriptor *descriptor : std::as_const(family)) {
            if (resolved.contains(descriptor->id))
                modules.append(descriptor);
        }
    }
    return modules;
}

QString relaunchHint(PermissionKind kind)
{
    return QStringLiteral("Access is enabled in Desktop Settings. Quit and reopen ") + QStringLiteral("Tavikly")
        + QStringLiteral(" after setup to finish applying ") + permissionTitle(kind).toLower() + QLatin1Char('.');
}

std::optional<StepMessage> stepMessage(PermissionState state, PermissionKind kind, bool attempted)
{
    const auto caution = [](const QString &text) { return std::optional<StepMessage>(StepMessage{text, false}); };
    switch (state) {
    case PermissionState::denied:
        switch (kind) {
        case PermissionKind::inputMonitoring:
            return caution(QStringLiteral("The desktop won't show the Input Monitoring dialog again. In Desktop Settings, click + "
                                          "if Tavikly isn't listed, then choose the app highlighted in the file manager."));
        case PermissionKind::camera:
            return caution(QStringLiteral("This computer remembers an earlier Camera decision for Tavikly — even after "
                                          "reinstalling. Enable Tavikly in Desktop Settings → Privacy & Security → Camera, then "
                                          "tap Check Again."));
        case PermissionKind::calendar:
            return caution(QStringLiteral("This computer remembers an earlier Calendar decision for Tavikly — even after "
                                          "deleting and reinstalling the app. Enable Tavikly in Desktop Settings → Privacy & "
                                          "Security → Calendars (full access), then tap Check Again."));
        case PermissionKind::accessibility:
        case PermissionKind::screenRecording:
            return caution(QStringLiteral("If the system prompt doesn't appear, enable the Tavikly entry that matches this path "
                                          "in Desktop Settings."));
        }
        break;
    case PermissionState::needsReview:
        switch (kind) {
        case PermissionKind::calendar:
            return caution(QStringLiteral("Calendar access not confirmed for this build — enable the matching Tavikly entry in "
                                          "Desktop Settings, then tap Check Again."));
        case PermissionKind::inputMonitoring:
            return caution(QStringLiteral("Permission not confirmed yet — enable the app in Desktop Settings, then tap Check Again."));
        case PermissionKind::accessibility:
        case PermissionKind::screenRecording:
        case PermissionKind::camera:
            return caution(permissionTitle(kind) + QStringLiteral(" needs review in Desktop Settings for this build."));
        }
        break;
    case PermissionState::requiresRelaunch:
        return StepMessage{relaunchHint(kind), true};
    case PermissionState::notRequested:
    case PermissionState::restricted:
    case PermissionState::unavailable:
        if (kind == PermissionKind::calendar && attempted)
            return caution(QStringLiteral("If you already allowed access, tap Check Again. In Desktop Settings → Calendars, enable "
                                          "the Tavikly entry matching the path below."));
        break;
    case PermissionState::granted:
        break;
    }
    return std::nullopt;
}

bool canCheckAgain(PermissionKind kind, PermissionState state, bool canPrompt, bool attempted)
{
    switch (kind) {
    case PermissionKind::inputMonitoring:
        return !canPrompt;
    case PermissionKind::camera:
        return state == PermissionState::denied;
    case PermissionKind::calendar:
        return attempted || state == PermissionState::denied;
    case PermissionKind::accessibility:
    case PermissionKind::screenRecording:
        return false;
    }
    return false;
}

QString primaryButtonTitle(std::optional<PermissionKind> step, bool canPrompt)
{
    if (step && canPrompt)
        return QStringLiteral("Request ") + permissionTitle(*step);
    return QStringLiteral("Open Desktop Settings");
}

QString continueHint(std::optional<PermissionKind> step)
{
    return step ? QStringLiteral("Allow ") + permissionTitle(*step) + QStringLiteral(" or choose Skip for now to continue.") : QString();
}

QString neededFor(const QStringList &titles)
{
    return titles.isEmpty() ? QString() : QStringLiteral("Needed for: ") + titles.join(QStringLiteral(", "));
}

QString stepDotRole(bool satisfied, qsizetype index, qsizetype currentIndex)
{
    if (satisfied)
        return QStringLiteral("permissionAccent");
    if (index == currentIndex)
        return QStringLiteral("accent");
    return index < currentIndex ? QStringLiteral("secondary") : QStringLiteral("secondaryFaint");
}
} // namespace Onboarding
