// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "bundle/InstallIdentity.h"

//! An install identity a test sets field by field.
class FakeInstallIdentity final : public InstallIdentity
{
public:
    std::optional<QString> identifier = QStringLiteral("com.zelmor.Tavik");
    QString path = QStringLiteral("/opt/tavikly/bin");
    std::optional<QString> version = QStringLiteral("1.2.0");
    std::optional<QString> build = QStringLiteral("42");
    std::optional<QString> team;
    std::optional<QString> signingID;

    [[nodiscard]] std::optional<QString> bundleIdentifier() const override { return identifier; }
    [[nodiscard]] QString bundlePath() const override { return path; }
    [[nodiscard]] std::optional<QString> shortVersion() const override { return version; }
    [[nodiscard]] std::optional<QString> buildNumber() const override { return build; }
    [[nodiscard]] std::optional<QString> signingTeam() const override { return team; }
    [[nodiscard]] std::optional<QString> signingIdentifier() const override { return signingID; }
};
