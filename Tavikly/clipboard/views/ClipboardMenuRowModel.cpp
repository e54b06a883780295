// SPDX-License-Identifier: GPL-3.0-or-later
#include "ClipboardMenuRowModel.h"

// Exposes a flat list of menu rows to QML, replaced as a whole through setRows; a row has no
// children, so a valid parent reports none.
int ClipboardMenuRowModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : count();
}

QVariant ClipboardMenuRowModel::data(const QModelIndex &index, int role) const
{
    // Keeps a stale or foreign index from reaching the list access below.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Row &row = m_rows.at(index.row());
    switch (role) {
    case IdRole:
        return row.id;
    case LabelRole:
        return row.label;
    case SystemImageRole:
        return row.systemImage;
    case IsPinnedRole:
        return row.isPinned;
    default:
        return {};
    }
}

QHash<int, QByteArray> ClipboardMenuRowModel::roleNames() const
{
    return {
        {IdRole, "id"},
        {LabelRole, "label"},
        {SystemImageRole, "systemImage"},
        {IsPinnedRole, "isPinned"},
    };
}

void ClipboardMenuRowModel::setRows(const QList<Row> &rows)
{
    if (rows == m_rows)
        return;
    // Compared before the assignment, after which both sizes would be equal.
    const bool countChanges = rows.size() != m_rows.size();
    beginResetModel();
    m_rows = rows;
    endResetModel();
    // Follows the end of the reset, so listeners read the count from a model that is consistent
    // again.
    if (countChanges)
        Q_EMIT countChanged();
}

#include "moc_ClipboardMenuRowModel.cpp"
