// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "updates/Updater.h"

/*!
 * \brief An updater that counts the checks asked of it and reports what a test tells it to.
 */
class FakeUpdater final : public Updater
{
public:
    [[nodiscard]] bool isUpdateCycleInProgress() const override { return cycleInProgress; }
    void checkForUpdatesInBackground() override { ++backgroundChecks; }
    void checkForUpdates() override { ++userChecks; }
    [[nodiscard]] QString lastCheckTimeKey() const override { return QStringLiteral("fake.lastCheckTime"); }

    //! Reports a found release with build text \a versionString.
    void find(const QString &versionString, const QString &displayVersion)
    {
        Q_EMIT foundValidUpdate(UpdateItem{versionString, displayVersion, QUrl()});
    }

    bool cycleInProgress = false;
    int backgroundChecks = 0;
    int userChecks = 0;
};
