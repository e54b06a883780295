// SPDX-License-Identifier: GPL-3.0-or-later
// The calendar attacks, each round on a fresh start of Tavikly (past setup, the notch pinned,
// the calendar on and its use consented to) over the test session's calendar server with ten
// calendars more than its own:
//  - a summary of 10 MB in an event an hour on; the calendar page opened 10 times;
//  - an event repeating every second for a week from half an hour on; the page opened 10 times;
//  - the server's calendar factory stopped (SIGSTOP), so every calendar hangs; the page opened
//    20 times.
// The page is opened as a screen reader user opens it: the calendar's launcher in the notch's
// header pressed over AT-SPI, then the notch's home tab, and again. A probe on a connection and
// thread of its own pings the main window every 50 ms over the span of the openings and keeps the
// longest wait; the peer, the bare Qt Quick window, is pinged the same way over as long a span
// while the attack stands. Target: the longest wait under 200 ms, median and p95.
#include "CalendarStalls.h"

#include "../BenchGoals.h"
#include "../BenchStatistics.h"

#include "CalendarPageServices.h"
#include "DrivenApp.h"
#include "PrivateXdgFolders.h"
#include "StallProbe.h"

#include "../../tests/calendar/CalendarAppHome.h"
#include "../../tests/calendar/SessionCalendarServer.h"

#include <QElapsedTimer>
#include <QLocale>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <functional>
#include <optional>

using namespace std::chrono_literals;

namespace
{
constexpr double targetWaitMs = 200;
constexpr int addedCalendars = 10;

QString icalTime(const QDateTime &time)
{
    return time.toUTC().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'"));
}

struct Attack {
    const char *what;
    int openings;
    //! Puts the attack in place; what it returns takes it away when it goes.
    std::function<std::shared_ptr<void>()> stand;
};

struct Span {
    double longestWaitMs = 0;
    double lengthMs = 0;
};

class CalendarBench
{
public:
    CalendarBench(QString launcher, QString bareQuick)
        : m_launcher(std::move(launcher))
        , m_bareQuick(std::move(bareQuick))
    {
    }

    ~CalendarBench()
    {
        if (m_registry)
            SessionCalendarServer::removeCalendars(m_registry, m_calendars);
        g_clear_object(&m_client);
        g_clear_object(&m_registry);
        SessionCalendarServer::end();
    }

