// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QString>

#include <optional>

/*!
 * A well-known name served from a session bus connection of the test's own, so a fake service
 * answers the application as another program would. Header only.
 */
namespace OwnBusName
{
//! The connection named \a connection, when the session bus is there and \a service is free.
inline std::optional<QDBusConnection> connect(const QString &connection, const QString &service)
{
    if (!QDBusConnection::sessionBus().isConnected())
        return std::nullopt;
    QDBusConnection bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, connection);
    if (!bus.isConnected() || bus.interface()->isServiceRegistered(service))
        return std::nullopt;
    return bus;
}

//! Gives \a service and the object at \a path up, and closes the connection.
inline void release(const QString &connection, const QString &service, const QString &path)
{
    QDBusConnection bus(connection);
    if (!bus.isConnected())
        return;
    bus.unregisterService(service);
    bus.unregisterObject(path);
    QDBusConnection::disconnectFromBus(connection);
}
} // namespace OwnBusName
