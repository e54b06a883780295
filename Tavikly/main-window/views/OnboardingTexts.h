// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ModuleID.h"
#include "PermissionKind.h"
#include "PermissionState.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

struct ModuleDescriptor;

//! Pure rules of the setup's pages: what the ready page lists and what a permission step says.
namespace Onboarding
{
/*!
 * \brief The modules the ready page lists: \a selection resolved as the modules would run, in
 * catalogue order with every module that requires another right under it.
 */
[[nodiscard]] QList<const ModuleDescriptor *> summaryModules(const QSet<ModuleID> &selection);

//! The line a step in requiresRelaunch shows.
[[nodiscard]] QString relaunchHint(PermissionKind kind);

//! A step card's message, and whether it is the (blue) relaunch hint rather than a caution.
struct StepMessage {
    QString text;
    bool isRelaunchHint = false;
    bool operator==(const StepMessage &) const = default;
};

/*!
 * \brief The message of a step in \a state for \a kind, the first matching row of the table;
 * none for the states that need no words. \a attempted: this run already requested \a kind.
 */
[[nodiscard]] std::optional<StepMessage> stepMessage(PermissionState state, PermissionKind kind, bool attempted);

/*!
 * \brief Whether a step offers "Check Again": Input Monitoring once no prompt can show, Camera
 * when denied, Calendar once requested in this run or when denied; never the other two.
 */
[[nodiscard]] bool canCheckAgain(PermissionKind kind, PermissionState state, bool canPrompt, bool attempted);

/*!
 * \brief Whether \a kind in \a state lacks a device rather than a consent: a camera step with no
 * camera. No settings can help there; the step's primary button checks again instead.
 */
[[nodiscard]] inline bool lacksDevice(PermissionKind kind, PermissionState state)
{
    return kind == PermissionKind::camera && state == PermissionState::unavailable;
}

//! Granted, or granted and waiting for a relaunch.
[[nodiscard]] inline bool isSatisfied(PermissionState state)
{
    return state == PermissionState::granted || state == PermissionState::requiresRelaunch;
}

//! The primary button of a step: "Request <title>" while \a canPrompt, else "Show How It's Granted" (setup shows the help over itself).
[[nodiscard]] QString primaryButtonTitle(std::optional<PermissionKind> step, bool canPrompt);
//! Why Continue is off on \a step, said beside it; empty without a step.
[[nodiscard]] QString continueHint(std::optional<PermissionKind> step);
//! "Needed for: " and the capability \a titles, or empty without any.
[[nodiscard]] QString neededFor(const QStringList &titles);

//! The colour role of a step dot: "permissionAccent", "accent" (current), "secondary" (before), "secondaryFaint" (after).
[[nodiscard]] QString stepDotRole(bool satisfied, qsizetype index, qsizetype currentIndex);
} // namespace Onboarding
