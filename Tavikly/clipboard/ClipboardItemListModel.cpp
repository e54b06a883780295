// SPDX-License-Identifier: GPL-3.0-or-later
#include "ClipboardItemListModel.h"

#include "values/RawEnum.h"

#include <QSet>

// Serves a flat list of clipboard items to Qt views and keeps those views in step as the list
// changes. Reads go through a row check and then a role switch on the stored item. A whole new
// list is compared with the stored one by id and applied as row removals, insertions and data
// changes, or as a reset when that cannot work; single inserts and bulk removals skip the
// comparison. Changes to the row count sit between Qt's matching begin and end calls, which views
// rely on to keep their indexes valid.
ClipboardItemListModel::ClipboardItemListModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

int ClipboardItemListModel::rowCount(const QModelIndex &parent) const
{
    // A valid parent is a row, and rows have no children in a flat list.
    return parent.isValid() ? 0 : int(m_items.size());
}

QVariant ClipboardItemListModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const ClipboardItem &item = m_items.at(index.row());
    switch (role) {
    case IdRole:
        return item.id.toString(QUuid::WithoutBraces);
    case CreatedAtRole:
        return item.createdAt;
    case KindRole:
        return rawValue(item.kind);
    case SourceBundleIdentifierRole:
        return item.sourceBundleIdentifier.value_or(QString());
    case IsPinnedRole:
        return item.isPinned;
    case PreviewRole:
        return item.preview;
    case ImageDataRole:
        return item.imageData.value_or(QByteArray());
    default:
        return {};
    }
}

QHash<int, QByteArray> ClipboardItemListModel::roleNames() const
{
    return {
        {IdRole, "id"},
        {CreatedAtRole, "createdAt"},
        {KindRole, "kind"},
        {SourceBundleIdentifierRole, "sourceBundleIdentifier"},
        {IsPinnedRole, "isPinned"},
        {PreviewRole, "preview"},
        {ImageDataRole, "imageData"},
    };
}

void ClipboardItemListModel::setItems(const QList<ClipboardItem> &items)
{
    // Rows present before and after in the same relative order (a capture, a deletion, a
    // narrower or wider search) are kept, so views keep their delegates and scroll position;
    // anything else is a reset.
    QSet<QUuid> newIds;
    newIds.reserve(items.size());
    for (const ClipboardItem &item : items)
        newIds.insert(item.id);
    QSet<QUuid> oldIds;
    oldIds.reserve(m_items.size());
    for (const ClipboardItem &item : std::as_const(m_items))
        oldIds.insert(item.id);
    QList<QUuid> keptInOldOrder;
    for (const ClipboardItem &item : std::as_const(m_items)) {
        if (newIds.contains(item.id))
            keptInOldOrder.append(item.id);
    }
    QList<QUuid> keptInNewOrder;
    for (const ClipboardItem &item : items) {
        if (oldIds.contains(item.id))
            keptInNewOrder.append(item.id);
    }
    // A duplicate id makes its set smaller than its list; the row matching below needs unique ids,
    // so that also resets.
    if (keptInOldOrder != keptInNewOrder || newIds.size() != items.size() || oldIds.size() != m_items.size()) {
        beginResetModel();
        m_items = items;
        endResetModel();
        return;
    }

    // Back to front, so a removal does not shift the rows still to be checked.
    for (qsizetype row = m_items.size() - 1; row >= 0; --row) {
        if (newIds.contains(m_items.at(row).id))
            continue;
        beginRemoveRows(QModelIndex(), int(row), int(row));
        m_items.removeAt(row);
        endRemoveRows();
    }
    // What is left is a subsequence of the new list, so a row that doesn't match here is new. From
    // A B C to X A C: B went above, X is inserted at 0, then A and C match.
    for (qsizetype row = 0; row < items.size(); ++row) {
        const ClipboardItem &item = items.at(row);
        if (row < m_items.size() && m_items.at(row).id == item.id) {
            if (m_items.at(row) != item) {
                m_items[row] = item;
                const QModelIndex changed = index(int(row));
                // No roles are named, which tells views that any of them may have changed.
                Q_EMIT dataChanged(changed, changed);
            }
            continue;
        }
        beginInsertRows(QModelIndex(), int(row), int(row));
        m_items.insert(row, item);
        endInsertRows();
    }
}

void ClipboardItemListModel::insertItem(qsizetype row, const ClipboardItem &item)
{
    // A row equal to the size appends.
    Q_ASSERT(row >= 0 && row <= m_items.size());
    beginInsertRows(QModelIndex(), int(row), int(row));
    m_items.insert(row, item);
    endInsertRows();
}

void ClipboardItemListModel::removeItems(const QSet<QUuid> &ids)
{
    // Back to front, one run of neighbouring rows at a time: the rows before a run keep their numbers.
    qsizetype end = m_items.size();
    while (end > 0) {
        if (!ids.contains(m_items.at(end - 1).id)) {
            --end;
            continue;
        }
        // With B and C removed from A B C D, end stops at 3, first moves back to 1, and rows 1 to
        // 2 go in one step.
        qsizetype first = end - 1;
        while (first > 0 && ids.contains(m_items.at(first - 1).id))
            --first;
        beginRemoveRows(QModelIndex(), int(first), int(end - 1));
        m_items.remove(first, end - first);
        endRemoveRows();
        end = first;
    }
}

#include "moc_ClipboardItemListModel.cpp"
