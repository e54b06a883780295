// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ClipboardItem.h"

#include <QAbstractListModel>
#include <QList>
#include <QSet>

/*!
 * \brief The clipboard items as QML reads them: one row per item, one role per field.
 *
 * Roles: "id" (UUID text without braces), "createdAt" (date), "kind" (raw value),
 * "sourceBundleIdentifier" (text, empty when none), "isPinned", "preview" (plain text, never
 * rich text) and "imageData" (bytes, empty when none). Owned by the clipboard service, which
 * sets the items after every reload; rows that stay, in the same order, only report changed data,
 * and rows that come or go are inserted or removed. The service's own inserts and retention
 * insert and remove their rows directly.
 */
class ClipboardItemListModel final : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Role {
        IdRole = Qt::UserRole + 1,
        CreatedAtRole,
        KindRole,
        SourceBundleIdentifierRole,
        IsPinnedRole,
        PreviewRole,
        ImageDataRole,
    };
    Q_ENUM(Role)

    explicit ClipboardItemListModel(QObject *parent = nullptr);

    [[nodiscard]] int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    [[nodiscard]] QVariant data(const QModelIndex &index, int role) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;

    [[nodiscard]] const QList<ClipboardItem> &items() const { return m_items; }
    void setItems(const QList<ClipboardItem> &items);
    //! Inserts \a item as row \a row (0 to rowCount()).
    void insertItem(qsizetype row, const ClipboardItem &item);
    //! Removes the rows of the items whose ids are in \a ids; other ids are ignored.
    void removeItems(const QSet<QUuid> &ids);

private:
    QList<ClipboardItem> m_items;
};
