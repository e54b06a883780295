// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ClipboardItem.h"
#include "ClipboardItemListModel.h"

#include <QPointer>
#include <QSortFilterProxyModel>
#include <QString>

/*!
 * \brief The clipboard page's list: the store's own item model, filtered by the page's query.
 *
 * Rows keep the store's order, newest first, and its roles. The query matches as
 * ClipboardService::filteredItems does: trimmed, ignoring case, in the preview, the kind's title
 * or the source; a blank query lists every item. A capture, a deletion and a change of the
 * query insert and remove rows, so views keep their delegates and scroll position.
 */
class ClipboardHistoryFilterModel final : public QSortFilterProxyModel
{
    Q_OBJECT

public:
    explicit ClipboardHistoryFilterModel(QObject *parent = nullptr);

    //! Lists \a items, the store's item model, which outlives this one or is null (nothing listed).
    void setItemModel(ClipboardItemListModel *items);
    //! Filters by \a query; a query with the same trimmed text changes nothing.
    void setQuery(const QString &query);
    //! The item of the listed \a row, which must be one.
    [[nodiscard]] const ClipboardItem &itemAt(int row) const;

protected:
    [[nodiscard]] bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;

private:
    QPointer<ClipboardItemListModel> m_items;
    QString m_needle;
};
