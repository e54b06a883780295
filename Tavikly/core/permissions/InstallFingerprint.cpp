// SPDX-License-Identifier: GPL-3.0-or-later
#include "InstallFingerprint.h"

#include "AppSettings.h"

#include "defaults/UserDefaults.h"

#include <QStringList>

// Detects that the program now runs as another build or from another place, and drops what was
// remembered for the former install. checkInstall() drives it: current() joins team, signing
// identifier and location into one text, which is compared with the one kept under storageKey. A
// difference clears the request marks, and requiresOnboardingReset() decides from the parts
// whether onboarding starts over. The stored text is then replaced, so later starts compare with
// the new install.
QString InstallFingerprint::requestMarkKey(PermissionKind kind)
{
    return QStringLiteral("permission.requested.") + rawValue(kind) + QStringLiteral(".v1");
}

InstallFingerprint::SigningIdentity InstallFingerprint::signingIdentity(const InstallIdentity &identity)
{
    return {identity.signingTeam().value_or(QString(unknownTeam)),
            identity.signingIdentifier().value_or(QString(unknownSigningIdentifier))};
}

bool InstallFingerprint::isTranslocatedPath(const QString &path)
{
    return path.contains(QLatin1String("AppTranslocation"), Qt::CaseInsensitive);
}

QString InstallFingerprint::current(const InstallIdentity &identity)
{
    const SigningIdentity signing = signingIdentity(identity);
    const QString path = identity.bundlePath();
    // Translocated paths all become the same word, so /a/AppTranslocation/1 and
    // /a/AppTranslocation/2 do not count as a move.
    const QString location = isTranslocatedPath(path) ? QString(translocatedLocation) : path;
    return signing.team + QLatin1Char('|') + signing.signingIdentifier + QLatin1Char('|') + location;
}

bool InstallFingerprint::preferencesFileMissing(const UserDefaults &defaults, const InstallIdentity &identity)
{
    if (!identity.bundleIdentifier())
        return false;
    return !defaults.backingFileExists();
}

void InstallFingerprint::clearRequestMarks(UserDefaults &defaults)
{
    for (const PermissionKind kind : allCases<PermissionKind>())
        defaults.remove(requestMarkKey(kind));
}

QString InstallFingerprint::identityPart(const QString &fingerprint)
{
    // Empty pieces are kept so that positions hold: "|app|/opt/x" gives "|app", not "app|/opt/x".
    const QStringList pieces = fingerprint.split(QLatin1Char('|'), Qt::KeepEmptyParts);
    if (pieces.size() < 2)
        return fingerprint;
    return pieces[0] + QLatin1Char('|') + pieces[1];
}

QString InstallFingerprint::locationPart(const QString &fingerprint)
{
    // Keeping empty parts yields at least one piece even for an empty text, which constLast()
    // needs.
    return fingerprint.split(QLatin1Char('|'), Qt::KeepEmptyParts).constLast();
}

bool InstallFingerprint::requiresOnboardingReset(const std::optional<QString> &stored, const QString &current)
{
    // There is no earlier install to compare with; checkInstall() handles that case itself before
    // it calls this.
    if (!stored)
        return false;
    if (locationPart(*stored) == translocatedLocation && locationPart(current) != translocatedLocation)
        return true;
    if (identityPart(*stored) != identityPart(current))
        return true;
    // The same build in another folder resets too: "T|app|/opt/a" against "T|app|/opt/b" gives
    // true.
    return locationPart(*stored) != locationPart(current);
}

void InstallFingerprint::checkInstall(UserDefaults &defaults, AppSettings &settings, const InstallIdentity &identity)
{
    const QString fingerprint = current(identity);
    const std::optional<QString> stored = defaults.string(storageKey);

    // A store whose file went away while onboarding counts as done was reset behind our back.
    if (defaults.isStandardStore() && preferencesFileMissing(defaults, identity) && settings.didCompleteOnboarding()) {
        settings.setDidCompleteOnboarding(false);
        defaults.remove(storageKey);
    }

    if (!stored) {
        clearRequestMarks(defaults);
        settings.setDidCompleteOnboarding(false);
        defaults.setString(storageKey, fingerprint);
        return;
    }
    if (*stored == fingerprint)
        return;
    // The marks go on any difference, before it is decided whether onboarding is reset as well.
    clearRequestMarks(defaults);
    if (requiresOnboardingReset(stored, fingerprint))
        settings.setDidCompleteOnboarding(false);
    defaults.setString(storageKey, fingerprint);
}
