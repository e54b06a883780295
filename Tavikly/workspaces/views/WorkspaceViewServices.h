// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <memory>

class AppState;
class SystemWorkspace;
class WorkspaceRecord;
class WorkspaceService;

/*!
 * \brief Everything the workspace views read and call, handed to them as one object.
 *
 * The workspaces package makes one and gives it to each view as its `services` property; the
 * views' models take it from there. They use no app-wide action: launches report on the state's
 * banner. All references must outlive it. Main thread only.
 */
class WorkspaceViewServices : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the workspaces package")

public:
    WorkspaceViewServices(WorkspaceService &workspaces, AppState &state, SystemWorkspace &system, QObject *parent = nullptr);

    [[nodiscard]] WorkspaceService &workspaces() const { return m_workspaces; }
    //! Where failures and launch outcomes show, as banners.
    [[nodiscard]] AppState &state() const { return m_state; }
    //! The desktop's application folders, where the application picker starts.
    [[nodiscard]] SystemWorkspace &system() const { return m_system; }

    //! Launches \a workspace, its outcome shown as the one launch banner (WorkspaceLaunchFeedback).
    void launchWorkspace(const std::shared_ptr<WorkspaceRecord> &workspace) const;

private:
    WorkspaceService &m_workspaces;
    AppState &m_state;
    SystemWorkspace &m_system;
};
