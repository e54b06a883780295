// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QString>
#include <QtQml/qqmlregistration.h>

/*!
 * \brief The rows of the clipboard's menu-bar views, one role per field: "id" (upper-case UUID
 * text), `label` (the preview, else the kind's title; plain text), `systemImage` (the kind's
 * symbol) and `isPinned`.
 *
 * Other rows reset the model, as the views make every row afresh anyway; the same rows change
 * nothing.
 */
class ClipboardMenuRowModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role {
        IdRole = Qt::UserRole + 1,
        LabelRole,
        SystemImageRole,
        IsPinnedRole,
    };
    Q_ENUM(Role)

    struct Row {
        QString id;
        QString label;
        QString systemImage;
        bool isPinned = false;
        bool operator==(const Row &) const = default;
    };

    using QAbstractListModel::QAbstractListModel;

    [[nodiscard]] int rowCount(const QModelIndex &parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex &index, int role) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;

    [[nodiscard]] int count() const { return int(m_rows.size()); }
    [[nodiscard]] const QList<Row> &rows() const { return m_rows; }
    void setRows(const QList<Row> &rows);

Q_SIGNALS:
    void countChanged();

private:
    QList<Row> m_rows;
};
