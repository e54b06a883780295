// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ConnectionList.h"
#include "WorkspaceViewServices.h"

#include <QAbstractListModel>
#include <QPointer>
#include <QUuid>
#include <QtQml/qqmlregistration.h>

/*!
 * \brief The workspace rows of the menu-bar block and panel: the first `limit` workspaces (all
 * when negative) in the service's order, each with the roles "workspaceId" and "name", and
 * their launch.
 *
 * Follows the list and the listed records' changes; rows that read the same stay as they are.
 */
class WorkspacesMenuModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(WorkspaceViewServices *services READ services WRITE setServices NOTIFY servicesChanged)
    Q_PROPERTY(int limit READ limit WRITE setLimit NOTIFY limitChanged)
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role { WorkspaceIdRole = Qt::UserRole + 1, NameRole };

    explicit WorkspacesMenuModel(QObject *parent = nullptr);

    [[nodiscard]] WorkspaceViewServices *services() const { return m_services; }
    void setServices(WorkspaceViewServices *services);
    [[nodiscard]] int limit() const { return m_limit; }
    void setLimit(int limit);
    [[nodiscard]] int count() const { return int(m_rows.size()); }

    [[nodiscard]] int rowCount(const QModelIndex &parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex &index, int role) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;

    //! Launches the workspace with id text \a id, with the launch banner; an unknown id does nothing.
    Q_INVOKABLE void launch(const QString &id);

Q_SIGNALS:
    void servicesChanged();
    void limitChanged();
    void countChanged();

private:
    struct Row {
        QUuid id;
        QString name;

        bool operator==(const Row &) const = default;
    };

    void rebuild();

    QPointer<WorkspaceViewServices> m_services;
    int m_limit = -1;
    QList<Row> m_rows;
    ConnectionList m_connections;
};
