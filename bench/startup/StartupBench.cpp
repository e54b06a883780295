// SPDX-License-Identifier: GPL-3.0-or-later
// Measures the start of Tavikly as a user starts it (the launcher) from spawning the process until
// the first frame it draws in its main window (the window's first damage, seen through the X
// server's DAMAGE extension on every new top-level window from its creation on), beside the bare
// Qt Quick window (a Window with a Text) measured the same way in the same run; also the time to
// the window's MapNotify and the resident memory of both 3 s after the map. The peer draws with
// the renderer Tavikly chooses (the bench takes the same decision, from the same facts and the
// answer Tavikly kept), and once more with Qt's default renderer for reference. Two starts, each
// with its own private XDG folders kept across the runs, past setup: a warm start (the QML cache
// and renderer answer written by the warm-up run), and a first start after the caches are removed
// (the whole cache folder, for every side, before each run; settings and data stay). One warm-up
// run of each, then the sides take turns, the one going first changing every round. Prints median
// and 95th percentile of each, the differences and ratios beside the targets, and records each goal
// for the closing table of `make bench`. With --compare, a second Tavikly launcher (another build)
// takes its turn in the same rounds, so two builds are compared against the same peer under the
// same load; --compare may be given more than once, so that each step of a change is timed in
// the same rounds.
// Usage: tavik-startup-bench [--compare LAUNCHER]... [--starts] [RUNS]  (inside scripts/test-session; RUNS at least 20, default 20)
#include "../BenchGoals.h"
#include "../BenchStatistics.h"
#include "../ProcessMemory.h"
#include "../ProcessProgram.h"
#include "../XDamage.h"
#include "PrivateXdgFolders.h"
#include "RendererChoice.h"
#include "bundle/Bundle.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <xcb/xcb.h>

#include <poll.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <vector>

namespace
{
constexpr qint64 deadlineMs = 20000;
constexpr unsigned long idleSettleMs = 3000;
constexpr int minimumRuns = 20;
constexpr double targetDifferenceMs = 300;
constexpr double targetWarmRatio = 1.6;
constexpr double targetColdRatio = 2.0;
constexpr double targetExtraMiB = 64;

template<typename T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

template<typename T>
Reply<T> adopt(T *reply)
{
    return Reply<T>(reply, &std::free);
}

struct Start {
    double mapped = -1; //!< milliseconds from spawning to the main window's MapNotify
    double drawn = -1; //!< milliseconds from spawning to the main window's first damage
    double residentMiB = -1;
    QString program; //!< the program that drew the window
};

class Display
{
public:
    Display()
    {
        int screenNumber = 0;
        m_connection = xcb_connect(nullptr, &screenNumber);
        if (xcb_connection_has_error(m_connection))
            return;
        xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(m_connection));
        for (int i = 0; i < screenNumber && screens.rem; ++i)
            xcb_screen_next(&screens);
        if (!screens.rem)
            return;
        m_root = screens.data->root;
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(m_connection, m_root, XCB_CW_EVENT_MASK, &mask);
        if (const std::optional<uint8_t> damageEvent = XDamage::initialise(m_connection)) {
            m_damageEvent = *damageEvent;
            m_hasDamage = true;
        }
        m_pid = atom("_NET_WM_PID");
        m_name = atom("_NET_WM_NAME");
        m_utf8 = atom("UTF8_STRING");
        xcb_flush(m_connection);
    }
    ~Display() { xcb_disconnect(m_connection); }

    [[nodiscard]] bool isConnected() const { return !xcb_connection_has_error(m_connection) && m_root; }
    [[nodiscard]] bool hasDamage() const { return m_hasDamage; }
    [[nodiscard]] xcb_connection_t *connection() const { return m_connection; }

    //! Drops the events that arrived so far.
    void drain()
    {
        while (xcb_generic_event_t *event = xcb_poll_for_event(m_connection))
            std::free(event);
    }

