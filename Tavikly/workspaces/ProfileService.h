// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>

class AppSettings;
class WorkspaceService;

/*!
 * \brief Profiles: launchable views of the stored workspaces.
 *
 * Made over the workspace service and the settings with no profiles; the owner then calls
 * refresh(). Deriving profiles from the workspaces is not built yet, so there are none and
 * refresh() keeps it so. Launching joins this class with the profiles. Main thread only.
 */
class ProfileService : public QObject
{
    Q_OBJECT

public:
    ProfileService(WorkspaceService &workspaces, AppSettings &settings, QObject *parent = nullptr);

    [[nodiscard]] WorkspaceService &workspaces() const { return m_workspaces; }
    [[nodiscard]] AppSettings &settings() const { return m_settings; }
    [[nodiscard]] int profileCount() const { return 0; }

    //! Rebuilds the profiles from the current workspaces; none until profiles are built.
    void refresh();

private:
    WorkspaceService &m_workspaces;
    AppSettings &m_settings;
};
