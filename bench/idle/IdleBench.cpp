// SPDX-License-Identifier: GPL-3.0-or-later
// What Tavikly costs at rest, against an idle clipboard manager (CopyQ's server) and a bare Qt
// Quick window, each started the same way in the same session with private folders: memory
// (RSS and PSS from /proc/PID/smaps_rollup) a while after start, and CPU (utime + stime from
// /proc/PID/stat) over an idle stretch. Tavikly runs as a user who finished onboarding would
// start it (the launcher, default modules): its main window is closed as soon as it shows and
// its memory read at the settle time; then the window is opened again and read open once it has
// settled; then it is used (the Clipboard page opened by a link, the window closed, Alt-Tab three
// times among two terminals) and its memory read again at the settle time, against what it held
// before use; then the CPU is read over the idle stretch that follows, at rest. The others are
// read at the settle time and their CPU over the idle stretch after it.
// The subjects take turns in an order that rotates each round, after one warm-up start each.
// Prints medians and 95th percentiles and the ratios against the targets. With --compare, a second
// Tavikly launcher (another build) is one more subject, started and read as Tavikly is.
// Usage: tavik-idle-bench [--samples N] [--settle SECONDS] [--idle SECONDS] [--compare LAUNCHER]  (inside scripts/test-session)
#include "../BenchStatistics.h"
#include "../ProcessCpu.h"
#include "../ProcessMemory.h"
#include "X11Fixture.h"
#include "XTestKeyboard.h"

#include "AppSettings.h"
#include "defaults/JsonFileDefaults.h"
#include "PrivateXdgFolders.h"

#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>

#include <X11/keysym.h>

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <optional>
#include <thread>
#include <vector>

namespace
{
constexpr double targetClosedRssRatio = 1.5; // of CopyQ's server
constexpr double targetOpenRssOverBareMiB = 25;
constexpr double targetIdleCpuPercent = 0.2;
constexpr double targetKeptAfterUseMiB = 5;
constexpr std::chrono::seconds windowDeadline{30};

//! The processes whose parent is \a pid.
QList<qint64> childrenOf(qint64 pid)
{
    QList<qint64> children;
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool number = false;
        const qint64 candidate = entry.toLongLong(&number);
        if (!number)
            continue;
        const QList<QByteArray> fields = statOf(candidate);
        if (fields.size() > 1 && fields[1].toLongLong() == pid)
            children.append(candidate);
    }
    return children;
}

enum class Subject { tavikly, copyq, bareWindow, bareSoftwareWindow, comparedTavikly };

//! The launcher of the build given with --compare.
QString comparedLauncher;

const char *nameOf(Subject subject)
{
    switch (subject) {
    case Subject::tavikly:
        return "tavikly";
    case Subject::copyq:
        return "CopyQ server";
    case Subject::bareWindow:
        return "bare Qt Quick window";
    case Subject::bareSoftwareWindow:
        return "bare Qt Quick window, software renderer";
    case Subject::comparedTavikly:
        return "compared tavikly";
    }
    return "";
}

/*!
 * One started subject in folders of its own (XDG folders, CopyQ's settings), stopped with its
 * helper processes when it goes.
 */
//! Tavikly's settings in \a environment's folders allow links without asking, as the bench opens pages by them.
void allowLinks(const QProcessEnvironment &environment)
{
    const QByteArray before = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", environment.value(QStringLiteral("XDG_CONFIG_HOME")).toUtf8());
    {
        JsonFileDefaults defaults(JsonFileDefaults::standardPath());
        AppSettings settings(defaults);
        settings.setAllowExternalURLCommands(true);
        if (!defaults.synchronize())
            std::fprintf(stderr, "tavik-idle-bench: cannot write Tavikly's settings\n");
    }
    qputenv("XDG_CONFIG_HOME", before);
}