    /*!
     * Waits for the MapNotify of a top-level window of process \a pid titled \a title (the
     * frame the window manager made for it, or the window itself) and for that window's first
     * damage, reading \a timer as each arrives into \a start; true when both came before the
     * deadline ran out.
     */
    bool waitForFirstFrame(qint64 pid, const QString &title, const QElapsedTimer &timer, Start &start)
    {
        // Whether a window is the one wanted, asked once per window.
        std::map<xcb_window_t, bool> wanted;
        auto isWanted = [&](xcb_window_t window) {
            auto found = wanted.find(window);
            if (found == wanted.end())
                found = wanted.emplace(window, isClient(window, pid, title)).first;
            return found->second;
        };
        while (timer.elapsed() < deadlineMs) {
            pollfd descriptor{xcb_get_file_descriptor(m_connection), POLLIN, 0};
            poll(&descriptor, 1, 50);
            while (xcb_generic_event_t *event = xcb_poll_for_event(m_connection)) {
                const double at = double(timer.nsecsElapsed()) / 1e6;
                const uint8_t type = event->response_type & 0x7f;
                if (type == XCB_CREATE_NOTIFY) {
                    // From its creation on, so that no drawing before the map goes unseen.
                    const auto *created = reinterpret_cast<xcb_create_notify_event_t *>(event);
                    if (created->parent == m_root)
                        watchDamage(created->window);
                } else if (type == XCB_MAP_NOTIFY && start.mapped < 0) {
                    if (holds(reinterpret_cast<xcb_map_notify_event_t *>(event)->window, pid, title))
                        start.mapped = at;
                } else if (type == m_damageEvent && start.drawn < 0) {
                    if (isWanted(reinterpret_cast<XDamage::NotifyEvent *>(event)->drawable))
                        start.drawn = at;
                }
                std::free(event);
            }
            if (start.mapped >= 0 && start.drawn >= 0)
                return true;
            if (xcb_connection_has_error(m_connection))
                return false;
        }
        return false;
    }

private:
    //! Reports the first drawing into \a window (and each after a repair, which none asks for).
    void watchDamage(xcb_window_t window) { XDamage::watch(m_connection, window, XDamage::Level::nonEmpty); }

    xcb_atom_t atom(const char *name) const
    {
        auto reply = adopt(xcb_intern_atom_reply(m_connection, xcb_intern_atom(m_connection, 0, uint16_t(qstrlen(name)), name), nullptr));
        return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    }

    //! Whether \a window, or a child of it (a frame's client), belongs to \a pid and is titled \a title.
    bool holds(xcb_window_t window, qint64 pid, const QString &title) const
    {
        if (isClient(window, pid, title))
            return true;
        auto tree = adopt(xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, window), nullptr));
        if (!tree)
            return false;
        const xcb_window_t *children = xcb_query_tree_children(tree.get());
        for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
            if (isClient(children[i], pid, title))
                return true;
        }
        return false;
    }

    bool isClient(xcb_window_t window, qint64 pid, const QString &title) const
    {
        auto pidReply = adopt(xcb_get_property_reply(
            m_connection, xcb_get_property(m_connection, 0, window, m_pid, XCB_ATOM_CARDINAL, 0, 1), nullptr));
        if (!pidReply || xcb_get_property_value_length(pidReply.get()) != 4
            || *static_cast<const uint32_t *>(xcb_get_property_value(pidReply.get())) != uint32_t(pid))
            return false;
        auto nameReply = adopt(xcb_get_property_reply(m_connection, xcb_get_property(m_connection, 0, window, m_name, m_utf8, 0, 256), nullptr));
        if (!nameReply)
            return false;
        const QString name = QString::fromUtf8(static_cast<const char *>(xcb_get_property_value(nameReply.get())),
                                               xcb_get_property_value_length(nameReply.get()));
        return name == title;
    }

    xcb_connection_t *m_connection = nullptr;
    xcb_window_t m_root = XCB_WINDOW_NONE;
    xcb_atom_t m_pid = XCB_ATOM_NONE;
    xcb_atom_t m_name = XCB_ATOM_NONE;
    xcb_atom_t m_utf8 = XCB_ATOM_NONE;
    uint8_t m_damageEvent = 0xff;
    bool m_hasDamage = false;
};

