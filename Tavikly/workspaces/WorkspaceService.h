// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "WindowPlacement.h"
#include "WorkspaceEntry.h"
#include "WorkspaceRecord.h"

#include <QList>
#include <QObject>
#include <QString>

#include <memory>

class ModelContext;
class WindowControlling;

/*!
 * \brief The stored workspaces, newest updatedAt first, and the only maker of workspace records.
 *
 * Made with a model context of its own on the object store and the window manager. It starts
 * with no workspaces and not launching; the owner then calls reload().
 *
 * Built now: reload() and create(). Editing, layout capture and launching join this class with
 * the workspaces. Main thread only.
 */
class WorkspaceService : public QObject
{
    Q_OBJECT

public:
    WorkspaceService(std::unique_ptr<ModelContext> context, WindowControlling &windowManager, QObject *parent = nullptr);
    ~WorkspaceService() override;

    [[nodiscard]] ModelContext &context() const { return *m_context; }
    [[nodiscard]] WindowControlling &windowManager() const { return m_windowManager; }
    //! Every stored workspace, most recently updated first, as of the last reload.
    [[nodiscard]] const QList<std::shared_ptr<WorkspaceRecord>> &workspaces() const { return m_workspaces; }
    [[nodiscard]] bool isLaunching() const { return false; }

    //! Refetches every workspace, most recently updated first; a failed fetch gives none.
    void reload();
    /*!
     * \brief Stores a new workspace and returns it; never fails.
     *
     * The name is trimmed of white space and line breaks ("Untitled Workspace" when nothing is
     * left); the record gets a fresh id and the current time. A failed save is ignored: the
     * record stays pending in the context and is still returned.
     */
    std::shared_ptr<WorkspaceRecord> create(const QString &name, const QList<WorkspaceEntry> &entries,
                                            const QList<WindowPlacement> &placements);

Q_SIGNALS:
    void workspacesChanged();

private:
    void saveIgnoringFailure();

    std::unique_ptr<ModelContext> m_context;
    WindowControlling &m_windowManager;
    QList<std::shared_ptr<WorkspaceRecord>> m_workspaces;
};