    bool run(int samples)
    {
        QString whyNot;
        m_client = SessionCalendarServer::connectLocal(m_registry, whyNot);
        if (m_client)
            m_calendars = SessionCalendarServer::addLocalCalendars(m_registry, addedCalendars, whyNot);
        if (!m_client || m_calendars.size() != addedCalendars)
            return fail(qPrintable(whyNot));
        const QList<Attack> attacks{
            {"calendar: a 10 MB summary", 10, [this] { return write(hugeSummary()); }},
            {"calendar: an event every second", 10, [this] { return write(everySecond()); }},
            {"calendar: factory stopped, 10 calendars", 20,
             [] { return std::static_pointer_cast<void>(std::make_shared<SessionCalendarServer::StoppedFactory>()); }},
        };
        std::vector<PairedSamples> figures(attacks.size());
        for (int round = 0; round <= samples; ++round) {
            const bool oursFirst = round % 2 == 0;
            std::vector<Span> ours;
            for (int side = 0; side < 2; ++side) {
                if ((side == 0) == oursFirst) {
                    if (!oursRound(attacks, ours))
                        return false;
                    continue;
                }
                // The peer after ours in even rounds needs our spans; before, the last round's.
                for (qsizetype i = 0; i < attacks.size(); ++i) {
                    const double length = !ours.empty() ? ours[i].lengthMs : m_lastLengths.value(i, 3000);
                    const std::shared_ptr<void> standing = attacks[i].stand();
                    const std::optional<double> wait = peerWait(std::chrono::milliseconds(qint64(length)));
                    if (!wait)
                        return false;
                    if (round > 0)
                        figures[i].peer.push_back(*wait);
                }
            }
            m_lastLengths.clear();
            for (qsizetype i = 0; i < attacks.size(); ++i) {
                m_lastLengths << ours[i].lengthMs;
                if (round > 0)
                    figures[i].ours.push_back(ours[i].longestWaitMs);
            }
        }
        std::printf("calendar: %d rounds after a warm-up, the order alternating\n", samples);
        for (qsizetype i = 0; i < attacks.size(); ++i)
            print(attacks[i], figures[i]);
        return true;
    }

private:
    //! One fresh start of Tavikly under each attack in turn; the longest wait and span of each.
    bool oursRound(const QList<Attack> &attacks, std::vector<Span> &spans)
    {
        QTemporaryDir home;
        if (!PrivateXdgFolders::use(home) || !writeCalendarAppSettings())
            return fail("the settings could not be written");
        DrivenApp app;
        if (!app.start(m_launcher, {QStringLiteral("--skip-onboarding")}))
            return fail("Tavikly's window or accessibility root never came");
        if (!openNotch(app))
            return fail("the notch did not open");
        for (const Attack &attack : attacks) {
            const std::shared_ptr<void> standing = attack.stand();
            StallProbe probe(app.window);
            QElapsedTimer clock;
            clock.start();
            for (int opening = 0; opening < attack.openings; ++opening) {
                if (!openCalendarPage(app))
                    return fail("the calendar page did not open");
            }
            const double length = double(clock.elapsed());
            if (probe.answered() == 0)
                return fail("no ping was answered");
            spans.push_back({double(probe.longestWait().count()), length});
        }
        return true;
    }

    std::optional<double> peerWait(std::chrono::milliseconds span)
    {
        if (!PrivateXdgFolders::use(m_peerHome)) {
            fail("the peer's folders could not be made");
            return std::nullopt;
        }
        const xcb_window_t window = m_peer.startClient(m_bareQuick, {});
        if (window == XCB_WINDOW_NONE) {
            fail("the bare Qt Quick window never came");
            return std::nullopt;
        }
        QTest::qWait(1000); // past its start, as ours is past its own
        StallProbe probe(window);
        QTest::qWait(int(span.count()));
        const int answered = probe.answered();
        const double wait = double(probe.longestWait().count());
        m_peer.stopClients();
        if (answered == 0) {
            fail("no ping was answered");
            return std::nullopt;
        }
        return wait;
    }

    static bool openNotch(DrivenApp &app)
    {
        AtspiDriver::Element slot;
        return AtspiDriver::waitUntil(
                   [&] { return (slot = app.atspi.find(app.notch(), QStringLiteral("push button"), QStringLiteral("Open Tavikly Notch"))).isValid(); })
            && app.atspi.doAction(slot, QStringLiteral("Press"))
            && app.atspi.waitFor(app.notch(), QStringLiteral("push button"), QStringLiteral("Notch")).isValid();
    }

    //! The launcher pressed, the page reached, then home again, each by its first action.
    static bool openCalendarPage(DrivenApp &app)
    {
        const AtspiDriver &atspi = app.atspi;
        const AtspiDriver::Element home = atspi.waitFor(app.notch(), QStringLiteral("push button"), QStringLiteral("Notch"));
        AtspiDriver::Element launcher;
        const bool found = AtspiDriver::waitUntil([&] {
            for (const bool hasNext : {false, true}) {
                const QString name = CalendarPageServices::launcherLabel(QDate::currentDate(), hasNext, QLocale());
                if ((launcher = atspi.find(app.notch(), QStringLiteral("push button"), name)).isValid())
                    return true;
            }
            return false;
        });
        return found && home.isValid() && atspi.doAction(launcher, QStringLiteral("Press"))
            && AtspiDriver::waitUntil([&] { return !atspi.isSelected(home); }) && atspi.doAction(home, QStringLiteral("Press"))
            && AtspiDriver::waitUntil([&] { return atspi.isSelected(home); });
    }