//! The cache folder a program started with the private XDG folders under \a home uses.
QString cacheFolder(const QTemporaryDir &home)
{
    return home.filePath(QStringLiteral("xdg_cache_home"));
}

/*!
 * Starts \a program with the private XDG folders under \a home and \a variables set (an empty
 * value removes the variable); the times to its window's map and first frame, and its memory after.
 */
Start measure(Display &display, const QTemporaryDir &home, const QString &program, const QStringList &arguments, const QString &title,
              const std::map<QString, QString> &variables)
{
    Start start;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    PrivateXdgFolders::use(home, &environment);
    for (const auto &[name, value] : variables) {
        if (value.isEmpty())
            environment.remove(name);
        else
            environment.insert(name, value);
    }
    QProcess process;
    process.setProcessEnvironment(environment);
    // The applications' own log lines would bury the figures.
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    display.drain();
    QElapsedTimer timer;
    timer.start();
    process.start(program, arguments);
    if (process.waitForStarted(deadlineMs) && display.waitForFirstFrame(process.processId(), title, timer, start)) {
        start.program = programOf(process.processId());
        QThread::msleep(idleSettleMs);
        start.residentMiB = memoryOf(process.processId()).value_or(Memory{-1, -1}).rssMiB;
    } else {
        start = Start{};
    }
    process.terminate();
    if (!process.waitForFinished(5000)) {
        process.kill();
        process.waitForFinished(5000);
    }
    return start;
}

struct Series {
    std::vector<double> mapped;
    std::vector<double> drawn;
    std::vector<double> residentMiB;
};

//! A start that showed nothing counts with the deadline as its time, never dropped.
void record(Series &series, const Start &start, const char *what)
{
    if (start.drawn < 0 || start.residentMiB < 0)
        std::fprintf(stderr, "tavik-startup-bench: %s did not draw its window in time, or its memory could not be read; counted as %lld ms\n",
                     what, deadlineMs);
    series.mapped.push_back(start.mapped < 0 ? double(deadlineMs) : start.mapped);
    series.drawn.push_back(start.drawn < 0 ? double(deadlineMs) : start.drawn);
    if (start.residentMiB >= 0)
        series.residentMiB.push_back(start.residentMiB);
}

void printLine(const char *label, const std::vector<double> &values)
{
    std::printf("  %-52s median %8.1f ms  p95 %8.1f ms\n", label, median(values), percentile(values, 0.95));
}

//! "+212 ms", "-3.5 MiB": a difference as the closing table shows it.
QString signedFigure(double value, int decimals, const char *unit)
{
    return QStringLiteral("%1%2 %3").arg(value >= 0 ? "+" : "").arg(value, 0, 'f', decimals).arg(QLatin1String(unit));
}

const char *verdict(bool met)
{
    return met ? "MET" : "MISSED";
}

/*!
 * The variables that make a Qt Quick program draw as Tavikly does when started with the private
 * XDG folders under \a home: the decision Tavikly takes at its start, from the same facts and the
 * renderer answer it kept there.
 */
