// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <libecal/libecal.h>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QList>
#include <QString>

#include <csignal>
#include <unistd.h>

/*!
 * The Evolution Data Server of the test session's bus, as the tests that write into its local
 * "system-calendar" reach it and end it: only the session's own bus and server, never the user's.
 */
namespace SessionCalendarServer
{
//! The server's processes on the session bus, by pid (not this process).
inline QList<uint> pids()
{
    QList<uint> found;
    QDBusConnectionInterface *bus = QDBusConnection::sessionBus().interface();
    for (const QString &name : bus->registeredServiceNames().value()) {
        if (!name.startsWith(QLatin1String("org.gnome.evolution.dataserver.")))
            continue;
        const uint pid = bus->servicePid(name).value();
        if (pid != 0 && pid != uint(::getpid()) && !found.contains(pid))
            found << pid;
    }
    return found;
}

//! Asks the server's processes to end, so its bus names are free for the tests that play it.
inline void end()
{
    for (uint pid : pids())
        ::kill(pid_t(pid), SIGTERM);
}

/*!
 * The local calendar's client, over \a registry (made here, the caller's to unref), starting the
 * server on the session bus; null with the reason in \a whyNot when it cannot start.
 */
inline ECalClient *connectLocal(ESourceRegistry *&registry, QString &whyNot)
{
    GError *error = nullptr;
    registry = e_source_registry_new_sync(nullptr, &error);
    if (!registry) {
        whyNot = QStringLiteral("the calendar registry cannot start: %1").arg(QString::fromUtf8(error->message));
        g_error_free(error);
        return nullptr;
    }
    ESource *local = e_source_registry_ref_source(registry, "system-calendar");
    if (!local) {
        whyNot = QStringLiteral("the registry has no local calendar");
        return nullptr;
    }
    auto *client = E_CAL_CLIENT(e_cal_client_connect_sync(local, E_CAL_CLIENT_SOURCE_TYPE_EVENTS, guint32(-1), nullptr, &error));
    g_object_unref(local);
    if (!client) {
        whyNot = QStringLiteral("the calendar factory cannot start: %1").arg(QString::fromUtf8(error->message));
        g_error_free(error);
    }
    return client;
}
} // namespace SessionCalendarServer
