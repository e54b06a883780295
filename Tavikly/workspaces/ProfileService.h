// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "TavikProfile.h"
#include "WorkspaceService.h"

#include <QList>
#include <QObject>
#include <QUuid>

class AppSettings;

/*!
 * \brief Profiles: launchable views of the stored workspaces, one per workspace in list order.
 *
 * Made over the workspace service and the settings with no profiles; the owner then calls
 * refresh(). A profile carries the enabled modules at its refresh and the trigger `manual`;
 * neither takes part in a launch. A profile's id is derived from its workspace's id, so the
 * same workspace always gives the same id: the command list is rebuilt, and the profiles
 * refreshed, before a command runs by id, and an id drawn afresh would never be found. Main
 * thread only.
 */
class ProfileService : public QObject
{
    Q_OBJECT

public:
    static inline const QString noMatchingWorkspace = QStringLiteral("Profile has no matching workspace.");

    ProfileService(WorkspaceService &workspaces, AppSettings &settings, QObject *parent = nullptr);

    [[nodiscard]] WorkspaceService &workspaces() const { return m_workspaces; }
    [[nodiscard]] AppSettings &settings() const { return m_settings; }
    [[nodiscard]] const QList<TavikProfile> &profiles() const { return m_profiles; }

    //! The id of the profile of the workspace with id \a workspaceID.
    [[nodiscard]] static QUuid profileID(const QUuid &workspaceID);

    //! Rebuilds the profiles from the workspace service's current list (not reloaded here).
    void refresh();
    /*!
     * \brief Refreshes, then launches the first workspace with \a profile's workspaceID.
     *
     * Without one, \a completion gets counts 0 and the one issue noMatchingWorkspace inside this
     * call, and the workspace service's launching flag is not touched.
     */
    void launch(const TavikProfile &profile, WorkspaceService::LaunchCompletion completion);

Q_SIGNALS:
    void profilesChanged();

private:
    WorkspaceService &m_workspaces;
    AppSettings &m_settings;
    QList<TavikProfile> m_profiles;
};
