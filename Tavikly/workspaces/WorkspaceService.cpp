// SPDX-License-Identifier: GPL-3.0-or-later
// The store and its editing, and opening one entry. Capture and launch have files of their own.
#include "WorkspaceService.h"

#include "TavikError.h"

#include "objectstore/ModelContext.h"
#include "objectstore/StoreError.h"
#include "workspace/SystemWorkspace.h"

#include <QDir>
#include <QFileInfo>

namespace
{
const QString applicationNotInstalled = QStringLiteral("Application is not installed.");
const QString websiteNotOpened = QStringLiteral("Website could not be opened.");
const QString fileUnavailable = QStringLiteral("File or folder is unavailable.");

bool isWebScheme(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

//! The last component of \a path, as a file manager names it ("/" for the root).
QString lastPathComponent(const QString &path)
{
    const QString name = QFileInfo(QDir::cleanPath(path)).fileName();
    return name.isEmpty() ? QDir::cleanPath(path) : name;
}
} // namespace

WorkspaceService::WorkspaceService(std::unique_ptr<ModelContext> context, WindowControlling &windowManager, SystemWorkspace &system,
                                   Scheduler &scheduler, WindowsReadable windowsReadable, LaunchTiming timing, QObject *parent)
    : QObject(parent)
    , m_context(std::move(context))
    , m_windowManager(windowManager)
    , m_system(system)
    , m_scheduler(scheduler)
    , m_windowsReadable(std::move(windowsReadable))
    , m_timing(timing)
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

void WorkspaceService::rename(WorkspaceRecord &workspace, const QString &name)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        return;
    workspace.setName(trimmed);
    workspace.setUpdatedAt(QDateTime::currentDateTimeUtc());
    saveIgnoringFailure();
    reload();
}

void WorkspaceService::addApplication(const QUrl &url, WorkspaceRecord &workspace)
{
    const std::optional<ApplicationBundle> bundle = m_system.openBundle(url);
    // A deleted entry (Hidden=true) only hides an application; it is none itself.
    if (!bundle || bundle->bundleIdentifier.isEmpty() || bundle->deleted)
        return;
    QList<WorkspaceEntry> entries = workspace.entries();
    for (const WorkspaceEntry &entry : std::as_const(entries)) {
        if (entry.kind == WorkspaceEntryKind::application && entry.value == bundle->bundleIdentifier)
            return;
    }
    const QString displayName = bundle->displayName.value_or(QFileInfo(url.fileName()).completeBaseName());
    entries.append({QUuid::createUuid(), WorkspaceEntryKind::application, displayName, bundle->bundleIdentifier, std::nullopt});
    writeEntries(workspace, entries);
}

void WorkspaceService::addFileOrFolder(const QUrl &url, WorkspaceRecord &workspace)
{
    if (!url.isLocalFile())
        return;
    QString path = url.toLocalFile();
    // A folder chosen in a dialog may come with a trailing slash; the path is stored without.
    while (path.size() > 1 && path.endsWith(u'/'))
        path.chop(1);
    const WorkspaceEntryKind kind = QFileInfo(path).isDir() ? WorkspaceEntryKind::folder : WorkspaceEntryKind::file;
    QList<WorkspaceEntry> entries = workspace.entries();
    entries.append({QUuid::createUuid(), kind, lastPathComponent(path), path, std::nullopt});
    writeEntries(workspace, entries);
}

void WorkspaceService::addWebsite(const QString &text, WorkspaceRecord &workspace)
{
    const QString candidate = text.contains(QLatin1String("://")) ? text : QStringLiteral("https://") + text;
    const QUrl url(candidate, QUrl::StrictMode);
    if (!url.isValid() || !isWebScheme(url))
        throw TavikError::invalidURL();
    const QString absolute = url.toString(QUrl::FullyEncoded);
    const QString host = url.host();
    QList<WorkspaceEntry> entries = workspace.entries();
    entries.append({QUuid::createUuid(), WorkspaceEntryKind::website, host.isEmpty() ? absolute : host, absolute, std::nullopt});
    writeEntries(workspace, entries);
}

void WorkspaceService::remove(const std::shared_ptr<WorkspaceRecord> &workspace)
{
    m_context->remove(workspace);
    saveIgnoringFailure();
    reload();
}

void WorkspaceService::removeEntry(const QUuid &entryId, WorkspaceRecord &workspace)
{
    QList<WorkspaceEntry> entries = workspace.entries();
    entries.removeIf([&entryId](const WorkspaceEntry &entry) { return entry.id == entryId; });
    writeEntries(workspace, entries);
}

void WorkspaceService::openEntry(const WorkspaceEntry &entry)
{
    switch (entry.kind) {
    case WorkspaceEntryKind::application:
        openApplication(entry.value);
        return;
    case WorkspaceEntryKind::website: {
        // Checked again: the store is a file anyone with the user's rights can edit.
        const QUrl url(entry.value, QUrl::StrictMode);
        if (!url.isValid() || !isWebScheme(url) || !m_system.openURL(url))
            throw TavikError::workspaceFailure(websiteNotOpened);
        return;
    }
    case WorkspaceEntryKind::file:
    case WorkspaceEntryKind::folder: {
        // Stored access grants come from the other desktop and never resolve here: the path decides.
        const QString &path = entry.value;
        if (!QDir::isAbsolutePath(path) || !QFileInfo::exists(path))
            throw TavikError::workspaceFailure(fileUnavailable);
        // It is there: what failed is the desktop finding a program for it.
        if (!m_system.openURL(QUrl::fromLocalFile(path)))
            throw TavikError::workspaceFailure(QStringLiteral("No application is set to open %1.").arg(QFileInfo(path).fileName()));
        return;
    }
    }
    throw TavikError::workspaceFailure(fileUnavailable);
}

void WorkspaceService::openApplication(const QString &desktopId)
{
    // The id becomes part of a path: only a plain desktop-file id is looked up.
    if (!DesktopId::isValid(desktopId))
        throw TavikError::workspaceFailure(applicationNotInstalled);
    std::optional<ApplicationBundle> installed;
    for (const QUrl &folder : m_system.applicationFolders()) {
        // The first folder with a readable entry of that id holds it, as the desktop looks ids up.
        installed = m_system.openBundle(QUrl::fromLocalFile(QDir(folder.toLocalFile()).filePath(desktopId)));
        if (installed)
            break;
    }
    // A deleted entry still claims its id, so the one it hides is not started either. One kept
    // out of application lists (NoDisplay) is still an application.
    if (!installed || installed->deleted)
        throw TavikError::workspaceFailure(applicationNotInstalled);

    for (const WorkspaceApplication &application : m_system.runningApplications()) {
        if (application.bundleIdentifier == desktopId && m_system.activate(application))
            return;
    }
    if (!m_system.openApplication(installed->url))
        throw TavikError::workspaceFailure(applicationNotInstalled);
}

void WorkspaceService::writeEntries(WorkspaceRecord &workspace, const QList<WorkspaceEntry> &entries)
{
    workspace.setEntries(entries);
    saveIgnoringFailure();
    reload();
}

void WorkspaceService::saveIgnoringFailure()
{
    try {
        m_context->save();
    } catch (const StoreError &) {
        // The change stays in the context and in the list; the next successful save stores it.
    }
}

void WorkspaceService::setLaunching(bool launching)
{
    if (m_isLaunching == launching)
        return;
    m_isLaunching = launching;
    Q_EMIT isLaunchingChanged();
}

#include "moc_WorkspaceService.cpp"
