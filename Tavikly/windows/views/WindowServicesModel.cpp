// SPDX-License-Identifier: GPL-3.0-or-later
#include "WindowServicesModel.h"

// Swaps the services: old connections are cut first so the former object stops triggering updates,
// and servicesReplaced() runs last, when m_services already holds the new pointer.
void WindowServicesModel::setServices(WindowViewServices *services)
{
    if (m_services == services)
        return;
    for (const auto &connection : std::as_const(m_connections))
        disconnect(connection);
    m_connections.clear();
    m_services = services;
    if (services)
        m_connections = watch(*services);
    Q_EMIT servicesChanged();
    servicesReplaced();
}

#include "moc_WindowServicesModel.cpp"
