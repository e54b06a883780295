// SPDX-License-Identifier: GPL-3.0-or-later
// The running application after a start with calendar access kept, over the Evolution Data
// Server the test session's bus activates: the first opening of the notch gives the calendar's
// launcher in its header its upcoming-event mark, before the calendar page was ever shown.
#include "AppSettings.h"
#include "CalendarPageServices.h"
#include "DrivenApp.h"
#include "PrivateXdgFolders.h"

#include "defaults/JsonFileDefaults.h"
#include "permissions/LinuxPermissionSystem.h"

#include <libecal/libecal.h>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QLocale>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <unistd.h>

using namespace std::chrono_literals;

namespace
{
const QString shellName = QStringLiteral("tavik-notch-shell");

//! The Evolution Data Server processes on the session bus, by pid (not this process).
QList<uint> serverPids()
{
    QList<uint> pids;
    QDBusConnectionInterface *bus = QDBusConnection::sessionBus().interface();
    for (const QString &name : bus->registeredServiceNames().value()) {
        if (!name.startsWith(QLatin1String("org.gnome.evolution.dataserver.")))
            continue;
        const uint pid = bus->servicePid(name).value();
        if (pid != 0 && pid != uint(::getpid()) && !pids.contains(pid))
            pids << pid;
    }
    return pids;
}
} // namespace

class CalendarLauncherEndToEndTest : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_home;
    ECalClient *m_client = nullptr;
    QString m_written;

    static AtspiDriver::Element shell(const DrivenApp &driven)
    {
        for (const AtspiDriver::Element &window : driven.atspi.children(driven.app)) {
            if (driven.atspi.name(window) == shellName)
                return window;
        }
        return {};
    }

private Q_SLOTS:
    void initTestCase()
    {
        if (!qEnvironmentVariableIsSet("TAVIK_TEST_SESSION"))
            QSKIP("starts the application and the session's calendar server, so it runs only inside scripts/test-session");
        QVERIFY(PrivateXdgFolders::use(m_home));
        qputenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
        // The calendar and the notch chosen, calendar use consented to: as after setup.
        JsonFileDefaults defaults(JsonFileDefaults::standardPath());
        QVERIFY(defaults.path().startsWith(m_home.path()));
        AppSettings settings(defaults);
        settings.setEnabledModules({ModuleID(QStringLiteral("vesk")), ModuleID(QStringLiteral("calendar"))});
        settings.setVeskPresentationMode(VeskPresentationMode::persistent);
        defaults.setBoolean(PermissionConsentKeys::calendar, true);
        QVERIFY(defaults.synchronize());

        // An event an hour on in the local calendar, written before the application starts.
        GError *error = nullptr;
        ESourceRegistry *registry = e_source_registry_new_sync(nullptr, &error);
        if (!registry) {
            const QString reason = QString::fromUtf8(error->message);
            g_error_free(error);
            QSKIP(qPrintable(QStringLiteral("the calendar registry cannot start: %1").arg(reason)));
        }
        ESource *local = e_source_registry_ref_source(registry, "system-calendar");
        g_object_unref(registry);
        if (!local)
            QSKIP("the registry has no local calendar");
        m_client = E_CAL_CLIENT(e_cal_client_connect_sync(local, E_CAL_CLIENT_SOURCE_TYPE_EVENTS, guint32(-1), nullptr, &error));
        g_object_unref(local);
        if (!m_client) {
            const QString reason = QString::fromUtf8(error->message);
            g_error_free(error);
            QSKIP(qPrintable(QStringLiteral("the calendar factory cannot start: %1").arg(reason)));
        }
        const QDateTime start = QDateTime::currentDateTimeUtc().addSecs(3600);
        const auto ical = [](const QDateTime &time) { return time.toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'")); };
        const QString component = QStringLiteral("BEGIN:VEVENT\r\nUID:tavik-launcher\r\nDTSTAMP:20260101T000000Z\r\nSUMMARY:Review\r\n"
                                                 "DTSTART:%1\r\nDTEND:%2\r\nEND:VEVENT\r\n")
                                      .arg(ical(start), ical(start.addSecs(1800)));
        ICalComponent *event = i_cal_component_new_from_string(component.toUtf8().constData());
        QVERIFY(event);
        gchar *uid = nullptr;
        const bool created = e_cal_client_create_object_sync(m_client, event, E_CAL_OPERATION_FLAG_NONE, &uid, nullptr, &error);
        g_object_unref(event);
        QVERIFY2(created, error ? error->message : "no reason given");
        m_written = QString::fromUtf8(uid);
        g_free(uid);
    }

    void cleanupTestCase()
    {
        if (!qEnvironmentVariableIsSet("TAVIK_TEST_SESSION"))
            return;
        if (m_client && !m_written.isEmpty())
            e_cal_client_remove_object_sync(m_client, m_written.toUtf8().constData(), nullptr, E_CAL_OBJ_MOD_ALL, E_CAL_OPERATION_FLAG_NONE,
                                            nullptr, nullptr);
        g_clear_object(&m_client);
        // The session's own server goes, so its bus names are free for the tests that play it.
        for (uint pid : serverPids())
            ::kill(pid_t(pid), SIGTERM);
        QTRY_VERIFY_WITH_TIMEOUT(serverPids().isEmpty(), 60000);
    }

    void theFirstOpeningMarksTheComingEvent()
    {
        DrivenApp driven;
        QVERIFY2(driven.start(QStringLiteral(TAVIKLY_LAUNCHER), {QStringLiteral("--skip-onboarding")}), qPrintable(driven.atspi.error()));
        AtspiDriver &atspi = driven.atspi;
        // The notch's panel comes to the accessibility tree after the main window.
        AtspiDriver::Element slot;
        QVERIFY2(AtspiDriver::waitUntil([&] {
                     return (slot = atspi.find(shell(driven), QString(), QStringLiteral("Open Tavikly Notch"))).isValid();
                 }),
                 "no resting notch");
        QVERIFY(atspi.doAction(slot, QStringLiteral("Press")));
        // The launcher of the pinned notch's header, named with today and the event coming.
        const QString marked = CalendarPageServices::launcherLabel(QDate::currentDate(), true, QLocale());
        QVERIFY2(AtspiDriver::waitUntil([&] { return atspi.find(shell(driven), QStringLiteral("push button"), marked).isValid(); }, 20s),
                 qPrintable(QStringLiteral("no \"%1\" in the pinned notch").arg(marked)));
    }
};

QTEST_MAIN(CalendarLauncherEndToEndTest)
#include "CalendarLauncherEndToEndTest.moc"
