// SPDX-License-Identifier: GPL-3.0-or-later
#include "WorkspaceEntryListModel.h"

// Presents a copy of a record's entries as rows for QML. setEntries replaces the whole copy in one
// model reset, and data answers each role from the row's entry, taking title and symbol from the
// two static kind functions.
WorkspaceEntryListModel::WorkspaceEntryListModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

void WorkspaceEntryListModel::setEntries(const QList<WorkspaceEntry> &entries)
{
    // The detail model calls this on every record change, a rename included. Skipping equal lists
    // spares the view a reset, which would rebuild its rows.
    if (m_entries == entries)
        return;
    const int before = count();
    beginResetModel();
    m_entries = entries;
    endResetModel();
    // Sent after the reset has ended, so listeners see the new rows. Replacing three entries by
    // three others resets the model without this signal.
    if (count() != before)
        Q_EMIT countChanged();
}

int WorkspaceEntryListModel::rowCount(const QModelIndex &parent) const
{
    // A flat list: a valid parent is a row, and rows have no children.
    return parent.isValid() ? 0 : count();
}

QVariant WorkspaceEntryListModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const WorkspaceEntry &entry = m_entries.at(index.row());
    switch (role) {
    case EntryIdRole:
        return entry.id.toString(QUuid::WithoutBraces);
    case KindRole:
        return rawValue(entry.kind);
    case DisplayNameRole:
    case Qt::DisplayRole:
        return entry.displayName;
    case KindTitleRole:
        return kindTitle(entry.kind);
    case IconRole:
        return kindSymbol(entry.kind);
    case ApplicationIdRole:
        return entry.kind == WorkspaceEntryKind::application ? entry.value : QString();
    // With three entries, rows 0 and 1 give true and row 2 gives false, as 2 + 1 is not below 3.
    case HasDividerRole:
        return index.row() + 1 < count();
    default:
        return {};
    }
}

QHash<int, QByteArray> WorkspaceEntryListModel::roleNames() const
{
    return {{EntryIdRole, "entryId"}, {KindRole, "kind"}, {DisplayNameRole, "displayName"},
            {KindTitleRole, "kindTitle"}, {IconRole, "icon"}, {ApplicationIdRole, "applicationId"},
            {HasDividerRole, "hasDivider"}};
}

QString WorkspaceEntryListModel::kindTitle(WorkspaceEntryKind kind)
{
    switch (kind) {
    case WorkspaceEntryKind::application:
        return QStringLiteral("Application");
    case WorkspaceEntryKind::website:
        return QStringLiteral("Website");
    case WorkspaceEntryKind::file:
        return QStringLiteral("File");
    case WorkspaceEntryKind::folder:
        return QStringLiteral("Folder");
    }
    // Reached only for a value outside the enumerators.
    return {};
}

QString WorkspaceEntryListModel::kindSymbol(WorkspaceEntryKind kind)
{
    switch (kind) {
    case WorkspaceEntryKind::application:
        return QStringLiteral("app");
    case WorkspaceEntryKind::website:
        return QStringLiteral("globe");
    case WorkspaceEntryKind::file:
        return QStringLiteral("doc");
    case WorkspaceEntryKind::folder:
        return QStringLiteral("folder");
    }
    return {};
}

#include "moc_WorkspaceEntryListModel.cpp"