class Run
{
public:
    Run(Subject subject, X11Fixture &x11)
        : m_x11(x11)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        PrivateXdgFolders::use(m_home, &environment);
        environment.remove(QStringLiteral("QT_QUICK_BACKEND"));
        environment.remove(QStringLiteral("QSG_RHI_BACKEND"));
        QString program;
        QStringList arguments;
        switch (subject) {
        case Subject::tavikly:
            // Past onboarding, every setting at its default, as a user who finished setup, but
            // for the links the bench opens pages by.
            program = QStringLiteral(TAVIKLY_LAUNCHER);
            arguments = {QStringLiteral("--skip-onboarding")};
            allowLinks(environment);
            break;
        case Subject::comparedTavikly:
            program = comparedLauncher;
            arguments = {QStringLiteral("--skip-onboarding")};
            allowLinks(environment);
            break;
        case Subject::copyq:
            // Its own settings and session name, so it never touches a real CopyQ.
            environment.insert(QStringLiteral("COPYQ_SETTINGS_PATH"), m_home.filePath(QStringLiteral("copyq")));
            program = QStringLiteral("copyq");
            arguments = {QStringLiteral("--session=tavikidlebench")};
            break;
        case Subject::bareSoftwareWindow:
            environment.insert(QStringLiteral("QT_QUICK_BACKEND"), QStringLiteral("software"));
            Q_FALLTHROUGH();
        case Subject::bareWindow:
            program = QStringLiteral(TAVIK_BARE_WINDOW);
            break;
        }
        m_process.setProcessEnvironment(environment);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.setStandardOutputFile(QProcess::nullDevice());
        m_process.start(program, arguments);
        if (!m_process.waitForStarted(10000)) {
            std::fprintf(stderr, "tavik-idle-bench: %s did not start%s\n", nameOf(subject),
                         subject == Subject::copyq ? " (is copyq installed? scripts/install-deps.sh)" : "");
            return;
        }
        // Tavikly's launcher becomes the application in the same process.
        if (subject != Subject::copyq) {
            m_window = XCB_WINDOW_NONE;
            const bool shown = X11Fixture::waitFor(
                [&] {
                    m_window = m_x11.findWindowByPid(m_process.processId());
                    return m_window != XCB_WINDOW_NONE && m_x11.isViewable(m_window);
                },
                windowDeadline);
            if (!shown) {
                std::fprintf(stderr, "tavik-idle-bench: %s showed no window\n", nameOf(subject));
                return;
            }
        }
        m_started = m_process.state() == QProcess::Running;
    }

    ~Run()
    {
        const QList<qint64> helpers = m_process.state() == QProcess::Running ? childrenOf(m_process.processId()) : QList<qint64>();
        m_process.terminate();
        if (!m_process.waitForFinished(10000)) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
        // Helpers the subject started and left behind (CopyQ's clipboard monitor).
        for (qint64 helper : helpers)
            ::kill(pid_t(helper), SIGTERM);
    }

    [[nodiscard]] bool isStarted() const { return m_started && m_process.state() == QProcess::Running; }
    [[nodiscard]] qint64 pid() const { return m_process.processId(); }

    //! Closes Tavikly's main window as its close button would; false when it stays.
    bool closeWindow()
    {
        m_x11.sendToRoot(m_window, "_NET_CLOSE_WINDOW", {XCB_CURRENT_TIME, 2, 0, 0, 0});
        return X11Fixture::waitFor([&] { return !m_x11.isViewable(m_window); });
    }

    /*!
     * Opens Tavikly's main window again as a second start of the launcher does, with \a links;
     * false when it does not show. The window is made anew when the one closed was let go of.
     */
    bool openWindow(const QStringList &links = {})
    {
        QProcess again;
        again.setProcessEnvironment(m_process.processEnvironment());
        again.setProcessChannelMode(QProcess::ForwardedChannels);
        again.start(m_process.program(), links);
        if (!again.waitForFinished(20000) || again.exitCode() != 0)
            return false;
        return X11Fixture::waitFor(
            [&] {
                m_window = m_x11.findWindowByPid(m_process.processId());
                return m_window != XCB_WINDOW_NONE && m_x11.isViewable(m_window);
            },
            windowDeadline);
    }

    //! What a user does in a short session: a page with a list, the window closed, Alt-Tab three times.
    bool use()
    {
        if (!openWindow({QStringLiteral("tavikly://command/navigate.clipboard")}))
            return false;
        std::this_thread::sleep_for(std::chrono::seconds(2));
        if (!closeWindow())
            return false;
        XTestKeyboard keyboard;
        const xcb_keycode_t alt = keyboard.keycode(XK_Alt_L);
        const xcb_keycode_t tab = keyboard.keycode(XK_Tab);
        if (!keyboard.isConnected() || !alt || !tab)
            return false;
        for (int session = 0; session < 3; ++session) {
            keyboard.press(alt);
            keyboard.press(tab);
            keyboard.release(tab);
            keyboard.sync();
            // Long enough for the panel to show its pictures, as a user looks before letting go.
            std::this_thread::sleep_for(std::chrono::milliseconds(800));
            keyboard.release(alt);
            keyboard.sync();
            std::this_thread::sleep_for(std::chrono::milliseconds(700));
        }
        return true;
    }

