// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "AppServicesReference.h"
#include "ConnectionList.h"

#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

class AppServices;

/*!
 * \brief The workspace rows of the menu-bar block and panel: the first `limit` workspaces (all
 * when negative) in the service's order, each a map of "id" and "name", and their launch.
 *
 * Follows the list and the listed records' changes.
 */
class WorkspacesMenuModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QObject *environment READ environmentObject WRITE setEnvironmentObject NOTIFY environmentChanged)
    Q_PROPERTY(int limit READ limit WRITE setLimit NOTIFY limitChanged)
    Q_PROPERTY(QVariantList rows READ rows NOTIFY rowsChanged)

public:
    explicit WorkspacesMenuModel(QObject *parent = nullptr);

    [[nodiscard]] AppServices *environment() const { return m_environment.data(); }
    void setEnvironment(AppServices *environment);
    [[nodiscard]] QObject *environmentObject() const { return m_environment.object(); }
    void setEnvironmentObject(QObject *environment) { setEnvironment(AppServicesReference::of(environment)); }
    [[nodiscard]] int limit() const { return m_limit; }
    void setLimit(int limit);
    [[nodiscard]] QVariantList rows() const { return m_rows; }

    //! Launches the workspace with id text \a id, with the launch banner; an unknown id does nothing.
    Q_INVOKABLE void launch(const QString &id);

Q_SIGNALS:
    void environmentChanged();
    void limitChanged();
    void rowsChanged();

private:
    void rebuild();

    AppServicesReference m_environment;
    int m_limit = -1;
    QVariantList m_rows;
    ConnectionList m_connections;
};