std::map<QString, QString> tavikRenderer(xcb_connection_t *connection, const QTemporaryDir &home, QString *name)
{
    const QByteArray userBackend = RendererChoice::userBackend();
    RendererChoice::Places places = RendererChoice::systemPlaces();
    places.cacheFile = QDir(cacheFolder(home)).filePath(QString::fromLatin1(Bundle::applicationIdentifier) + QStringLiteral("/renderer.json"));
    const RendererChoice::Facts facts = RendererChoice::gatherFacts(RendererChoice::serverFacts(connection), places);
    switch (RendererChoice::chooseAtStart(userBackend, facts, places.cacheFile).decision) {
    case RendererChoice::Decision::software:
        *name = QStringLiteral("software");
        return {{QStringLiteral("QT_QUICK_BACKEND"), QStringLiteral("software")}, {QStringLiteral("QSG_RHI_BACKEND"), {}}};
    case RendererChoice::Decision::openGL:
        *name = QStringLiteral("OpenGL");
        return {{QStringLiteral("QT_QUICK_BACKEND"), {}}, {QStringLiteral("QSG_RHI_BACKEND"), QStringLiteral("opengl")}};
    case RendererChoice::Decision::userChoice:
        break;
    }
    *name = QStringLiteral("the user's (") + QString::fromLatin1(userBackend) + QLatin1Char(')');
    return {};
}

struct Subject {
    QString program;
    QStringList arguments;
    QString title;
    const char *what;
    std::map<QString, QString> variables;
    Series series;
    std::unique_ptr<QTemporaryDir> home = std::make_unique<QTemporaryDir>();
};

/*!
 * Runs every subject once to warm up, then \a runs rounds, the one going first changing every
 * round; with \a coldCaches each start finds its cache folder removed; with \a printStarts each
 * start's times are printed as they come, so that two builds can be paired round by round (-1: it
 * showed nothing). False when a warm-up showed nothing.
 */
bool runRounds(Display &display, std::vector<Subject> &subjects, int runs, bool coldCaches, bool printStarts)
{
    auto run = [&](Subject &subject) {
        if (coldCaches)
            QDir(cacheFolder(*subject.home)).removeRecursively();
        return measure(display, *subject.home, subject.program, subject.arguments, subject.title, subject.variables);
    };
    std::map<QString, const Subject *> taviklyPrograms;
    for (Subject &subject : subjects) {
        const Start start = run(subject);
        if (start.drawn < 0) {
            std::fprintf(stderr, "tavik-startup-bench: %s did not draw its window in the warm-up\n", subject.what);
            return false;
        }
        // Two builds that start one program would be compared with themselves.
        if (subject.title != QLatin1String("Tavikly"))
            continue;
        if (const auto same = taviklyPrograms.find(start.program); same != taviklyPrograms.end()) {
            std::fprintf(stderr, "tavik-startup-bench: %s and %s both start %s: build the compared launcher in its own build tree\n",
                         qPrintable(same->second->program), qPrintable(subject.program), qPrintable(start.program));
            return false;
        }
        taviklyPrograms.emplace(start.program, &subject);
    }
    for (int round = 0; round < runs; ++round) {
        for (size_t turn = 0; turn < subjects.size(); ++turn) {
            Subject &subject = subjects[(turn + size_t(round)) % subjects.size()];
            const Start start = run(subject);
            if (printStarts)
                std::printf("  start: round %d, %s (%s): mapped %.1f ms, first frame %.1f ms\n", round, subject.what, qPrintable(subject.program),
                            start.mapped, start.drawn);
            record(subject.series, start, subject.what);
        }
    }
    return true;
}

/*!
 * Prints \a ours against \a peer and records the goals: a warm start at most the peer + 300 ms
 * and 1.6 times, a start after the caches are removed at most 2 times, and the memory.
 */