private:
    X11Fixture &m_x11;
    QTemporaryDir m_home;
    QProcess m_process;
    xcb_window_t m_window = XCB_WINDOW_NONE;
    bool m_started = false;
};

struct Series {
    std::vector<double> rss;
    std::vector<double> pss;
    std::vector<double> cpu;

    void add(const Memory &memory, std::optional<double> cpuPercent)
    {
        rss.push_back(memory.rssMiB);
        pss.push_back(memory.pssMiB);
        if (cpuPercent)
            cpu.push_back(*cpuPercent);
    }

    void print(const char *name) const
    {
        std::printf("  %-46s RSS %6.1f / %6.1f MiB   PSS %6.1f / %6.1f MiB", name, median(rss), percentile(rss, 0.95), median(pss),
                    percentile(pss, 0.95));
        if (!cpu.empty())
            std::printf("   CPU %6.3f / %6.3f %%", median(cpu), percentile(cpu, 0.95));
        std::printf("\n");
    }
};

void pause(std::chrono::seconds duration)
{
    std::this_thread::sleep_for(duration);
}

//! The share of one core \a pid used from \a before over \a seconds, in per cent.
std::optional<double> cpuPercentSince(qint64 pid, double before, double seconds)
{
    const std::optional<double> after = cpuSecondsOf(pid);
    return after ? std::optional((*after - before) / seconds * 100) : std::nullopt;
}

struct Results {
    Series taviklyOpen;
    Series taviklyClosed;
    Series copyq;
    Series copyqWithHelpers;
    Series bareWindow;
    Series bareSoftwareWindow;
    Series comparedOpen;
    Series comparedClosed;
    Series taviklyUsed;
    Series comparedUsed;
};

//! One sample of \a subject into \a results; false when it could not be taken.
bool measure(Subject subject, X11Fixture &x11, std::chrono::seconds settle, std::chrono::seconds idle, Results &results)
{
    Run run(subject, x11);
    if (!run.isStarted())
        return false;
    const bool tavikly = subject == Subject::tavikly || subject == Subject::comparedTavikly;
    std::optional<Memory> closed;
    std::optional<Memory> open;
    std::optional<Memory> used;
    if (tavikly) {
        // At rest as a user leaves it once it has started: the main window closed at once.
        if (!run.closeWindow()) {
            std::fprintf(stderr, "tavik-idle-bench: Tavikly's main window did not close\n");
            return false;
        }
        pause(settle);
        closed = memoryOf(run.pid());
        if (!closed || !run.openWindow()) {
            std::fprintf(stderr, "tavik-idle-bench: Tavikly's main window did not open again\n");
            return false;
        }
        pause(settle);
        open = memoryOf(run.pid());
        // Two windows to switch between, made before the clock of the idle stretch starts.
        x11.startXterm();
        x11.startXterm();
        if (!open || !run.use()) {
            std::fprintf(stderr, "tavik-idle-bench: Tavikly could not be used as a user would\n");
            return false;
        }
        // What it keeps after use, once what it lets go of a while after closing has gone.
        pause(settle);
        used = memoryOf(run.pid());
        if (!used)
            return false;
    } else {
        pause(settle);
        open = memoryOf(run.pid());
        if (!open)
            return false;
    }
    const QList<qint64> helpers = childrenOf(run.pid());
    std::vector<double> helpersBefore;
    for (qint64 helper : helpers)
        helpersBefore.push_back(cpuSecondsOf(helper).value_or(0));
    const std::optional<double> before = cpuSecondsOf(run.pid());
    QElapsedTimer timer;
    timer.start();
    pause(idle);
    const double seconds = timer.nsecsElapsed() / 1e9;
    const std::optional<double> cpu = before ? cpuPercentSince(run.pid(), *before, seconds) : std::nullopt;
    x11.stopClients();
    if (!cpu || !run.isStarted()) {
        std::fprintf(stderr, "tavik-idle-bench: %s ended while idle\n", nameOf(subject));
        return false;
    }

    switch (subject) {
    case Subject::tavikly:
    case Subject::comparedTavikly: {
        const bool compared = subject == Subject::comparedTavikly;
        (compared ? results.comparedOpen : results.taviklyOpen).add(*open, std::nullopt);
        (compared ? results.comparedClosed : results.taviklyClosed).add(*closed, std::nullopt);
        // Its CPU is read at rest after use, the window closed.
        (compared ? results.comparedUsed : results.taviklyUsed).add(*used, *cpu);
        break;
    }
    case Subject::copyq: {
        results.copyq.add(*open, *cpu);
        // For the record: the server with the helper processes it runs (its clipboard monitor).
        Memory total = *open;
        double totalCpu = *cpu;
        for (qsizetype i = 0; i < helpers.size(); ++i) {
            const Memory helper = memoryOf(helpers[i]).value_or(Memory{});
            total.rssMiB += helper.rssMiB;
            total.pssMiB += helper.pssMiB;
            totalCpu += cpuPercentSince(helpers[i], helpersBefore[size_t(i)], seconds).value_or(0);
        }
        results.copyqWithHelpers.add(total, totalCpu);
        break;
    }
    case Subject::bareWindow:
        results.bareWindow.add(*open, *cpu);
        break;
    case Subject::bareSoftwareWindow:
        results.bareSoftwareWindow.add(*open, *cpu);
        break;
    }
    return true;
}

