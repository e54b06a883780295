// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "updates/Updater.h"

/*!
 * \brief The updater of a build without a release feed: it never finds an update.
 *
 * A user-initiated check says that update checks are unavailable instead of pretending the
 * application is up to date.
 */
class NullUpdater final : public Updater
{
    Q_OBJECT
public:
    using Updater::Updater;

    [[nodiscard]] bool isUpdateCycleInProgress() const override { return false; }
    void checkForUpdatesInBackground() override { }
    void checkForUpdates() override;
    [[nodiscard]] QString lastCheckTimeKey() const override;
};
