// SPDX-License-Identifier: GPL-3.0-or-later
// What Tavikly costs at rest, against an idle clipboard manager (CopyQ's server) and a bare Qt
// Quick window, each started the same way in the same session with private folders: memory
// (RSS and PSS from /proc/PID/smaps_rollup) a while after start, and CPU over an idle stretch,
// counted the same way for every subject: its own utime + stime, its reaped children's cutime +
// cstime and its live descendants' (from /proc/PID/stat), so work handed to short helper
// processes is not missed; the processes it spawns during the stretch are counted too, seen by
// looking at its process tree every 2 ms (and, when none was seen but its reaped children's CPU
// rose, at least one that came and went between two looks). Tavikly runs as a user who finished
// onboarding would start it (the launcher; the modules onboarding preselects, the notch and media
// among them, stored as finishing setup stores them): its main window is closed as soon as it
// shows and its memory read at the settle time; then the window is opened again and read open
// once it has settled; then it is used (the Clipboard page opened by a link and the window closed,
// Alt-Tab three times among two terminals, the notch hovered, pinned by a click and closed by
// Escape three times, a track played by a test player on the session bus until the notch shows
// it) and its memory read again at the settle time, against what it held before use; then the CPU and the spawned processes are read over the idle stretch
// that follows, at rest. The others are read at the settle time and their CPU and spawned
// processes over the idle stretch after it.
// The subjects take turns in an order that rotates each round, after one warm-up start each.
// Prints medians and 95th percentiles and the ratios against the targets. With --compare, a second
// Tavikly launcher (another build) is one more subject, started and read as Tavikly is.
// A run that reads nothing (a subject that ended, no sample) fails with a non-zero exit.
// Usage: tavik-idle-bench [--samples N] [--settle SECONDS] [--idle SECONDS] [--compare LAUNCHER]  (inside scripts/test-session)
#include "../BenchGoals.h"
#include "../BenchStatistics.h"
#include "../NewUserSettings.h"
#include "../ProcessCpu.h"
#include "../ProcessMemory.h"
#include "../ProcessProgram.h"
#include "../ProcessTree.h"
#include "MemoryKinds.h"
#include "FakeMprisPlayer.h"
#include "X11Fixture.h"
#include "XTestKeyboard.h"

#include "ModuleCatalog.h"
#include "PrivateXdgFolders.h"

#include <QCommandLineParser>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>

#include <X11/keysym.h>

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <optional>
#include <thread>
#include <vector>

