// SPDX-License-Identifier: GPL-3.0-or-later
#include "ClipboardHistoryFilterModel.h"

#include "ClipboardService.h"

// Narrows the store's item model to the rows that match a trimmed query, leaving the matching
// itself to ClipboardService::matches() so that the page and the service agree.
ClipboardHistoryFilterModel::ClipboardHistoryFilterModel(QObject *parent)
    : QSortFilterProxyModel(parent)
{
}

void ClipboardHistoryFilterModel::setItemModel(ClipboardItemListModel *items)
{
    if (m_items == items)
        return;
    // Set before the source model, because filterAcceptsRow() judges the new model's rows through
    // m_items.
    m_items = items;
    setSourceModel(items);
}

void ClipboardHistoryFilterModel::setQuery(const QString &query)
{
    const QString needle = query.trimmed();
    if (needle == m_needle)
        return;
    m_needle = needle;
    // Rows that stop or start matching are removed or inserted: no reset.
    invalidateRowsFilter();
}

const ClipboardItem &ClipboardHistoryFilterModel::itemAt(int row) const
{
    // An unlisted row maps to an invalid index, whose row of -1 is out of range for at().
    return m_items->items().at(mapToSource(index(row, 0)).row());
}

bool ClipboardHistoryFilterModel::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const
{
    if (sourceParent.isValid() || !m_items)
        return false;
    return m_needle.isEmpty() || ClipboardService::matches(m_items->items().at(sourceRow), m_needle);
}

#include "moc_ClipboardHistoryFilterModel.cpp"
