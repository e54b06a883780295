// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QObject>

/*!
 * \brief Connections that end together: at clear() and when the list goes.
 *
 * For a view-model that follows whatever object it is currently given: it clears the list when
 * given another, and in its destructor, so no signal reaches it while its members are being
 * destroyed.
 */
class ConnectionList
{
public:
    ConnectionList() = default;
    ~ConnectionList() { clear(); }
    ConnectionList(const ConnectionList &) = delete;
    ConnectionList &operator=(const ConnectionList &) = delete;

    ConnectionList &operator<<(QMetaObject::Connection connection)
    {
        m_connections.append(std::move(connection));
        return *this;
    }

    void clear()
    {
        for (const QMetaObject::Connection &connection : std::as_const(m_connections))
            QObject::disconnect(connection);
        m_connections.clear();
    }

private:
    QList<QMetaObject::Connection> m_connections;
};