namespace
{
constexpr double targetClosedRssRatio = 1.5; // of CopyQ's server
constexpr double targetOpenRssOverBareMiB = 25;
constexpr double targetIdleCpuPercent = 0.2; // of one core, children counted
constexpr int targetSpawned = 0;
constexpr std::chrono::seconds targetSpawnedStretch{60};
constexpr std::chrono::milliseconds spawnLookInterval{2};
constexpr double targetKeptAfterUseMiB = 5;
constexpr std::chrono::seconds windowDeadline{30};
//! Tavikly's main window, told from its notch and switcher windows (the same process) by its title.
const QString mainWindowTitle = QStringLiteral("Tavikly");
//! The notch's panel window, found by its title.
const QString notchTitle = QStringLiteral("tavik-notch-shell");
//! Where the pointer finds the resting notch: the top centre of the session's primary monitor.
const QPoint notchPoint(960, 6);
const QPoint awayPoint(960, 800);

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

//! Tavikly's settings as a new user leaves setup, and links allowed without asking, as the bench opens pages by them.
void setUpAsNewUser(const QProcessEnvironment &environment)
{
    if (!writeNewUserSettings(environment, [](AppSettings &settings) { settings.setAllowExternalURLCommands(true); }))
        std::fprintf(stderr, "tavik-idle-bench: cannot write Tavikly's settings\n");
}

/*!
 * One started subject in folders of its own (XDG folders, CopyQ's settings), stopped with its
 * helper processes when it goes.
 */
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
            // Past onboarding with the modules it preselects, every other setting at its default,
            // as a user who finished setup, but for the links the bench opens pages by.
            program = QStringLiteral(TAVIKLY_LAUNCHER);
            arguments = {QStringLiteral("--skip-onboarding")};
            setUpAsNewUser(environment);
            break;
        case Subject::comparedTavikly:
            program = comparedLauncher;
            arguments = {QStringLiteral("--skip-onboarding")};
            setUpAsNewUser(environment);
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
        m_tavikly = subject == Subject::tavikly || subject == Subject::comparedTavikly;
        if (subject != Subject::copyq) {
            m_window = XCB_WINDOW_NONE;
            const bool shown = X11Fixture::waitFor(
                [&] {
                    m_window = subjectWindow();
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
        const QSet<ProcessKey> helpers = m_process.state() == QProcess::Running ? descendantsOf(m_process.processId()) : QSet<ProcessKey>();
        m_process.terminate();
        if (!m_process.waitForFinished(10000)) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
        // Helpers the subject started and left behind (CopyQ's clipboard monitor).
        for (const ProcessKey &helper : helpers) {
            if (keyOf(helper.pid) == helper) // not a later process that took its number
                ::kill(pid_t(helper.pid), SIGTERM);
        }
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
        // Each way of failing is told apart: a launcher that hangs or fails, a process gone, a window never shown.
        if (!again.waitForFinished(20000))
            return failed(isStarted() ? "the second start did not end within 20 s" : "the second start did not end, and the first process is gone");
        if (again.exitStatus() != QProcess::NormalExit || again.exitCode() != 0)
            return failed(qPrintable(QStringLiteral("the second start ended with %1").arg(again.exitCode())));
        if (X11Fixture::waitFor(
                [&] {
                    m_window = subjectWindow();
                    return m_window != XCB_WINDOW_NONE && m_x11.isViewable(m_window);
                },
                windowDeadline))
            return true;
        return failed(isStarted() ? "the second start ended, but no main window showed" : "the second start ended, and the process is gone");
    }

    /*!
     * What a user does in a short session: a page with a list and the window closed, Alt-Tab three
     * times, the notch hovered, pinned and closed three times, a track played. False, with why on
     * stderr, when a step shows nothing.
     */
    bool use()
    {
        if (!openWindow({QStringLiteral("tavikly://command/navigate.clipboard")}))
            return failed("the main window did not open on the Clipboard page");
        std::this_thread::sleep_for(std::chrono::seconds(2));
        if (!closeWindow())
            return failed("the main window did not close");
        return switchThreeTimes() && useNotchThreeTimes() && playTrack();
    }

private:
    //! The subject's window: for Tavikly its main window, never its notch or switcher panel.
    [[nodiscard]] xcb_window_t subjectWindow() const
    {
        if (!m_tavikly)
            return m_x11.findWindowByPid(m_process.processId());
        for (const xcb_window_t window : m_x11.clientList()) {
            if (m_x11.pid(window) == m_process.processId() && m_x11.title(window) == mainWindowTitle)
                return window;
        }
        return XCB_WINDOW_NONE;
    }

    static bool failed(const char *why)
    {
        std::fprintf(stderr, "tavik-idle-bench: %s\n", why);
        return false;
    }

    bool switchThreeTimes()
    {
        XTestKeyboard keyboard;
        const xcb_keycode_t alt = keyboard.keycode(XK_Alt_L);
        const xcb_keycode_t tab = keyboard.keycode(XK_Tab);
        if (!keyboard.isConnected() || !alt || !tab)
            return failed("no keyboard to press Alt+Tab with");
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

    //! The one rectangle of the notch's input shape (window coordinates), or an empty one.
    [[nodiscard]] QRect notchInput(xcb_window_t notch) const
    {
        const QList<QRect> rects = m_x11.shape(notch, X11Fixture::ShapeKind::input);
        return rects.size() == 1 ? rects.constFirst() : QRect();
    }

    //! The pointer onto the notch (the hover preview), a click (pinned, it takes the keyboard), Escape.
    bool useNotchThreeTimes()
    {
        XTestKeyboard keyboard;
        const xcb_keycode_t escape = keyboard.keycode(XK_Escape);
        if (!keyboard.isConnected() || !escape)
            return failed("no keyboard to press Escape with");
        m_x11.movePointerTo(awayPoint);
        const xcb_window_t notch = m_x11.findWindowByTitle(notchTitle);
        if (notch == XCB_WINDOW_NONE)
            return failed("no notch window at rest");
        const QRect resting = notchInput(notch);
        for (int round = 0; round < 3; ++round) {
            m_x11.movePointerTo(notchPoint);
            // The preview takes the pointer beyond the resting notch.
            if (!X11Fixture::waitFor([&] {
                    const QRect input = notchInput(notch);
                    return input != resting && input.width() >= resting.width() && input.height() >= resting.height();
                }))
                return failed("the pointer over the notch opened no preview");
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
            m_x11.clickAt(notchPoint);
            if (!X11Fixture::waitFor([&] { return m_x11.activeWindow() == notch; }))
                return failed("the click did not pin the notch");
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
            keyboard.press(escape);
            keyboard.release(escape);
            keyboard.sync();
            if (!X11Fixture::waitFor([&] { return m_x11.activeWindow() != notch; }))
                return failed("Escape did not close the pinned notch");
            m_x11.movePointerTo(awayPoint);
            if (!X11Fixture::waitFor([&] { return notchInput(notch) == resting; }))
                return failed("the notch did not come back to rest");
        }
        return true;
    }

    //! A test player on the session bus plays a track until the notch shows it, then stops.
    bool playTrack()
    {
        const xcb_window_t before = m_x11.findWindowByTitle(notchTitle);
        const QRect resting = before != XCB_WINDOW_NONE ? notchInput(before) : QRect();
        FakeMprisPlayer player(QStringLiteral("tavikidlebench"));
        if (!player.start())
            return failed("the test player could not take its name on the session bus");
        player.setTrack(QStringLiteral("Idle Bench Track"), {QStringLiteral("Bench Artist")}, QStringLiteral("Bench Album"), 180000000);
        player.setStatus(QStringLiteral("Playing"));
        // Its compact slot widens the resting notch (or brings a hidden one out).
        xcb_window_t notch = XCB_WINDOW_NONE;
        const bool shown = X11Fixture::waitFor([&] {
            notch = m_x11.findWindowByTitle(notchTitle);
            return notch != XCB_WINDOW_NONE && notchInput(notch).width() > resting.width();
        });
        if (!shown)
            return failed("the notch did not show the track playing");
        std::this_thread::sleep_for(std::chrono::seconds(3));
        player.setStatus(QStringLiteral("Stopped"));
        player.stop();
        return true;
    }

    X11Fixture &m_x11;
    QTemporaryDir m_home;
    QProcess m_process;
    xcb_window_t m_window = XCB_WINDOW_NONE;
    bool m_tavikly = false;
    bool m_started = false;
};

struct Series {
    std::vector<double> rss;
    std::vector<double> pss;
    std::vector<double> cpu; //!< children counted
    std::vector<double> ownCpu;
    std::vector<double> childrenCpu;
    std::vector<double> spawned; //!< at least one when children's CPU shows one that was not seen
    bool spawnedUnseen = false;

    void add(const Memory &memory, const std::optional<IdleReading> &idle)
    {
        rss.push_back(memory.rssMiB);
        pss.push_back(memory.pssMiB);
        if (idle) {
            cpu.push_back(idle->percent());
            ownCpu.push_back(idle->ownPercent);
            childrenCpu.push_back(idle->childrenPercent);
            spawned.push_back(std::max(idle->spawned, idle->spawnedUnseen ? 1 : 0));
            spawnedUnseen = spawnedUnseen || idle->spawnedUnseen;
        }
    }

    //! Why this series cannot be printed, or nothing; \a withCpu when it must hold idle readings.
    [[nodiscard]] std::optional<QString> missing(bool withCpu) const
    {
        if (rss.empty())
            return QStringLiteral("no memory sample");
        if (withCpu && cpu.empty())
            return QStringLiteral("no idle CPU sample");
        return std::nullopt;
    }

    void print(const char *name) const
    {
        std::printf("  %-46s RSS %6.1f / %6.1f MiB   PSS %6.1f / %6.1f MiB", name, median(rss), percentile(rss, 0.95), median(pss),
                    percentile(pss, 0.95));
        if (!cpu.empty())
            std::printf("   CPU %6.3f / %6.3f %% (own %.3f, children %.3f)   spawned %s%g / %g", median(cpu), percentile(cpu, 0.95),
                        median(ownCpu), median(childrenCpu), spawnedUnseen ? ">=" : "", median(spawned), percentile(spawned, 0.95));
        std::printf("\n");
    }
};

void pause(std::chrono::seconds duration)
{
    std::this_thread::sleep_for(duration);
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
    //! Where the memory of the last readings went: Tavikly (and the compared build) closed at rest, CopyQ's server.
    MemoryKinds taviklyClosedKinds;
    MemoryKinds comparedClosedKinds;
    MemoryKinds taviklyUsedKinds;
    MemoryKinds comparedUsedKinds;
    MemoryKinds copyqKinds;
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
        (subject == Subject::comparedTavikly ? results.comparedClosedKinds : results.taviklyClosedKinds) = MemoryKinds::of(run.pid());
        if (!closed) {
            std::fprintf(stderr, "tavik-idle-bench: %s: its memory could not be read at rest (%s)\n", nameOf(subject),
                         run.isStarted() ? "still running" : "the process is gone");
            return false;
        }
        if (!run.openWindow()) {
            std::fprintf(stderr, "tavik-idle-bench: %s: its main window did not open again\n", nameOf(subject));
            return false;
        }
        pause(settle);
        open = memoryOf(run.pid());
        // Two windows to switch between, made before the clock of the idle stretch starts.
        x11.startXterm();
        x11.startXterm();
        if (!open || !run.use()) {
            std::fprintf(stderr, "tavik-idle-bench: %s could not be used as a user would\n", nameOf(subject));
            return false;
        }
        // What it keeps after use, once what it lets go of a while after closing has gone.
        pause(settle);
        used = memoryOf(run.pid());
        if (!used)
            return false;
        (subject == Subject::comparedTavikly ? results.comparedUsedKinds : results.taviklyUsedKinds) = MemoryKinds::of(run.pid());
    } else {
        pause(settle);
        open = memoryOf(run.pid());
        if (!open)
            return false;
        if (subject == Subject::copyq)
            results.copyqKinds = MemoryKinds::of(run.pid());
    }
    const QSet<ProcessKey> helpers = descendantsOf(run.pid());
    const std::optional<IdleReading> reading = readIdle(run.pid(), idle, spawnLookInterval);
    x11.stopClients();
    if (!reading || !run.isStarted()) {
        std::fprintf(stderr, "tavik-idle-bench: %s ended while idle, or its processes could not be read\n", nameOf(subject));
        return false;
    }
    if (reading->looks == 0) {
        std::fprintf(stderr, "tavik-idle-bench: %s: no look at its processes over the idle stretch\n", nameOf(subject));
        return false;
    }

    switch (subject) {
    case Subject::tavikly:
    case Subject::comparedTavikly: {
        const bool compared = subject == Subject::comparedTavikly;
        (compared ? results.comparedOpen : results.taviklyOpen).add(*open, std::nullopt);
        (compared ? results.comparedClosed : results.taviklyClosed).add(*closed, std::nullopt);
        // Its CPU is read at rest after use, the window closed.
        (compared ? results.comparedUsed : results.taviklyUsed).add(*used, reading);
        break;
    }
    case Subject::copyq: {
        // Its CPU counts its helper processes (its clipboard monitor) as Tavikly's counts its children.
        results.copyq.add(*open, reading);
        // For the record: the server's memory with its helpers'.
        Memory total = *open;
        for (const ProcessKey &helper : helpers) {
            const Memory memory = memoryOf(helper.pid).value_or(Memory{});
            total.rssMiB += memory.rssMiB;
            total.pssMiB += memory.pssMiB;
        }
        results.copyqWithHelpers.add(total, std::nullopt);
        break;
    }
    case Subject::bareWindow:
        results.bareWindow.add(*open, reading);
        break;
    case Subject::bareSoftwareWindow:
        results.bareSoftwareWindow.add(*open, reading);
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
                                        QStringLiteral("Seconds of rest, after the last memory reading, over which the idle CPU and the "
                                                       "processes spawned are read (default 60, the spawn target's stretch)."),
                                        QStringLiteral("SECONDS"), QStringLiteral("60"));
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
    QString taviklyProgram;
    for (Subject subject : subjects) {
        Run run(subject, x11);
        if (!run.isStarted())
            return 1;
        // Two builds that start one program would be compared with themselves.
        if (subject == Subject::tavikly)
            taviklyProgram = programOf(run.pid());
        if (subject == Subject::comparedTavikly && programOf(run.pid()) == taviklyProgram) {
            std::fprintf(stderr, "tavik-idle-bench: %s starts %s, as this build's launcher does: build the compared launcher in its own build tree\n",
                         qPrintable(comparedLauncher), qPrintable(taviklyProgram));
            return 1;
        }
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

    // Nothing read is no figure: a subject that gave no sample fails the run.
    const struct {
        const char *name;
        const Series &series;
        bool withCpu;
    } expected[] = {{"tavikly, main window closed", results.taviklyClosed, false},
                    {"tavikly, main window open", results.taviklyOpen, false},
                    {"tavikly, after use", results.taviklyUsed, true},
                    {"CopyQ server", results.copyq, true},
                    {"CopyQ server with its helper processes", results.copyqWithHelpers, false},
                    {"bare Qt Quick window", results.bareWindow, true},
                    {"bare Qt Quick window, software renderer", results.bareSoftwareWindow, true},
                    {"compared tavikly, main window closed", results.comparedClosed, false},
                    {"compared tavikly, main window open", results.comparedOpen, false},
                    {"compared tavikly, after use", results.comparedUsed, true}};
    for (const auto &[name, series, withCpu] : expected) {
        if (comparedLauncher.isEmpty() && QByteArray(name).startsWith("compared"))
            continue;
        if (const std::optional<QString> why = series.missing(withCpu)) {
            std::fprintf(stderr, "tavik-idle-bench: %s: %s; no figures\n", name, qPrintable(*why));
            return 1;
        }
    }

    std::printf("at rest, %d samples of each, alternating order: memory %lld s after start (Tavikly: its main window closed at once; "
                "open: %lld s after opening it again), after use %lld s after it, then CPU over %lld s at rest (median / p95; "
                "children counted: own utime + stime, reaped children's cutime + cstime, live descendants'), "
                "processes spawned over the same %lld s (median / p95, looked for every %lld ms)\n",
                samples, qint64(settle.count()), qint64(settle.count()), qint64(settle.count()), qint64(idle.count()),
                qint64(idle.count()), qint64(spawnLookInterval.count()));
    std::printf("  tavikly past onboarding with the modules it preselects (%s: the notch and media on), written to its settings\n",
                qPrintable(onboardingModules()));
    results.taviklyClosed.print("tavikly, main window closed");
    results.taviklyOpen.print("tavikly, main window open");
    results.taviklyUsed.print("tavikly, after use, main window closed");
    results.copyq.print("CopyQ server");
    results.copyqWithHelpers.print("CopyQ server with its helper processes");
    results.bareWindow.print("bare Qt Quick window (Qt's default renderer)");
    results.bareSoftwareWindow.print("bare Qt Quick window (software renderer)");
    results.taviklyClosedKinds.print("tavikly, main window closed, last sample");
    results.taviklyUsedKinds.print("tavikly, after use, last sample");
    results.copyqKinds.print("CopyQ server, last sample");

    const double closedRatio = median(results.taviklyClosed.rss) / median(results.copyq.rss);
    const double keptAfterUse = median(results.taviklyUsed.rss) - median(results.taviklyClosed.rss);
    // Tavikly draws with the software renderer on this X server: the bare window on the same renderer is the peer.
    const double openOverBare = median(results.taviklyOpen.rss) - median(results.bareSoftwareWindow.rss);
    const double openOverBareDefault = median(results.taviklyOpen.rss) - median(results.bareWindow.rss);
    const double cpu = median(results.taviklyUsed.cpu);
    const double copyqCpu = median(results.copyq.cpu);
    const double spawnedMost = *std::max_element(results.taviklyUsed.spawned.cbegin(), results.taviklyUsed.spawned.cend());
    std::printf("  closed RSS / CopyQ server RSS: median %.2f  p95 %.2f  (target: at most %.1f) %s; PSS %.2f\n", closedRatio,
                percentile(results.taviklyClosed.rss, 0.95) / percentile(results.copyq.rss, 0.95), targetClosedRssRatio,
                verdict(closedRatio <= targetClosedRssRatio), median(results.taviklyClosed.pss) / median(results.copyq.pss));
    std::printf("  after use (switcher x3, main window opened and closed, notch hovered, pinned and closed x3, a track played) - closed "
                "before use: RSS median %+.1f MiB  PSS %+.1f MiB  (target: at most +%.0f MiB) %s\n", keptAfterUse,
                median(results.taviklyUsed.pss) - median(results.taviklyClosed.pss), targetKeptAfterUseMiB,
                verdict(keptAfterUse <= targetKeptAfterUseMiB));
    std::printf("  open RSS - bare window RSS, both on the software renderer: median %+.1f MiB  (target: at most +%.0f MiB) %s; "
                "against the bare window on Qt's default renderer %+.1f MiB\n",
                openOverBare, targetOpenRssOverBareMiB, verdict(openOverBare <= targetOpenRssOverBareMiB), openOverBareDefault);
    std::printf("  tavikly idle CPU, children counted (after use, window closed): median %.3f %%  p95 %.3f %%  (own %.3f %%, children "
                "%.3f %%)  (target: at most %.1f %% of a core, children counted) %s; CopyQ server, counted the same way: median %.3f %%  "
                "p95 %.3f %%  (own %.3f %%, children %.3f %%); tavikly / CopyQ %s\n",
                cpu, percentile(results.taviklyUsed.cpu, 0.95), median(results.taviklyUsed.ownCpu), median(results.taviklyUsed.childrenCpu),
                targetIdleCpuPercent, verdict(cpu <= targetIdleCpuPercent), copyqCpu, percentile(results.copyq.cpu, 0.95),
                median(results.copyq.ownCpu), median(results.copyq.childrenCpu),
                copyqCpu > 0 ? qPrintable(QString::number(cpu / copyqCpu, 'f', 1)) : "(CopyQ used none)");
    BenchGoals::record(QStringLiteral("idle RSS, default modules, main window closed ≤ 1.5× CopyQ's server"), BenchGoals::ratio(closedRatio),
                       closedRatio <= targetClosedRssRatio);
    BenchGoals::record(QStringLiteral("RSS kept after use (switcher ×3, main window, notch ×3, a track), %1 s after ≤ +5 MiB")
                           .arg(settle.count()),
                       QString::asprintf("%+.1f MiB", keptAfterUse), keptAfterUse <= targetKeptAfterUseMiB);
    BenchGoals::record(QStringLiteral("RSS, main window open ≤ bare Qt Quick window (software renderer) + 25 MiB"), QString::asprintf("%+.1f MiB", openOverBare),
                       openOverBare <= targetOpenRssOverBareMiB);
    BenchGoals::record(QStringLiteral("idle CPU after use, children counted ≤ 0.2 % of a core"), QStringLiteral("%1 %").arg(cpu, 0, 'f', 3),
                       cpu <= targetIdleCpuPercent);
    const bool shortStretch = idle < targetSpawnedStretch;
    if (!shortStretch)
        BenchGoals::record(QStringLiteral("processes spawned at rest in 60 s = 0"), QString::number(spawnedMost), spawnedMost <= targetSpawned);
    std::printf("  tavikly spawned %s%g processes in %lld s at rest (median; p95 %g; most %g)  (target: %d in %lld s, every sample) %s%s; "
                "CopyQ server spawned %s%g processes in %lld s (median; p95 %g)\n",
                results.taviklyUsed.spawnedUnseen ? ">=" : "", median(results.taviklyUsed.spawned), qint64(idle.count()),
                percentile(results.taviklyUsed.spawned, 0.95), spawnedMost, targetSpawned, qint64(targetSpawnedStretch.count()),
                shortStretch ? "not measured" : verdict(spawnedMost <= targetSpawned),
                shortStretch ? " (a shorter stretch than the target's: run with --idle 60)" : "",
                results.copyq.spawnedUnseen ? ">=" : "", median(results.copyq.spawned), qint64(idle.count()),
                percentile(results.copyq.spawned, 0.95));
    if (!comparedLauncher.isEmpty()) {
        std::printf("  compared: %s\n", qPrintable(comparedLauncher));
        results.comparedClosed.print("compared tavikly, main window closed");
        results.comparedOpen.print("compared tavikly, main window open");
        results.comparedUsed.print("compared tavikly, after use, main window closed");
        results.comparedClosedKinds.print("compared tavikly, main window closed, last sample");
        results.comparedUsedKinds.print("compared tavikly, after use, last sample");
        std::printf("  compared closed RSS / CopyQ server RSS: median %.2f  p95 %.2f\n",
                    median(results.comparedClosed.rss) / median(results.copyq.rss),
                    percentile(results.comparedClosed.rss, 0.95) / percentile(results.copyq.rss, 0.95));
        std::printf("  compared after use - closed before use: RSS median %+.1f MiB\n",
                    median(results.comparedUsed.rss) - median(results.comparedClosed.rss));
        std::printf("  tavikly / compared: open RSS %.2f (%+.1f MiB), closed RSS %.2f (%+.1f MiB), after use RSS %.2f (%+.1f MiB), "
                    "idle CPU (children counted) %.3f %% against %.3f %%, spawned %g against %g (medians)\n",
                    median(results.taviklyOpen.rss) / median(results.comparedOpen.rss),
                    median(results.taviklyOpen.rss) - median(results.comparedOpen.rss),
                    median(results.taviklyClosed.rss) / median(results.comparedClosed.rss),
                    median(results.taviklyClosed.rss) - median(results.comparedClosed.rss),
                    median(results.taviklyUsed.rss) / median(results.comparedUsed.rss),
                    median(results.taviklyUsed.rss) - median(results.comparedUsed.rss), cpu, median(results.comparedUsed.cpu),
                    median(results.taviklyUsed.spawned), median(results.comparedUsed.spawned));
    }
    return 0;
}
