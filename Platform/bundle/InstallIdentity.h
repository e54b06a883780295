// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <optional>

/*!
 * \brief What the running program knows of its own installation: identifier, versions, where
 * it runs from and which build identity it carries.
 *
 * Linux has no code signature to read: the signing team and signing identifier are constants
 * a packaged build is given at compile time (TAVIK_SIGNING_TEAM, TAVIK_SIGNING_IDENTIFIER);
 * a developer build has neither. The location is the folder holding the executable.
 */
class InstallIdentity
{
public:
    virtual ~InstallIdentity() = default;

    //! The declared bundle identifier, or none for a program that declared none.
    [[nodiscard]] virtual std::optional<QString> bundleIdentifier() const = 0;
    //! The install location as a plain path (never percent-encoded).
    [[nodiscard]] virtual QString bundlePath() const = 0;
    //! The marketing version ("0.1.0"), when known.
    [[nodiscard]] virtual std::optional<QString> shortVersion() const = 0;
    //! The build number, when known.
    [[nodiscard]] virtual std::optional<QString> buildNumber() const = 0;
    //! The signing team of this build, when it has one.
    [[nodiscard]] virtual std::optional<QString> signingTeam() const = 0;
    //! The signing identifier of this build, when it has one.
    [[nodiscard]] virtual std::optional<QString> signingIdentifier() const = 0;

    //! The running process's identity. Lives as long as the process.
    [[nodiscard]] static const InstallIdentity &running();
};

//! The running process: Bundle's identifier, the build's versions, the executable's folder.
class ProcessInstallIdentity final : public InstallIdentity
{
public:
    [[nodiscard]] std::optional<QString> bundleIdentifier() const override;
    [[nodiscard]] QString bundlePath() const override;
    [[nodiscard]] std::optional<QString> shortVersion() const override;
    [[nodiscard]] std::optional<QString> buildNumber() const override;
    [[nodiscard]] std::optional<QString> signingTeam() const override;
    [[nodiscard]] std::optional<QString> signingIdentifier() const override;
};
