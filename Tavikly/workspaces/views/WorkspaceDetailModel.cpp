// SPDX-License-Identifier: GPL-3.0-or-later
#include "WorkspaceDetailModel.h"

#include "AppState.h"
#include "TavikError.h"
#include "WorkspaceService.h"

#include "objectstore/ModelContext.h"
#include "workspace/SystemWorkspace.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QQmlEngine>

namespace
{
//! A file dialog whose accept button takes a folder as it takes a file; double-clicking a
//! folder still opens it.
class FileOrFolderDialog final : public QFileDialog
{
public:
    FileOrFolderDialog()
    {
        setFileMode(QFileDialog::ExistingFile);
        // The platform's own dialog cannot be told to accept a folder.
        setOption(QFileDialog::DontUseNativeDialog);
        setWindowTitle(QStringLiteral("Choose a File or Folder"));
    }

    void accept() override
    {
        const QStringList chosen = selectedFiles();
        // A name that doesn't exist leaves the dialog open, since the base accept is then not
        // reached.
        if (chosen.isEmpty() || !QFileInfo::exists(chosen.first()))
            return;
        m_chosen = QUrl::fromLocalFile(chosen.first());
        // QFileDialog::accept would enter a selected folder instead of returning it, so this goes
        // straight to QDialog::accept. That also skips the file dialog's own checks, which the
        // existence test above replaces.
        QDialog::accept();
    }

    std::optional<QUrl> m_chosen;
};
} // namespace

WorkspaceDetailModel::WorkspaceDetailModel(QObject *parent)
    : QObject(parent)
{
    // Reads m_services when the picker runs, not now, so services set later are used. Without
    // services or folders, value(0) gives an empty URL.
    m_pickApplication = [this]() -> std::optional<QUrl> {
        const QList<QUrl> folders = m_services ? m_services->system().applicationFolders() : QList<QUrl>();
        return pickApplicationWithDialog(folders.value(0));
    };
    m_pickFileOrFolder = [] { return pickFileOrFolderWithDialog(); };
}

void WorkspaceDetailModel::setServices(WorkspaceViewServices *services)
{
    if (m_services == services)
        return;
    // Otherwise the previous service would keep triggering isLaunchingChanged here after the
    // switch.
    disconnect(m_launchingConnection);
    m_services = services;
    if (services)
        m_launchingConnection = connect(&services->workspaces(), &WorkspaceService::isLaunchingChanged, this,
                                        &WorkspaceDetailModel::isLaunchingChanged);
    Q_EMIT servicesChanged();
    // isLaunching now reads another service, so bindings must ask again even though neither
    // service changed.
    Q_EMIT isLaunchingChanged();
}

WorkspaceRecord *WorkspaceDetailModel::workspace() const
{
    return m_workspace.data();
}

QObject *WorkspaceDetailModel::workspaceObject() const
{
    return m_workspace.data();
}

void WorkspaceDetailModel::setWorkspaceObject(QObject *workspace)
{
    setWorkspace(qobject_cast<WorkspaceRecord *>(workspace));
}

void WorkspaceDetailModel::setWorkspace(WorkspaceRecord *workspace)
{
    if (m_workspace == workspace)
        return;
    disconnect(m_recordConnection);
    m_workspace = workspace;
    if (workspace) {
        // Shared pointers own the record. Without this the QML engine could take a parentless
        // object as its own and delete it.
        QQmlEngine::setObjectOwnership(workspace, QQmlEngine::CppOwnership);
        m_recordConnection = connect(workspace, &WorkspaceRecord::changed, this, &WorkspaceDetailModel::followRecord);
    }
    // A null string marks that no name was taken from this record yet. If the old and new records
    // are both named "Work" and the field holds a typed "Draft", followRecord then still sets
    // "Work"; with the old value kept, "Draft" would stay.
    m_recordName = QString();
    Q_EMIT workspaceChanged();
    followRecord();
}

// Runs on a switch of record and on each change of the current one, so the name field, the entry
// rows and the derived texts are all refreshed from here.
void WorkspaceDetailModel::followRecord()
{
    const QString recordName = m_workspace ? m_workspace->name() : QString();
    // The field takes the record's name only when that name changes: typing stays.
    if (m_workspace && (recordName != m_recordName || m_recordName.isNull()))
        setName(recordName);
    m_recordName = m_workspace ? recordName : QString();
    // Without a record the rows are emptied, while the name field keeps its last text.
    m_entries.setEntries(m_workspace ? m_workspace->entries() : QList<WorkspaceEntry>());
    Q_EMIT recordChanged();
}

void WorkspaceDetailModel::setName(const QString &name)
{
    if (m_name == name)
        return;
    m_name = name;
    Q_EMIT nameChanged();
}

void WorkspaceDetailModel::setWebsite(const QString &website)
{
    if (m_website == website)
        return;
    m_website = website;
    Q_EMIT websiteChanged();
}

void WorkspaceDetailModel::setShowingWebsite(bool showing)
{
    if (m_showingWebsite == showing)
        return;
    m_showingWebsite = showing;
    Q_EMIT showingWebsiteChanged();
}

void WorkspaceDetailModel::setConfirmDelete(bool confirm)
{
    if (m_confirmDelete == confirm)
        return;
    m_confirmDelete = confirm;
    Q_EMIT confirmDeleteChanged();
}

