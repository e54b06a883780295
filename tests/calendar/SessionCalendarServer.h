// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <libecal/libecal.h>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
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
//! The server's processes on the session bus whose names start with \a prefix, by pid (not this process).
inline QList<uint> pids(QLatin1String prefix = QLatin1String("org.gnome.evolution.dataserver."))
{
    QList<uint> found;
    QDBusConnectionInterface *bus = QDBusConnection::sessionBus().interface();
    for (const QString &name : bus->registeredServiceNames().value()) {
        if (!name.startsWith(prefix))
            continue;
        const uint pid = bus->servicePid(name).value();
        if (pid != 0 && pid != uint(::getpid()) && !found.contains(pid))
            found << pid;
    }
    return found;
}

//! The calendar factory's processes: the ones that open calendars and answer for their events.
inline QList<uint> calendarFactoryPids()
{
    return pids(QLatin1String("org.gnome.evolution.dataserver.Calendar"));
}

/*!
 * Stops the calendar factory (SIGSTOP) for as long as it lives, as a server that hangs: its
 * registry still lists the calendars, but nothing opens. Continues it when it goes.
 */
class StoppedFactory
{
public:
    StoppedFactory()
        : m_pids(calendarFactoryPids())
    {
        for (uint pid : std::as_const(m_pids))
            ::kill(pid_t(pid), SIGSTOP);
    }
    ~StoppedFactory()
    {
        for (uint pid : std::as_const(m_pids))
            ::kill(pid_t(pid), SIGCONT);
    }
    StoppedFactory(const StoppedFactory &) = delete;
    StoppedFactory &operator=(const StoppedFactory &) = delete;
    [[nodiscard]] bool stopsAny() const { return !m_pids.isEmpty(); }

private:
    QList<uint> m_pids;
};

//! The threads of this process.
inline int threadCount()
{
    return int(QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size());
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
/*!
 * Writes the event \a component (an iCalendar VEVENT) through \a client; its uid, or empty with
 * why in \a whyNot.
 */
inline QString writeEvent(ECalClient *client, const QString &component, QString &whyNot)
{
    ICalComponent *event = i_cal_component_new_from_string(component.toUtf8().constData());
    if (!event) {
        whyNot = QStringLiteral("the event does not parse");
        return {};
    }
    GError *error = nullptr;
    gchar *uid = nullptr;
    const bool created = e_cal_client_create_object_sync(client, event, E_CAL_OPERATION_FLAG_NONE, &uid, nullptr, &error);
    g_object_unref(event);
    if (!created) {
        whyNot = QString::fromUtf8(error ? error->message : "no reason given");
        g_clear_error(&error);
        return {};
    }
    const QString written = QString::fromUtf8(uid);
    g_free(uid);
    return written;
}

inline void removeEvent(ECalClient *client, const QString &uid)
{
    e_cal_client_remove_object_sync(client, uid.toUtf8().constData(), nullptr, E_CAL_OBJ_MOD_ALL, E_CAL_OPERATION_FLAG_NONE, nullptr, nullptr);
}

/*!
 * Adds \a count local calendars named "Tavik n" to \a registry; their uids, which
 * removeCalendars() takes away again. Stops at the first that cannot be added, with why in \a whyNot.
 */
inline QStringList addLocalCalendars(ESourceRegistry *registry, int count, QString &whyNot)
{
    QStringList uids;
    for (int i = 0; i < count; ++i) {
        GError *error = nullptr;
        ESource *source = e_source_new(nullptr, nullptr, &error);
        e_source_set_parent(source, "local-stub");
        e_source_set_display_name(source, QStringLiteral("Tavik %1").arg(i).toUtf8().constData());
        e_source_backend_set_backend_name(E_SOURCE_BACKEND(e_source_get_extension(source, E_SOURCE_EXTENSION_CALENDAR)), "local");
        if (!e_source_registry_commit_source_sync(registry, source, nullptr, &error)) {
            whyNot = QStringLiteral("a calendar cannot be added: %1").arg(QString::fromUtf8(error->message));
            g_error_free(error);
            g_object_unref(source);
            break;
        }
        uids << QString::fromUtf8(e_source_get_uid(source));
        g_object_unref(source);
    }
    return uids;
}

inline void removeCalendars(ESourceRegistry *registry, const QStringList &uids)
{
    for (const QString &uid : uids) {
        if (ESource *source = e_source_registry_ref_source(registry, uid.toUtf8().constData())) {
            e_source_remove_sync(source, nullptr, nullptr);
            g_object_unref(source);
        }
    }
}
} // namespace SessionCalendarServer
