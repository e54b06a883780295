// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "WorkspaceListModel.h"
#include "WorkspaceViewServices.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUuid>
#include <QtQml/qqmlregistration.h>

class WorkspaceRecord;

/*!
 * \brief The workspaces page's state: the list, the selected id and the new-workspace sheet.
 *
 * The selected workspace is the listed record with the selected id, or none; it follows the list,
 * so a deleted record leaves the page with no selection shown. The sheet's name and capture
 * choice start empty and on each time it opens; "Create" passes the name as typed.
 */
class WorkspacesPageModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(WorkspaceViewServices *services READ services WRITE setServices NOTIFY servicesChanged)
    Q_PROPERTY(WorkspaceListModel *workspaces READ workspaces CONSTANT)
    Q_PROPERTY(bool isEmpty READ isEmpty NOTIFY listChanged)
    Q_PROPERTY(QString selectedID READ selectedID WRITE select NOTIFY selectionChanged)
    Q_PROPERTY(int selectedIndex READ selectedIndex NOTIFY selectionChanged)
    // A QObject for QML, which knows no record type.
    Q_PROPERTY(QObject *selectedWorkspace READ selectedWorkspace NOTIFY selectionChanged)
    Q_PROPERTY(bool showingNewWorkspace READ showingNewWorkspace WRITE setShowingNewWorkspace NOTIFY showingNewWorkspaceChanged)
    Q_PROPERTY(QString newName READ newName WRITE setNewName NOTIFY newNameChanged)
    Q_PROPERTY(bool newCaptureCurrent READ newCaptureCurrent WRITE setNewCaptureCurrent NOTIFY newCaptureCurrentChanged)
    Q_PROPERTY(bool canCreate READ canCreate NOTIFY newNameChanged)

public:
    explicit WorkspacesPageModel(QObject *parent = nullptr);

    [[nodiscard]] WorkspaceViewServices *services() const { return m_services; }
    void setServices(WorkspaceViewServices *services);
    [[nodiscard]] WorkspaceListModel *workspaces() { return &m_list; }
    [[nodiscard]] bool isEmpty() const { return m_list.rowCount() == 0; }

    [[nodiscard]] QString selectedID() const { return m_selectedID.isNull() ? QString() : m_selectedID.toString(QUuid::WithoutBraces); }
    //! Selects the record with id text \a id; an empty or unreadable text clears the selection.
    void select(const QString &id);
    [[nodiscard]] int selectedIndex() const;
    [[nodiscard]] QObject *selectedWorkspace() const;
    [[nodiscard]] std::shared_ptr<WorkspaceRecord> selectedRecord() const;

    [[nodiscard]] bool showingNewWorkspace() const { return m_showingNewWorkspace; }
    //! Showing the sheet starts it afresh: an empty name, capture on.
    void setShowingNewWorkspace(bool showing);
    [[nodiscard]] QString newName() const { return m_newName; }
    void setNewName(const QString &name);
    [[nodiscard]] bool newCaptureCurrent() const { return m_newCaptureCurrent; }
    void setNewCaptureCurrent(bool capture);
    //! Whether "Create" is enabled: the name is not blank.
    [[nodiscard]] bool canCreate() const { return !m_newName.trimmed().isEmpty(); }

    /*!
     * \brief Makes a workspace named \a name as typed, from what runs now when \a captureCurrent,
     * empty otherwise, and selects it.
     */
    Q_INVOKABLE void create(const QString &name, bool captureCurrent);
    //! The sheet's "Create": create() with its name and choice, then closes it.
    Q_INVOKABLE void createFromSheet();
    //! The detail's report that its record was deleted: clears the selection.
    Q_INVOKABLE void didDelete() { select({}); }

Q_SIGNALS:
    void servicesChanged();
    void listChanged();
    void selectionChanged();
    void showingNewWorkspaceChanged();
    void newNameChanged();
    void newCaptureCurrentChanged();

private:
    QPointer<WorkspaceViewServices> m_services;
    WorkspaceListModel m_list;
    QUuid m_selectedID;
    bool m_showingNewWorkspace = false;
    QString m_newName;
    bool m_newCaptureCurrent = true;
};