    //! Writes \a component into the local calendar; what is returned removes it when it goes.
    std::shared_ptr<void> write(const QString &component)
    {
        QString whyNot;
        const QString written = SessionCalendarServer::writeEvent(m_client, component, whyNot);
        if (written.isEmpty())
            std::fprintf(stderr, "an attack's event could not be written: %s\n", qPrintable(whyNot));
        ECalClient *client = m_client;
        return std::shared_ptr<void>(nullptr, [client, written](void *) {
            if (!written.isEmpty())
                SessionCalendarServer::removeEvent(client, written);
        });
    }

    static QString vevent(const QString &summary, const QDateTime &start, const QDateTime &end, const QString &extra = {})
    {
        return QStringLiteral("BEGIN:VEVENT\r\nUID:tavik-stall-%1\r\nDTSTAMP:20260101T000000Z\r\nSUMMARY:%2\r\nDTSTART:%3\r\nDTEND:%4\r\n%5"
                              "END:VEVENT\r\n")
            .arg(QString::number(start.toSecsSinceEpoch()), summary, icalTime(start), icalTime(end), extra);
    }

    static QString hugeSummary()
    {
        const QDateTime start = QDateTime::currentDateTimeUtc().addSecs(3600);
        // Folded as a server writes it: one line of 10 MB costs libical's parser minutes.
        QString summary = QStringLiteral("Huge ");
        const QString fold = QStringLiteral("\r\n ") + QString(70, QLatin1Char('x'));
        summary.reserve(10 * 1024 * 1024 * 73 / 70);
        while (summary.size() < 10 * 1024 * 1024)
            summary += fold;
        return vevent(summary, start, start.addSecs(1800));
    }

    static QString everySecond()
    {
        const QDateTime start = QDateTime::currentDateTimeUtc().addSecs(1800);
        return vevent(QStringLiteral("Tick"), start, start.addSecs(1), QStringLiteral("RRULE:FREQ=SECONDLY;UNTIL=%1\r\n").arg(icalTime(start.addDays(7))));
    }

    static void print(const Attack &attack, const PairedSamples &figure)
    {
        const double oursMedian = median(figure.ours), oursP95 = percentile(figure.ours, 0.95);
        const double peerMedian = median(figure.peer), peerP95 = percentile(figure.peer, 0.95);
        const bool met = oursMedian < targetWaitMs && oursP95 < targetWaitMs;
        std::printf("%-44s Tavikly median %8.1f ms  p95 %8.1f ms | bare Qt Quick median %8.1f ms  p95 %8.1f ms\n", attack.what, oursMedian,
                    oursP95, peerMedian, peerP95);
        std::printf("%-44s longest wait over %d openings, target < %.0f ms: %s\n", "", attack.openings, targetWaitMs, met ? "MET" : "MISSED");
        BenchGoals::record(QStringLiteral("%1: longest wait over %2 page openings < %3 ms").arg(QLatin1String(attack.what)).arg(attack.openings).arg(targetWaitMs),
                           QStringLiteral("p95 %1 ms").arg(oursP95, 0, 'f', 0), met);
    }

    static bool fail(const char *why)
    {
        std::fprintf(stderr, "the run measured nothing: %s\n", why);
        return false;
    }

    QString m_launcher;
    QString m_bareQuick;
    ESourceRegistry *m_registry = nullptr;
    ECalClient *m_client = nullptr;
    QStringList m_calendars;
    X11Fixture m_peer;
    QTemporaryDir m_peerHome;
    QList<double> m_lastLengths;
};
} // namespace

bool CalendarStalls::run(int samples, const QString &launcher, const QString &bareQuick)
{
    qputenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
    CalendarBench bench(launcher, bareQuick);
    return bench.run(samples);
}