void report(const char *start, bool cold, const Series &ours, const Series &peer, const QString &peerName)
{
    const double ourMedian = median(ours.drawn);
    const double peerMedian = median(peer.drawn);
    const double difference = ourMedian - peerMedian;
    const double ratio = ourMedian / peerMedian;
    const QString against = QStringLiteral("bare Qt Quick (") + peerName + QLatin1Char(')');
    std::printf("  difference of medians %+8.1f ms, ratio %.2f; p95 difference %+8.1f ms, p95 ratio %.2f\n", difference, ratio,
                percentile(ours.drawn, 0.95) - percentile(peer.drawn, 0.95), percentile(ours.drawn, 0.95) / percentile(peer.drawn, 0.95));
    if (cold) {
        std::printf("  target: ratio <= %.1f: %s\n", targetColdRatio, verdict(ratio <= targetColdRatio));
        BenchGoals::record(QStringLiteral("%1 ≤ %2× %3").arg(QLatin1String(start)).arg(targetColdRatio).arg(against), BenchGoals::ratio(ratio),
                           ratio <= targetColdRatio);
    } else {
        std::printf("  targets: difference <= %.0f ms: %s; ratio <= %.1f: %s\n", targetDifferenceMs, verdict(difference <= targetDifferenceMs),
                    targetWarmRatio, verdict(ratio <= targetWarmRatio));
        BenchGoals::record(QStringLiteral("%1 ≤ %2 + %3 ms").arg(QLatin1String(start), against).arg(targetDifferenceMs),
                           signedFigure(difference, 0, "ms"), difference <= targetDifferenceMs);
        BenchGoals::record(QStringLiteral("%1 ≤ %2× %3").arg(QLatin1String(start)).arg(targetWarmRatio).arg(against), BenchGoals::ratio(ratio),
                           ratio <= targetWarmRatio);
    }
    if (ours.residentMiB.empty() || peer.residentMiB.empty())
        return;
    const double ourMemory = median(ours.residentMiB);
    const double peerMemory = median(peer.residentMiB);
    const bool met = ourMemory - peerMemory <= targetExtraMiB;
    std::printf("  idle RSS 3 s after map: tavikly median %.1f MiB (p95 %.1f), bare %.1f MiB (p95 %.1f), difference %+.1f MiB"
                "   (target: <= bare + %.0f MiB: %s)\n",
                ourMemory, percentile(ours.residentMiB, 0.95), peerMemory, percentile(peer.residentMiB, 0.95), ourMemory - peerMemory,
                targetExtraMiB, verdict(met));
    BenchGoals::record(QStringLiteral("%1: RSS 3 s after map ≤ %2 + %3 MiB").arg(QLatin1String(start), against).arg(targetExtraMiB),
                       signedFigure(ourMemory - peerMemory, 1, "MiB"), met);
}
} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption compareOption(QStringLiteral("compare"),
                                           QStringLiteral("Another build's Tavikly launcher, timed in the same rounds; may be repeated."),
                                           QStringLiteral("LAUNCHER"));
    parser.addOption(compareOption);
    const QCommandLineOption startsOption(QStringLiteral("starts"), QStringLiteral("Prints every start's times as it comes."));
    parser.addOption(startsOption);
    parser.addPositionalArgument(QStringLiteral("runs"), QStringLiteral("Runs per start, at least 20 (default 20)."), QStringLiteral("[RUNS]"));
    parser.process(application);
    const QStringList positional = parser.positionalArguments();
    const int runs = std::max(minimumRuns, positional.isEmpty() ? minimumRuns : positional.first().toInt());
    const QStringList compared = parser.values(compareOption);
    Display display;
    if (!display.isConnected() || qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")) {
        std::fprintf(stderr, "tavik-startup-bench: no X display or session bus; run it inside scripts/test-session\n");
        return 1;
    }
    if (!display.hasDamage()) {
        std::fprintf(stderr, "tavik-startup-bench: the X server has no DAMAGE extension, so the first frame cannot be seen\n");
        return 1;
    }
    const QString launcher = QStringLiteral(TAVIKLY_LAUNCHER);
    const QString bare = QStringLiteral(TAVIK_BARE_QUICK);
    const std::map<QString, QString> qtDefault{{QStringLiteral("QT_QUICK_BACKEND"), {}}, {QStringLiteral("QSG_RHI_BACKEND"), {}}};

    struct Scenario {
        const char *name;
        bool coldCaches;
    };
    for (const Scenario scenario : {Scenario{"warm start", false}, Scenario{"first start after the caches are removed", true}}) {
        std::vector<Subject> subjects;
        subjects.push_back({launcher, {QStringLiteral("--skip-onboarding")}, QStringLiteral("Tavikly"), "Tavikly", {}, {}});
        for (const QString &other : compared)
            subjects.push_back({other, {QStringLiteral("--skip-onboarding")}, QStringLiteral("Tavikly"), "a compared Tavikly", {}, {}});
        subjects.push_back({bare, {}, QStringLiteral("Bare Qt Quick"), "the bare Qt Quick window on Tavikly's renderer", {}, {}});
        subjects.push_back({bare, {}, QStringLiteral("Bare Qt Quick"), "the bare Qt Quick window on Qt's default renderer", qtDefault, {}});
        Subject &ours = subjects.front();
        Subject &sameRenderer = subjects[subjects.size() - 2];
        Subject &defaultRenderer = subjects.back();
        // Setup done and, for the warm start, the caches written: one start each before the renderer is read.
        if (measure(display, *ours.home, ours.program, ours.arguments, ours.title, {}).drawn < 0) {
            std::fprintf(stderr, "tavik-startup-bench: Tavikly did not draw its window in its first start\n");
            return 1;
        }
        // Tavikly's start decides from its kept answer when warm; after the caches are gone, from the facts alone.
        if (scenario.coldCaches)
            QDir(cacheFolder(*ours.home)).removeRecursively();
        QString rendererName;
        sameRenderer.variables = tavikRenderer(display.connection(), *ours.home, &rendererName);
        if (!runRounds(display, subjects, runs, scenario.coldCaches, parser.isSet(startsOption)))
            return 1;

        std::printf("%s (kept folders, past setup%s), %d runs each, taking turns\n", scenario.name,
                    scenario.coldCaches ? ", cache folder removed before each" : ", warm QML cache and renderer answer", runs);
        printLine("tavikly, spawn to first frame:", ours.series.drawn);
        printLine(qPrintable(QStringLiteral("bare Qt Quick (%1), spawn to first frame:").arg(rendererName)), sameRenderer.series.drawn);
        report(scenario.name, scenario.coldCaches, ours.series, sameRenderer.series, rendererName + QStringLiteral(" renderer"));
        printLine("bare Qt Quick (Qt's default renderer), spawn to first frame:", defaultRenderer.series.drawn);
        std::printf("  against Qt's default renderer (for reference; the targets hold on the same renderer): difference of medians "
                    "%+8.1f ms, ratio %.2f\n",
                    median(ours.series.drawn) - median(defaultRenderer.series.drawn),
                    median(ours.series.drawn) / median(defaultRenderer.series.drawn));
        printLine("tavikly, spawn to main window mapped:", ours.series.mapped);
        printLine("bare Qt Quick (same renderer), spawn to mapped:", sameRenderer.series.mapped);
        for (qsizetype i = 0; i < compared.size(); ++i) {
            const Series &other = subjects[size_t(i) + 1].series;
            std::printf("  compared: %s\n", qPrintable(compared.at(i)));
            printLine("compared tavikly, spawn to first frame:", other.drawn);
            printLine("compared tavikly, spawn to mapped:", other.mapped);
            std::printf("  compared against bare (same renderer): difference of medians %+8.1f ms, ratio %.2f\n",
                        median(other.drawn) - median(sameRenderer.series.drawn), median(other.drawn) / median(sameRenderer.series.drawn));
            std::printf("  tavikly against compared: difference of medians %+8.1f ms, ratio %.2f (p95 ratio %.2f)\n",
                        median(ours.series.drawn) - median(other.drawn), median(ours.series.drawn) / median(other.drawn),
                        percentile(ours.series.drawn, 0.95) / percentile(other.drawn, 0.95));
            if (!other.residentMiB.empty() && !ours.series.residentMiB.empty())
                std::printf("  idle RSS 3 s after map: compared median %.1f MiB, tavikly against compared %+.1f MiB\n", median(other.residentMiB),
                            median(ours.series.residentMiB) - median(other.residentMiB));
        }
        std::fflush(stdout);
    }
    return 0;
}