QString WorkspaceDetailModel::placementsText() const
{
    const qsizetype count = m_workspace ? m_workspace->placements().size() : 0;
    return QString::number(count) + QStringLiteral(" saved window position") + (count == 1 ? QString() : QStringLiteral("s"));
}

QString WorkspaceDetailModel::deleteTitle() const
{
    return QStringLiteral("Delete ") + (m_workspace ? m_workspace->name() : QString()) + u'?';
}

bool WorkspaceDetailModel::isLaunching() const
{
    return m_services && m_services->workspaces().isLaunching();
}

// Turns the weakly held record into the service's shared pointer by comparing addresses. The
// result is null without services, after the record was destroyed, or once the service no longer
// lists it. The actions start from this, so a non-null result also tells them that m_services may
// be dereferenced, and it keeps the record alive while they run.
std::shared_ptr<WorkspaceRecord> WorkspaceDetailModel::record() const
{
    if (!m_services || !m_workspace)
        return nullptr;
    for (const std::shared_ptr<WorkspaceRecord> &record : m_services->workspaces().workspaces()) {
        if (record.get() == m_workspace)
            return record;
    }
    return nullptr;
}

void WorkspaceDetailModel::showError(const QString &message)
{
    if (m_services)
        m_services->state().showBanner(message, AppBanner::Style::error);
}

void WorkspaceDetailModel::rename()
{
    const std::shared_ptr<WorkspaceRecord> workspace = record();
    if (!workspace || m_name.trimmed().isEmpty())
        return;
    // The untrimmed text is passed on; the trim above only rejects a blank name.
    m_services->workspaces().rename(*workspace, m_name);
    // Stored trimmed: the field shows what was stored, also when the name itself was unchanged.
    setName(workspace->name());
}

void WorkspaceDetailModel::launch()
{
    if (const std::shared_ptr<WorkspaceRecord> workspace = record())
        m_services->launchWorkspace(workspace);
}

void WorkspaceDetailModel::addApplication()
{
    // Checked before the picker opens, so no dialog appears when there is nothing to add to.
    if (!record() || !m_pickApplication)
        return;
    const std::optional<QUrl> url = m_pickApplication();
    // The dialog runs its own loop: the record may have gone meanwhile.
    const std::shared_ptr<WorkspaceRecord> workspace = record();
    if (url && !url->isEmpty() && workspace)
        m_services->workspaces().addApplication(*url, *workspace);
}

void WorkspaceDetailModel::addFileOrFolder()
{
    if (!record() || !m_pickFileOrFolder)
        return;
    const std::optional<QUrl> url = m_pickFileOrFolder();
    // Looked up again because the list may have changed while the dialog was open.
    const std::shared_ptr<WorkspaceRecord> workspace = record();
    if (url && !url->isEmpty() && workspace)
        m_services->workspaces().addFileOrFolder(*url, *workspace);
}

void WorkspaceDetailModel::addWebsite()
{
    const std::shared_ptr<WorkspaceRecord> workspace = record();
    if (!workspace)
        return;
    try {
        m_services->workspaces().addWebsite(m_website, *workspace);
    } catch (const TavikError &error) {
        // Returns before the clearing below, so the typed address and the sheet stay for
        // correction.
        showError(error.message());
        return;
    }
    setWebsite({});
    setShowingWebsite(false);
}

void WorkspaceDetailModel::removeEntry(const QString &entryId)
{
    // Takes the brace-less id text that the entry list model gives out; QUuid parses it with or
    // without braces, and turns malformed text into a null id.
    if (const std::shared_ptr<WorkspaceRecord> workspace = record())
        m_services->workspaces().removeEntry(QUuid(entryId), *workspace);
}

void WorkspaceDetailModel::recaptureLayout()
{
    const std::shared_ptr<WorkspaceRecord> workspace = record();
    if (!workspace)
        return;
    try {
        m_services->workspaces().recaptureLayout(*workspace);
    } catch (const TavikError &error) {
        showError(error.message());
        return;
    }
    // Reached only when the recapture didn't throw, so an error banner is never followed by the
    // success one.
    m_services->state().showBanner(QStringLiteral("Updated ") + workspace->name() + QStringLiteral(" window layout"),
                                      AppBanner::Style::success);
}

void WorkspaceDetailModel::deleteWorkspace()
{
    // Comes first so that the confirmation closes even when the record has already gone.
    setConfirmDelete(false);
    const std::shared_ptr<WorkspaceRecord> workspace = record();
    if (!workspace)
        return;
    m_services->workspaces().remove(workspace);
    // The local shared pointer still holds the record here, so handlers of didDelete run before it
    // can be destroyed.
    Q_EMIT didDelete();
}

std::optional<QUrl> WorkspaceDetailModel::pickApplicationWithDialog(const QUrl &folder)
{
    // An empty folder URL becomes an empty path, for which QFileDialog starts in the working
    // directory.
    QFileDialog dialog(nullptr, QStringLiteral("Choose an Application"), folder.toLocalFile(),
                       QStringLiteral("Applications (*.desktop)"));
    dialog.setFileMode(QFileDialog::ExistingFile);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedUrls().isEmpty())
        return std::nullopt;
    return dialog.selectedUrls().constFirst();
}

std::optional<QUrl> WorkspaceDetailModel::pickFileOrFolderWithDialog()
{
    FileOrFolderDialog dialog;
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.m_chosen;
}

#include "moc_WorkspaceDetailModel.cpp"
