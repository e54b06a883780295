// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "WindowViewServices.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

/*!
 * \brief Base of the window views' models: holds the views' services and the connections a
 * model makes to them, renewed whenever the services are replaced.
 */
class WindowServicesModel : public QObject
{
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(WindowViewServices *services READ services WRITE setServices NOTIFY servicesChanged)

public:
    [[nodiscard]] WindowViewServices *services() const { return m_services; }
    void setServices(WindowViewServices *services);

Q_SIGNALS:
    void servicesChanged();

protected:
    using QObject::QObject;

    //! The connections to make to newly set \a services.
    virtual QList<QMetaObject::Connection> watch(WindowViewServices &services) = 0;
    //! Called after the services changed, to announce the values that depend on them.
    virtual void servicesReplaced() = 0;

    QPointer<WindowViewServices> m_services;

private:
    QList<QMetaObject::Connection> m_connections;
};
