// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "WorkspaceEntry.h"

#include <QAbstractListModel>
#include <QtQml/qqmlregistration.h>

/*!
 * \brief The rows of the workspace editor's entries: one per entry of the record, in order.
 *
 * Roles: `entryId`, `kind` (raw value), `displayName`, `kindTitle`, `icon` (the kind's symbol),
 * `applicationId` (an application's desktop-file id, empty for other kinds) and "hasDivider"
 * (every row but the last). Given the same entries again it changes nothing.
 */
class WorkspaceEntryListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the workspace detail model")
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role { EntryIdRole = Qt::UserRole + 1, KindRole, DisplayNameRole, KindTitleRole, IconRole, ApplicationIdRole, HasDividerRole };

    explicit WorkspaceEntryListModel(QObject *parent = nullptr);

    void setEntries(const QList<WorkspaceEntry> &entries);
    [[nodiscard]] int count() const { return int(m_entries.size()); }

    [[nodiscard]] int rowCount(const QModelIndex &parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex &index, int role) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;

    //! "Application", "Website", "File" or "Folder".
    [[nodiscard]] static QString kindTitle(WorkspaceEntryKind kind);
    //! The symbol drawn beside an entry of \a kind.
    [[nodiscard]] static QString kindSymbol(WorkspaceEntryKind kind);

Q_SIGNALS:
    void countChanged();

private:
    QList<WorkspaceEntry> m_entries;
};
