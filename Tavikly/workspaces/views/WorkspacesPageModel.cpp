// SPDX-License-Identifier: GPL-3.0-or-later
#include "WorkspacesPageModel.h"

#include "WorkspaceService.h"

#include <QQmlEngine>

// Holds what the workspaces page shows: a list model fed by the service, a selection kept as an
// id, and the inputs of the new-workspace sheet. The selected record and index are looked up from
// the id on each read, so a reset of the list signals selectionChanged too, although the id is the
// same. createFromSheet() goes through create(), which selects the new record.
WorkspacesPageModel::WorkspacesPageModel(QObject *parent)
    : QObject(parent)
{
    // The selected record may come or go with any change of the list.
    connect(&m_list, &QAbstractItemModel::modelReset, this, [this] {
        Q_EMIT listChanged();
        Q_EMIT selectionChanged();
    });
}

void WorkspacesPageModel::setServices(WorkspaceViewServices *services)
{
    if (m_services == services)
        return;
    m_services = services;
    m_list.setService(services ? &services->workspaces() : nullptr);
    Q_EMIT servicesChanged();
}

void WorkspacesPageModel::select(const QString &id)
{
    // Text that is not a UUID parses to the null id, the same value that stands for no selection,
    // so clearing needs no branch of its own.
    const QUuid uuid(id);
    if (uuid == m_selectedID)
        return;
    m_selectedID = uuid;
    Q_EMIT selectionChanged();
}

int WorkspacesPageModel::selectedIndex() const
{
    return m_selectedID.isNull() ? -1 : m_list.indexOf(selectedID());
}

std::shared_ptr<WorkspaceRecord> WorkspacesPageModel::selectedRecord() const
{
    if (!m_services || m_selectedID.isNull())
        return nullptr;
    for (const std::shared_ptr<WorkspaceRecord> &record : m_services->workspaces().workspaces()) {
        if (record->id() == m_selectedID)
            return record;
    }
    return nullptr;
}

QObject *WorkspacesPageModel::selectedWorkspace() const
{
    WorkspaceRecord *record = selectedRecord().get();
    // The service owns its records; QML must never collect one.
    if (record)
        QQmlEngine::setObjectOwnership(record, QQmlEngine::CppOwnership);
    return record;
}

void WorkspacesPageModel::setShowingNewWorkspace(bool showing)
{
    if (m_showingNewWorkspace == showing)
        return;
    // The inputs are reset before the flag is raised, so whoever reacts to the sheet opening finds
    // them fresh. Closing leaves them as they are until the next opening.
    if (showing) {
        setNewName({});
        setNewCaptureCurrent(true);
    }
    m_showingNewWorkspace = showing;
    Q_EMIT showingNewWorkspaceChanged();
}

void WorkspacesPageModel::setNewName(const QString &name)
{
    if (m_newName == name)
        return;
    m_newName = name;
    Q_EMIT newNameChanged();
}

void WorkspacesPageModel::setNewCaptureCurrent(bool capture)
{
    if (m_newCaptureCurrent == capture)
        return;
    m_newCaptureCurrent = capture;
    Q_EMIT newCaptureCurrentChanged();
}

void WorkspacesPageModel::create(const QString &name, bool captureCurrent)
{
    if (!m_services)
        return;
    WorkspaceService &service = m_services->workspaces();
    const std::shared_ptr<WorkspaceRecord> record = captureCurrent ? service.captureCurrentLayout(name) : service.create(name, {}, {});
    // Goes through the id's text form, as QML does, so selectionChanged is emitted from one place.
    select(record->id().toString(QUuid::WithoutBraces));
}

void WorkspacesPageModel::createFromSheet()
{
    if (!canCreate())
        return;
    create(m_newName, m_newCaptureCurrent);
    setShowingNewWorkspace(false);
}

#include "moc_WorkspacesPageModel.cpp"
