// SPDX-License-Identifier: GPL-3.0-or-later
// The running application after a start with calendar access kept, over the Evolution Data
// Server the test session's bus activates: the first opening of the notch gives the calendar's
// launcher in its header its upcoming-event mark, before the calendar page was ever shown.
#include "CalendarPageServices.h"
#include "DrivenApp.h"
#include "PrivateXdgFolders.h"

#include "../calendar/CalendarAppHome.h"
#include "../calendar/SessionCalendarServer.h"

#include "defaults/JsonFileDefaults.h"

#include <QLocale>
#include <QTemporaryDir>
#include <QTest>

using namespace std::chrono_literals;

class CalendarLauncherEndToEndTest : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_home;
    ESourceRegistry *m_registry = nullptr;
    ECalClient *m_client = nullptr;
    QString m_written;

private Q_SLOTS:
    void initTestCase()
    {
        if (!qEnvironmentVariableIsSet("TAVIK_TEST_SESSION"))
            QSKIP("starts the application and the session's calendar server, so it runs only inside scripts/test-session");
        QVERIFY(PrivateXdgFolders::use(m_home));
        qputenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
        // The calendar and the notch chosen, calendar use consented to: as after setup.
        QVERIFY(JsonFileDefaults::standardPath().startsWith(m_home.path()));
        QVERIFY(writeCalendarAppSettings());

        // An event an hour on in the local calendar, written before the application starts.
        QString whyNot;
        m_client = SessionCalendarServer::connectLocal(m_registry, whyNot);
        if (!m_client)
            QSKIP(qPrintable(whyNot));
        const QDateTime start = QDateTime::currentDateTimeUtc().addSecs(3600);
        const auto ical = [](const QDateTime &time) { return time.toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'")); };
        const QString component = QStringLiteral("BEGIN:VEVENT\r\nUID:tavik-launcher\r\nDTSTAMP:20260101T000000Z\r\nSUMMARY:Review\r\n"
                                                 "DTSTART:%1\r\nDTEND:%2\r\nEND:VEVENT\r\n")
                                      .arg(ical(start), ical(start.addSecs(1800)));
        m_written = SessionCalendarServer::writeEvent(m_client, component, whyNot);
        QVERIFY2(!m_written.isEmpty(), qPrintable(whyNot));
    }

    void cleanupTestCase()
    {
        if (!qEnvironmentVariableIsSet("TAVIK_TEST_SESSION"))
            return;
        if (m_client && !m_written.isEmpty())
            SessionCalendarServer::removeEvent(m_client, m_written);
        g_clear_object(&m_client);
        g_clear_object(&m_registry);
        SessionCalendarServer::end();
        QTRY_VERIFY_WITH_TIMEOUT(SessionCalendarServer::pids().isEmpty(), 60000);
    }

    void theFirstOpeningMarksTheComingEvent()
    {
        DrivenApp driven;
        QVERIFY2(driven.start(QStringLiteral(TAVIKLY_LAUNCHER), {QStringLiteral("--skip-onboarding")}), qPrintable(driven.atspi.error()));
        AtspiDriver &atspi = driven.atspi;
        // The notch's panel comes to the accessibility tree after the main window.
        AtspiDriver::Element slot;
        QVERIFY2(AtspiDriver::waitUntil([&] {
                     return (slot = atspi.find(driven.notch(), QStringLiteral("push button"), QStringLiteral("Open Tavikly Notch"))).isValid();
                 }),
                 "no resting notch");
        QVERIFY(atspi.doAction(slot, QStringLiteral("Press")));
        // The launcher of the pinned notch's header, named with today and the event coming.
        const QString marked = CalendarPageServices::launcherLabel(QDate::currentDate(), true, QLocale());
        QVERIFY2(AtspiDriver::waitUntil([&] { return atspi.find(driven.notch(), QStringLiteral("push button"), marked).isValid(); }, 20s),
                 qPrintable(QStringLiteral("no \"%1\" in the pinned notch").arg(marked)));
    }
};

QTEST_MAIN(CalendarLauncherEndToEndTest)
#include "CalendarLauncherEndToEndTest.moc"
