// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "PermissionKind.h"

#include "bundle/InstallIdentity.h"

#include <QString>

#include <optional>

class AppSettings;
class UserDefaults;

/*!
 * \brief Which build runs from which place: "<team>|<signing id>|<location>".
 *
 * The location is the install folder, or "translocated" when that path contains
 * "AppTranslocation" in any letter case (never the case on Linux, kept for the comparison
 * rules). When a start finds another fingerprint than the stored one, the permission request
 * marks of the earlier install are cleared and, mostly, onboarding runs again. Stateless.
 */
namespace InstallFingerprint
{
inline constexpr QLatin1String storageKey{"install.fingerprint.v1"};
inline constexpr QLatin1String unknownTeam{"unknown-team"};
inline constexpr QLatin1String unknownSigningIdentifier{"unknown-signing-id"};
inline constexpr QLatin1String translocatedLocation{"translocated"};

struct SigningIdentity {
    QString team;
    QString signingIdentifier;
};

//! "permission.requested.<kind>.v1": the request mark of \a kind.
[[nodiscard]] QString requestMarkKey(PermissionKind kind);

[[nodiscard]] SigningIdentity signingIdentity(const InstallIdentity &identity);
[[nodiscard]] QString current(const InstallIdentity &identity);
[[nodiscard]] bool isTranslocatedPath(const QString &path);

/*!
 * \brief Whether the defaults' own file is absent. False for a program without an identifier.
 *
 * The store's file stands in for the preferences file the check was made for.
 */
[[nodiscard]] bool preferencesFileMissing(const UserDefaults &defaults, const InstallIdentity &identity);
void clearRequestMarks(UserDefaults &defaults);

//! The first two pieces, joined by "|"; the whole text when it has fewer than two.
[[nodiscard]] QString identityPart(const QString &fingerprint);
//! The last piece.
[[nodiscard]] QString locationPart(const QString &fingerprint);
[[nodiscard]] bool requiresOnboardingReset(const std::optional<QString> &stored, const QString &current);

/*!
 * \brief The start-up check: clears stale request marks and resets onboarding for a new install.
 *
 * Runs once, after the settings loaded and before start-up options apply. Every change of the
 * onboarding flag goes through \a settings.
 */
void checkInstall(UserDefaults &defaults, AppSettings &settings, const InstallIdentity &identity);
} // namespace InstallFingerprint
