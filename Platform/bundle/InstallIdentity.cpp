// SPDX-License-Identifier: GPL-3.0-or-later
#include "bundle/InstallIdentity.h"

#include "bundle/Bundle.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace
{
std::optional<QString> nonEmpty(const char *text)
{
    const QString value = QString::fromUtf8(text);
    return value.isEmpty() ? std::nullopt : std::optional<QString>(value);
}
} // namespace

const InstallIdentity &InstallIdentity::running()
{
    static const ProcessInstallIdentity identity;
    return identity;
}

std::optional<QString> ProcessInstallIdentity::bundleIdentifier() const
{
    return Bundle::identifier();
}

QString ProcessInstallIdentity::bundlePath() const
{
    // The kernel's link names the executable even when it was started through a symlink.
    const QFileInfo executable(QStringLiteral("/proc/self/exe"));
    const QString target = executable.symLinkTarget();
    if (!target.isEmpty())
        return QFileInfo(target).absolutePath();
    return QCoreApplication::applicationDirPath();
}

std::optional<QString> ProcessInstallIdentity::shortVersion() const
{
    return nonEmpty(TAVIK_VERSION);
}

std::optional<QString> ProcessInstallIdentity::buildNumber() const
{
    return nonEmpty(TAVIK_BUILD_NUMBER);
}

std::optional<QString> ProcessInstallIdentity::signingTeam() const
{
#ifdef TAVIK_SIGNING_TEAM
    return nonEmpty(TAVIK_SIGNING_TEAM);
#else
    return std::nullopt;
#endif
}

std::optional<QString> ProcessInstallIdentity::signingIdentifier() const
{
#ifdef TAVIK_SIGNING_IDENTIFIER
    return nonEmpty(TAVIK_SIGNING_IDENTIFIER);
#else
    return std::nullopt;
#endif
}