const char *verdict(bool met)
{
    return met ? "met" : "MISSED";
}
} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Tavikly at rest against CopyQ's server and a bare Qt Quick window."));
    parser.addHelpOption();
    const QCommandLineOption samplesOption(QStringLiteral("samples"), QStringLiteral("Samples of each subject (default 3)."),
                                           QStringLiteral("N"), QStringLiteral("3"));
    const QCommandLineOption settleOption(QStringLiteral("settle"), QStringLiteral("Seconds from start to the first reading (default 30)."),
                                          QStringLiteral("SECONDS"), QStringLiteral("30"));
    const QCommandLineOption idleOption(QStringLiteral("idle"),
                                        QStringLiteral("Seconds of rest, after the last memory reading, over which the idle CPU is read (default 30)."),
                                        QStringLiteral("SECONDS"), QStringLiteral("30"));
    const QCommandLineOption compareOption(QStringLiteral("compare"),
                                           QStringLiteral("Another build's Tavikly launcher, read as Tavikly is in the same rounds."),
                                           QStringLiteral("LAUNCHER"));
    parser.addOptions({samplesOption, settleOption, idleOption, compareOption});
    parser.process(app);
    comparedLauncher = parser.value(compareOption);
    const int samples = std::max(1, parser.value(samplesOption).toInt());
    const std::chrono::seconds settle(std::max(1, parser.value(settleOption).toInt()));
    const std::chrono::seconds idle(std::max(1, parser.value(idleOption).toInt()));

    X11Fixture x11;
    if (!x11.isConnected() || qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")) {
        std::fprintf(stderr, "tavik-idle-bench: no X display or session bus; run it inside scripts/test-session\n");
        return 1;
    }

    std::vector<Subject> subjects{Subject::tavikly, Subject::copyq, Subject::bareWindow, Subject::bareSoftwareWindow};
    if (!comparedLauncher.isEmpty())
        subjects.insert(subjects.begin() + 1, Subject::comparedTavikly);
    // Warm-up: each subject once, until it is up, so that no sample pays for a cold start.
    for (Subject subject : subjects) {
        Run run(subject, x11);
        if (!run.isStarted())
            return 1;
        pause(std::chrono::seconds(2));
    }

    Results results;
    for (int round = 0; round < samples; ++round) {
        for (size_t i = 0; i < subjects.size(); ++i) {
            const Subject subject = subjects[(i + size_t(round)) % subjects.size()];
            if (!measure(subject, x11, settle, idle, results))
                return 1;
        }
    }

    std::printf("at rest, %d samples of each, alternating order: memory %lld s after start (Tavikly: its main window closed at once; "
                "open: %lld s after opening it again), after use %lld s after it, then CPU over %lld s at rest (median / p95)\n",
                samples, qint64(settle.count()), qint64(settle.count()), qint64(settle.count()), qint64(idle.count()));
    results.taviklyClosed.print("tavikly, main window closed");
    results.taviklyOpen.print("tavikly, main window open");
    results.taviklyUsed.print("tavikly, after use, main window closed");
    results.copyq.print("CopyQ server");
    results.copyqWithHelpers.print("CopyQ server with its helper processes");
    results.bareWindow.print("bare Qt Quick window (Qt's default renderer)");
    results.bareSoftwareWindow.print("bare Qt Quick window (software renderer)");

    const double closedRatio = median(results.taviklyClosed.rss) / median(results.copyq.rss);
    const double keptAfterUse = median(results.taviklyUsed.rss) - median(results.taviklyClosed.rss);
    const double openOverBare = median(results.taviklyOpen.rss) - median(results.bareWindow.rss);
    const double openOverBareSoftware = median(results.taviklyOpen.rss) - median(results.bareSoftwareWindow.rss);
    const double cpu = median(results.taviklyUsed.cpu);
    std::printf("  closed RSS / CopyQ server RSS: median %.2f  p95 %.2f  (target: at most %.1f) %s; PSS %.2f\n", closedRatio,
                percentile(results.taviklyClosed.rss, 0.95) / percentile(results.copyq.rss, 0.95), targetClosedRssRatio,
                verdict(closedRatio <= targetClosedRssRatio), median(results.taviklyClosed.pss) / median(results.copyq.pss));
    std::printf("  after use - closed before use: RSS median %+.1f MiB  PSS %+.1f MiB  (target: at most +%.0f MiB) %s\n", keptAfterUse,
                median(results.taviklyUsed.pss) - median(results.taviklyClosed.pss), targetKeptAfterUseMiB,
                verdict(keptAfterUse <= targetKeptAfterUseMiB));
    std::printf("  open RSS - bare window RSS: median %+.1f MiB  (target: at most +%.0f MiB) %s; "
                "against the bare window on the software renderer %+.1f MiB\n",
                openOverBare, targetOpenRssOverBareMiB, verdict(openOverBare <= targetOpenRssOverBareMiB), openOverBareSoftware);
    std::printf("  tavikly idle CPU (after use, window closed): median %.3f %%  p95 %.3f %%  (target: at most %.1f %%) %s\n", cpu,
                percentile(results.taviklyUsed.cpu, 0.95), targetIdleCpuPercent, verdict(cpu <= targetIdleCpuPercent));
    if (!comparedLauncher.isEmpty()) {
        std::printf("  compared: %s\n", qPrintable(comparedLauncher));
        results.comparedClosed.print("compared tavikly, main window closed");
        results.comparedOpen.print("compared tavikly, main window open");
        results.comparedUsed.print("compared tavikly, after use, main window closed");
        std::printf("  compared closed RSS / CopyQ server RSS: median %.2f  p95 %.2f\n",
                    median(results.comparedClosed.rss) / median(results.copyq.rss),
                    percentile(results.comparedClosed.rss, 0.95) / percentile(results.copyq.rss, 0.95));
        std::printf("  compared after use - closed before use: RSS median %+.1f MiB\n",
                    median(results.comparedUsed.rss) - median(results.comparedClosed.rss));
        std::printf("  tavikly / compared: open RSS %.2f (%+.1f MiB), closed RSS %.2f (%+.1f MiB), after use RSS %.2f (%+.1f MiB), "
                    "idle CPU %.3f %% against %.3f %%\n",
                    median(results.taviklyOpen.rss) / median(results.comparedOpen.rss),
                    median(results.taviklyOpen.rss) - median(results.comparedOpen.rss),
                    median(results.taviklyClosed.rss) / median(results.comparedClosed.rss),
                    median(results.taviklyClosed.rss) - median(results.comparedClosed.rss),
                    median(results.taviklyUsed.rss) / median(results.comparedUsed.rss),
                    median(results.taviklyUsed.rss) - median(results.comparedUsed.rss), cpu, median(results.comparedUsed.cpu));
    }
    return 0;
}
