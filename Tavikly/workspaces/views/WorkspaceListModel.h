// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QAbstractListModel>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <memory>

class WorkspaceRecord;
class WorkspaceService;

/*!
 * \brief The rows of the workspaces list: one per record of WorkspaceService::workspaces, in its
 * order, with the record's id, name and the line "<entries> items · <placements> windows".
 *
 * Follows the list and every listed record's changes (a rename that keeps the order changes
 * only the record).
 */
class WorkspaceListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the workspaces page model")

public:
    enum Role { IdRole = Qt::UserRole + 1, NameRole, SummaryRole };

    explicit WorkspaceListModel(QObject *parent = nullptr);

    void setService(WorkspaceService *service);

    [[nodiscard]] int rowCount(const QModelIndex &parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex &index, int role) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;

    //! The row of the record with id text \a id, or -1.
    [[nodiscard]] Q_INVOKABLE int indexOf(const QString &id) const;

    //! "<entries> items · <placements> windows", the words the same for every count.
    [[nodiscard]] static QString summary(const WorkspaceRecord &record);

private:
    void reset();

    QPointer<WorkspaceService> m_service;
    QList<std::shared_ptr<WorkspaceRecord>> m_rows;
    QList<QMetaObject::Connection> m_recordConnections;
    QMetaObject::Connection m_listConnection;
};
