// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "WorkspaceEntryListModel.h"
#include "WorkspaceRecord.h"
#include "WorkspaceViewServices.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>
#include <optional>

/*!
 * \brief The workspace editor's state and actions: the name and website texts, the website sheet
 * and the delete confirmation, over one record of the views' workspace service.
 *
 * The texts and flags belong to the editor, not to a record: given another record they keep
 * their values, except the name, which follows the record's name whenever that changes. Typing
 * changes only the text. Failures of the service become error banners; nothing here throws.
 *
 * The two pickers are replaceable functions (tests answer them without a dialog); each gives the
 * chosen URL or nothing, and nothing does nothing.
 */
class WorkspaceDetailModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(WorkspaceViewServices *services READ services WRITE setServices NOTIFY servicesChanged)
    //! The record, a QObject for QML; anything else counts as none.
    Q_PROPERTY(QObject *workspace READ workspaceObject WRITE setWorkspaceObject NOTIFY workspaceChanged)
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
    Q_PROPERTY(QString website READ website WRITE setWebsite NOTIFY websiteChanged)
    Q_PROPERTY(bool showingWebsite READ showingWebsite WRITE setShowingWebsite NOTIFY showingWebsiteChanged)
    Q_PROPERTY(bool confirmDelete READ confirmDelete WRITE setConfirmDelete NOTIFY confirmDeleteChanged)
    Q_PROPERTY(WorkspaceEntryListModel *entries READ entries CONSTANT)
    Q_PROPERTY(QString placementsText READ placementsText NOTIFY recordChanged)
    Q_PROPERTY(QString deleteTitle READ deleteTitle NOTIFY recordChanged)
    Q_PROPERTY(bool isLaunching READ isLaunching NOTIFY isLaunchingChanged)

public:
    //! Gives a chosen file URL, or nothing when the dialog was cancelled.
    using Picker = std::function<std::optional<QUrl>()>;

    explicit WorkspaceDetailModel(QObject *parent = nullptr);

    [[nodiscard]] WorkspaceViewServices *services() const { return m_services; }
    void setServices(WorkspaceViewServices *services);
    [[nodiscard]] WorkspaceRecord *workspace() const;
    void setWorkspace(WorkspaceRecord *workspace);
    [[nodiscard]] QObject *workspaceObject() const;
    void setWorkspaceObject(QObject *workspace);

    [[nodiscard]] QString name() const { return m_name; }
    void setName(const QString &name);
    [[nodiscard]] QString website() const { return m_website; }
    void setWebsite(const QString &website);
    [[nodiscard]] bool showingWebsite() const { return m_showingWebsite; }
    void setShowingWebsite(bool showing);
    [[nodiscard]] bool confirmDelete() const { return m_confirmDelete; }
    void setConfirmDelete(bool confirm);

    //! The record's entries, in order, following its changes.
    [[nodiscard]] WorkspaceEntryListModel *entries() { return &m_entries; }
    //! "<n> saved window position", with "s" unless n is 1.
    [[nodiscard]] QString placementsText() const;
    [[nodiscard]] QString deleteTitle() const;
    [[nodiscard]] bool isLaunching() const;

    void setApplicationPicker(Picker picker) { m_pickApplication = std::move(picker); }
    void setFileOrFolderPicker(Picker picker) { m_pickFileOrFolder = std::move(picker); }

    //! Return in the name field: the service trims and ignores a blank name.
    Q_INVOKABLE void rename();
    Q_INVOKABLE void launch();
    Q_INVOKABLE void addApplication();
    Q_INVOKABLE void addFileOrFolder();
    //! "Add" in the website sheet: on success the text clears and the sheet closes.
    Q_INVOKABLE void addWebsite();
    //! "Cancel" in the website sheet: closes it, the text kept for next time.
    Q_INVOKABLE void cancelWebsite() { setShowingWebsite(false); }
    Q_INVOKABLE void removeEntry(const QString &entryId);
    Q_INVOKABLE void recaptureLayout();
    //! "Delete Workspace": removes the record, saves (a failure ignored), reloads, then didDelete.
    Q_INVOKABLE void deleteWorkspace();

    //! A file dialog at \a folder showing only desktop entries.
    [[nodiscard]] static std::optional<QUrl> pickApplicationWithDialog(const QUrl &folder);
    //! One file dialog that returns a file or a folder.
    [[nodiscard]] static std::optional<QUrl> pickFileOrFolderWithDialog();

Q_SIGNALS:
    void servicesChanged();
    void workspaceChanged();
    void nameChanged();
    void websiteChanged();
    void showingWebsiteChanged();
    void confirmDeleteChanged();
    void recordChanged();
    void isLaunchingChanged();
    void didDelete();

private:
    [[nodiscard]] std::shared_ptr<WorkspaceRecord> record() const;
    void followRecord();
    void showError(const QString &message);

    QPointer<WorkspaceViewServices> m_services;
    QPointer<WorkspaceRecord> m_workspace;
    QMetaObject::Connection m_recordConnection;
    QMetaObject::Connection m_launchingConnection;
    QString m_recordName;
    WorkspaceEntryListModel m_entries;
    QString m_name;
    QString m_website;
    bool m_showingWebsite = false;
    bool m_confirmDelete = false;
    Picker m_pickApplication;
    Picker m_pickFileOrFolder;
};
