// SPDX-License-Identifier: GPL-3.0-or-later
#include "WorkspaceService.h"

#include "objectstore/ModelContext.h"
#include "objectstore/StoreError.h"

WorkspaceService::WorkspaceService(std::unique_ptr<ModelContext> context, WindowControlling &windowManager, QObject *parent)
    : QObject(parent)
    , m_context(std::move(context))
    , m_windowManager(windowManager)
{
}

WorkspaceService::~WorkspaceService() = default;

void WorkspaceService::reload()
{
    std::vector<std::shared_ptr<WorkspaceRecord>> fetched;
    try {
        fetched = m_context->fetch<WorkspaceRecord>(WorkspaceRecord::recentlyUpdatedFirst());
    } catch (const StoreError &) {
        // An unreadable store lists no workspaces; it says nothing here.
    }
    const QList<std::shared_ptr<WorkspaceRecord>> workspaces(fetched.begin(), fetched.end());
    if (workspaces == m_workspaces)
        return;
    m_workspaces = workspaces;
    Q_EMIT workspacesChanged();
}

std::shared_ptr<WorkspaceRecord> WorkspaceService::create(const QString &name, const QList<WorkspaceEntry> &entries,
                                                          const QList<WindowPlacement> &placements)
{
    auto record = WorkspaceRecord::make(name, entries, placements);
    m_context->insert(record);
    saveIgnoringFailure();
    reload();
    return record;
}

void WorkspaceService::saveIgnoringFailure()
{
    try {
        m_context->save();
    } catch (const StoreError &) {
        // The change stays in the context and in the list; the next successful save stores it.
    }
}

#include "moc_WorkspaceService.cpp"
