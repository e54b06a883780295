// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "AppBanner.h"
#include "WorkspaceLaunchResult.h"

#include <QString>

#include <memory>

class AppState;
class ProfileService;
class WorkspaceRecord;
class WorkspaceService;
struct TavikProfile;

/*!
 * \brief The one rule by which a launch the user starts reports its outcome: an error banner
 * with the issues joined by one space when there are any, else "Launched " and the name.
 *
 * The counts are never shown. Main thread only.
 */
class WorkspaceLaunchFeedback
{
public:
    struct Banner {
        QString message;
        AppBanner::Style style = AppBanner::Style::success;

        bool operator==(const Banner &) const = default;
    };

    [[nodiscard]] static Banner banner(const WorkspaceLaunchResult &result, const QString &name);

    /*!
     * \brief Launches \a workspace with \a service and shows the banner on \a state, with the
     * record's name as it is when the launch ends.
     *
     * The state is held weakly: once it is gone nothing is shown.
     */
    static void launchWorkspace(WorkspaceService &service, AppState &state, const std::shared_ptr<WorkspaceRecord> &workspace);
    //! The same for \a profile through \a service, with the profile's name.
    static void launchProfile(ProfileService &service, AppState &state, const TavikProfile &profile);
};
