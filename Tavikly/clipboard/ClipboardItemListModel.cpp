// SPDX-License-Identifier: GPL-3.0-or-later
#include "ClipboardItemListModel.h"

#include "RawEnum.h"

ClipboardItemListModel::ClipboardItemListModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

int ClipboardItemListModel::rowCount(const QModelIndex &parent) const
{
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
    const bool sameRows = items.size() == m_items.size()
        && std::equal(items.cbegin(), items.cend(), m_items.cbegin(),
                      [](const ClipboardItem &a, const ClipboardItem &b) { return a.id == b.id; });
    if (!sameRows) {
        beginResetModel();
        m_items = items;
        endResetModel();
        return;
    }
    for (qsizetype row = 0; row < items.size(); ++row) {
        if (items.at(row) == m_items.at(row))
            continue;
        m_items[row] = items.at(row);
        const QModelIndex changed = index(int(row));
        Q_EMIT dataChanged(changed, changed);
    }
}

#include "moc_ClipboardItemListModel.cpp"
