// SPDX-License-Identifier: GPL-3.0-or-later
// Measures a snap of a real window under the session's window manager against two peers moving
// the same window to the same target, taking turns in one run, with 0, 10 and 50 other windows
// open (tavik-test-client):
// - raw: the physical floor, a bare xcb ConfigureWindow of the window from this process, which
//   the window manager carries out as it would any client's request;
// - wmctrl: `wmctrl -i -r ID -e`, whose time is mostly its own process start.
// All of them are timed to the same event, the configure notification of the window's frame at
// the target, seen by the same watcher. The snap runs in two modes:
// - direct: WindowManagerService::perform in this process, through the verified read-back;
// - app: the built application started as a user would (past onboarding, window management
//   on), the default chord pressed through XTest (modifiers held first, timed from the key),
//   until the frame is at the target — the path users take, banners and the snap notice
//   included.
// The frame is watched through its configure notifications, never polled, so the watching does
// not load the X server the movers talk to, and each move starts after the last one has
// settled (20 ms).
// The window goes left, right, left, …: the three movers take turns, the one going first
// rotating, so that each really moves it every time and all reach both halves equally often.
// Window counts run in ascending, then descending order, twice over, so drift in the session
// weighs on all of them alike. Prints median and 95th percentile of each, the ratios to the peers
// beside the targets, and the cost with other windows against the cost with none (200 rounds per
// count by default, so that ratio holds to about ±0.1 from run to run). The direct mode also
// prints when perform's frame landed, seen as wmctrl's is: its read-back then still waits for
// the window manager to finish the move (about a millisecond under openbox), which the peers'
// timings never include.
// Usage: tavik-snap-bench [--mode direct|app|both] [--windows 0,10,50] [ROUNDS]
//        (inside scripts/test-session; ROUNDS per window count and mode, default 200)
#include "../BenchGoals.h"
#include "../BenchStatistics.h"
#include "FrameWatcher.h"

#include "AppSettings.h"
#include "ModuleID.h"
#include "PermissionChecking.h"
#include "TavikError.h"
#include "WindowInteractionTracker.h"
#include "WindowManagerService.h"
#include "X11Fixture.h"
#include "XTestKeyboard.h"

#include "accessibility/X11Accessibility.h"
#include "defaults/JsonFileDefaults.h"
#include "events/X11EventMonitors.h"
#include "scheduler/QtScheduler.h"
#include "screens/X11Screens.h"
#include "xcb/XcbDisplay.h"
#include "PrivateXdgFolders.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <X11/keysym.h>

#include <algorithm>
#include <iterator>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <vector>

namespace
{
constexpr qint64 deadlineMs = 5000;
constexpr int warmUpRounds = 3;
// The project's targets.
constexpr double targetRatio = 0.3; // tavikly's median against wmctrl's
constexpr double targetRawRatio = 3.0; // the chord in the running application against the raw move
constexpr double targetWindowCost = 1.3; // with 50 other windows against none
constexpr int windowCostCount = 50;

/*!
 * Lets the desktop finish what the last move set off (the window manager's and the clients'
 * own work, this process's events) before the next one is timed, as it has when a user moves
 * windows: each move then starts from a quiet desktop, whichever mover went before.
 */
void settle()
{
    // Waits in the event loop, handling what comes, without spinning.
    QEventLoop loop;
    QTimer::singleShot(20, &loop, &QEventLoop::quit);
    loop.exec();
}

class TrustedPermissions : public PermissionChecking
{
public:
    PermissionState state(PermissionKind) override { return PermissionState::granted; }
};

struct Samples {
    std::vector<double> ours;
    std::vector<double> theirs;
    std::vector<double> raw; //!< the bare ConfigureWindow
    //! Direct mode: from the start of perform until its frame landed, as wmctrl's is timed.
    std::vector<double> oursLanded;
};

class Bench
{
public:
    Bench(X11Fixture &x11, xcb_window_t window, const QRect &monitor, double primaryHeight)
        : m_x11(x11)
        , m_window(window)
        , m_id(QStringLiteral("0x%1").arg(window, 0, 16))
        , m_monitor(monitor)
        , m_primaryHeight(primaryHeight)
        , m_watcher(window)
        , m_raw(xcb_connect(nullptr, nullptr))
    {
    }
    ~Bench() { xcb_disconnect(m_raw); }
    Bench(const Bench &) = delete;
    Bench &operator=(const Bench &) = delete;

    //! Milliseconds from \a start until the window is at \a target; -1 when it does not get there.
    double waitUntilThere(const Target &target, const QElapsedTimer &start)
    {
        const double elapsed = m_watcher.waitUntil(target, start, deadlineMs);
        if (elapsed < 0) {
            const QRect now = m_watcher.frame().value_or(QRect());
            std::fprintf(stderr, "tavik-snap-bench: after %lld ms the window is at %d,%d %dx%d, not at %d,%d %dx%d\n", deadlineMs, now.x(),
                         now.y(), now.width(), now.height(), target.frame.x(), target.frame.y(), target.frame.width(),
                         target.frame.height());
        }
        return elapsed;
    }

    [[nodiscard]] bool isWatching() const { return m_watcher.isReady() && !xcb_connection_has_error(m_raw); }

    [[nodiscard]] Target targetOf(WindowAction action) const
    {
        return Target{rootTarget(action, m_monitor, *m_x11.frame(m_window), m_primaryHeight)};
    }

    //! wmctrl moving the window to \a action's frame, spawn to frame there.
    double wmctrl(WindowAction action)
    {
        const Target target = targetOf(action);
        const QSize client = target.frame.size().shrunkBy(*m_x11.frameExtents(m_window));
        QProcess process;
        QElapsedTimer timer;
        timer.start();
        process.start(QStringLiteral("wmctrl"), {QStringLiteral("-i"), QStringLiteral("-r"), m_id, QStringLiteral("-e"),
                                                 QStringLiteral("0,%1,%2,%3,%4")
                                                     .arg(target.frame.x())
                                                     .arg(target.frame.y())
                                                     .arg(client.width())
                                                     .arg(client.height())});
        if (!process.waitForStarted(int(deadlineMs))) {
            std::fprintf(stderr, "tavik-snap-bench: wmctrl did not start (is it installed? scripts/install-deps.sh)\n");
            return -1;
        }
        const double elapsed = waitUntilThere(target, timer);
        if (!process.waitForFinished(int(deadlineMs)) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
            return -1;
        return elapsed;
    }

    /*!
     * A bare ConfigureWindow of the window to \a action's frame from this process, sent to frame
     * there: what any client's request costs the window manager, with nothing of ours around it.
     */
    double raw(WindowAction action)
    {
        const Target target = targetOf(action);
        // As wmctrl asks: the frame's corner (the window's own gravity places it) and the client's size.
        const QSize client = target.frame.size().shrunkBy(*m_x11.frameExtents(m_window));
        const uint32_t values[] = {uint32_t(target.frame.x()), uint32_t(target.frame.y()), uint32_t(client.width()),
                                   uint32_t(client.height())};
        QElapsedTimer timer;
        timer.start();
        xcb_configure_window(m_raw, m_window,
                             XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, values);
        xcb_flush(m_raw);
        return waitUntilThere(target, timer);
    }

    /*!
     * Takes turns of \a ours (a snap to the action it is given, returning milliseconds or -1),
     * wmctrl and the raw move for warm-up and \a rounds rounds; false when a move failed.
     */
    bool run(int rounds, const std::function<double(WindowAction)> &ours, Samples &samples,
             const std::function<double()> &oursLanded = {})
    {
        const std::function<double(WindowAction)> movers[] = {ours, [this](WindowAction a) { return wmctrl(a); },
                                                               [this](WindowAction a) { return raw(a); }};
        std::vector<double> *const kept[] = {&samples.ours, &samples.theirs, &samples.raw};
        constexpr int count = int(std::size(movers));
        for (int round = 0; round < warmUpRounds + rounds; ++round) {
            double times[count];
            for (int turn = 0; turn < count; ++turn) {
                // The one going first rotates; every move goes to the half the last one left,
                // so each really moves the window (an odd number of movers: each goes both ways).
                const int mover = (round + turn) % count;
                const WindowAction action = m_moves++ % 2 == 0 ? WindowAction::leftHalf : WindowAction::rightHalf;
                times[mover] = movers[mover](action);
                settle();
                if (times[mover] < 0)
                    return false;
            }
            if (round >= warmUpRounds) {
                for (int mover = 0; mover < count; ++mover)
                    kept[mover]->push_back(times[mover]);
                if (oursLanded)
                    samples.oursLanded.push_back(oursLanded());
            }
        }
        return true;
    }

    //! Makes the benchmark window the active one again (new windows take the focus).
    bool activate()
    {
        m_x11.sendToRoot(m_window, "_NET_ACTIVE_WINDOW", {2, XCB_CURRENT_TIME, 0, 0, 0});
        return X11Fixture::waitFor([&] { return m_x11.activeWindow() == m_window; });
    }

private:
    X11Fixture &m_x11;
    xcb_window_t m_window;
    QString m_id;
    QRect m_monitor;
    double m_primaryHeight = 0;
    FrameWatcher m_watcher;
    xcb_connection_t *m_raw; //!< the raw mover's own connection
    quint64 m_moves = 0;
};

//! The snap in this process, through WindowManagerService::perform.
class DirectSnap
{
public:
    explicit DirectSnap(const Bench &bench, xcb_window_t window)
        : m_bench(bench)
        , m_stamps(window)
        , m_tracker(m_accessibility, m_screens, m_monitors, m_scheduler)
        , m_service(m_permissions, m_tracker, [] { return AppSettings::defaultWindowGap; }, m_accessibility, m_screens, m_scheduler)
    {
    }

    double operator()(WindowAction action)
    {
        // Each snap starts from the event loop, as in the application.
        QCoreApplication::processEvents();
        const Target target = m_bench.targetOf(action);
        m_landed = -1;
        QElapsedTimer timer;
        timer.start();
        const qint64 startNs = FrameStamps::now();
        try {
            if (m_service.perform(action).outcome != WindowSnapResult::Outcome::moved) {
                std::fprintf(stderr, "tavik-snap-bench: the window was already in place\n");
                return -1;
            }
        } catch (const TavikError &error) {
            std::fprintf(stderr, "tavik-snap-bench: %s\n", error.what());
            return -1;
        }
        const double elapsed = timer.nsecsElapsed() / 1e6;
        m_landed = m_stamps.firstAt(target, startNs, deadlineMs);
        return elapsed;
    }

    [[nodiscard]] bool isWatching() const { return m_stamps.isReady(); }
    //! When the last snap's frame landed, in milliseconds from its start; -1 if it was not seen.
    [[nodiscard]] double landed() const { return m_landed; }

private:
    const Bench &m_bench;
    FrameStamps m_stamps;
    double m_landed = -1;
    XcbDisplay m_display;
    X11Accessibility m_accessibility{m_display};
    X11Screens m_screens{m_display};
    X11EventMonitors m_monitors{m_display};
    QtScheduler m_scheduler;
    TrustedPermissions m_permissions;
    WindowInteractionTracker m_tracker;
    WindowManagerService m_service;
};

//! The snap in the running application: its default chord pressed through XTest.
class HotKeySnap
{
public:
    HotKeySnap(Bench &bench)
        : m_bench(bench)
    {
        m_control = m_keyboard.keycode(XK_Control_L);
        m_alt = m_keyboard.keycode(XK_Alt_L);
        m_left = m_keyboard.keycode(XK_Left);
        m_right = m_keyboard.keycode(XK_Right);
    }

    [[nodiscard]] bool isReady() const { return m_keyboard.isConnected() && m_control && m_alt && m_left && m_right; }

    double operator()(WindowAction action)
    {
        // The default chords: control-option-left and -right arrow.
        const xcb_keycode_t key = action == WindowAction::leftHalf ? m_left : m_right;
        const Target target = m_bench.targetOf(action);
        // The chord fires when its key goes down, with the modifiers already held, as a user
        // presses it: the time runs from the key alone, and the releases come once it is there.
        m_keyboard.press(m_control);
        m_keyboard.press(m_alt);
        m_keyboard.sync();
        QElapsedTimer timer;
        timer.start();
        m_keyboard.press(key);
        const double elapsed = m_bench.waitUntilThere(target, timer);
        m_keyboard.release(key);
        m_keyboard.release(m_alt);
        m_keyboard.release(m_control);
        m_keyboard.sync();
        if (elapsed < 0)
            std::fprintf(stderr, "tavik-snap-bench: the chord did not move the window\n");
        return elapsed;
    }

private:
    Bench &m_bench;
    XTestKeyboard m_keyboard;
    xcb_keycode_t m_control = 0;
    xcb_keycode_t m_alt = 0;
    xcb_keycode_t m_left = 0;
    xcb_keycode_t m_right = 0;
};

//! \a count small windows of as many test clients, in rows across \a area.
bool openOthers(X11Fixture &others, int count, const QRect &area)
{
    for (int i = 0; i < count; ++i) {
        X11Fixture::TestClientOptions options;
        options.title = QStringLiteral("Other window %1").arg(i + 1);
        options.size = QSize(100, 120);
        options.position = area.topLeft() + QPoint(10 + (i % 10) * 120, 40 + (i / 10) * 170);
        if (others.startTestClient(options) == XCB_WINDOW_NONE)
            return false;
    }
    return true;
}

void report(const char *title, const std::map<int, Samples> &byCount, bool rawTarget)
{
    std::printf("%s\n", title);
    for (const auto &[count, samples] : byCount) {
        const double ourMedian = median(samples.ours);
        const double rawMedian = median(samples.raw);
        std::printf("  %2d other windows: tavikly median %7.3f ms  p95 %7.3f ms | raw move median %7.3f ms  p95 %7.3f ms | "
                    "ratio median %.3f  p95 %.3f",
                    count, ourMedian, percentile(samples.ours, 0.95), rawMedian, percentile(samples.raw, 0.95), ourMedian / rawMedian,
                    percentile(samples.ours, 0.95) / percentile(samples.raw, 0.95));
        if (rawTarget) {
            const bool met = ourMedian <= targetRawRatio * rawMedian;
            std::printf("  (target: median at most %.1f) %s\n", targetRawRatio, met ? "met" : "MISSED");
            BenchGoals::record(QStringLiteral("snap by chord, %1 other windows ≤ %2× a raw move").arg(count).arg(targetRawRatio),
                               BenchGoals::ratio(ourMedian / rawMedian), met);
        } else
            std::printf("  (no target: this mode waits for its read-back)\n");
    }
    for (const auto &[count, samples] : byCount) {
        const double ourMedian = median(samples.ours);
        const double theirMedian = median(samples.theirs);
        std::printf("  %2d other windows: tavikly median %7.3f ms  p95 %7.3f ms | wmctrl median %7.3f ms  p95 %7.3f ms | "
                    "ratio median %.3f  p95 %.3f  (target: median at most %.1f) %s\n",
                    count, ourMedian, percentile(samples.ours, 0.95), theirMedian, percentile(samples.theirs, 0.95),
                    ourMedian / theirMedian, percentile(samples.ours, 0.95) / percentile(samples.theirs, 0.95), targetRatio,
                    ourMedian <= targetRatio * theirMedian ? "met" : "MISSED");
        BenchGoals::record(QStringLiteral("snap (%1), %2 other windows ≤ %3× wmctrl").arg(QLatin1String(rawTarget ? "chord" : "direct")).arg(count).arg(targetRatio),
                           BenchGoals::ratio(ourMedian / theirMedian), ourMedian <= targetRatio * theirMedian);
    }
    // Where perform also waits for its read-back, when its frame landed, seen as wmctrl's is.
    for (const auto &[count, samples] : byCount) {
        std::vector<double> landed;
        std::copy_if(samples.oursLanded.begin(), samples.oursLanded.end(), std::back_inserter(landed), [](double t) { return t >= 0; });
        if (landed.empty())
            continue;
        std::printf("  %2d other windows: tavikly until its frame landed (timed as wmctrl is; %zu of %zu seen) median %7.3f ms  "
                    "p95 %7.3f ms | ratio median %.3f  (for information: the target is on the verified read-back)\n",
                    count, landed.size(), samples.oursLanded.size(), median(landed), percentile(landed, 0.95),
                    median(landed) / median(samples.theirs));
    }
    const auto none = byCount.find(0);
    if (none == byCount.end())
        return;
    for (const auto &[count, samples] : byCount) {
        if (count == 0)
            continue;
        const double ratio = median(samples.ours) / median(none->second.ours);
        std::printf("  %2d other windows against none: tavikly median %.3f×  p95 %.3f×", count, ratio,
                    percentile(samples.ours, 0.95) / percentile(none->second.ours, 0.95));
        if (count == windowCostCount) {
            std::printf("  (target: median at most %.1f×) %s", targetWindowCost, ratio <= targetWindowCost ? "met" : "MISSED");
            BenchGoals::record(QStringLiteral("snap (%1), %2 other windows ≤ %3× none").arg(QLatin1String(rawTarget ? "chord" : "direct")).arg(count).arg(targetWindowCost),
                               BenchGoals::ratio(ratio), ratio <= targetWindowCost);
        }
        std::printf("\n");
    }
}

[[noreturn]] void usage()
{
    std::fprintf(stderr, "usage: tavik-snap-bench [--mode direct|app|both] [--windows 0,10,50] [ROUNDS]\n");
    std::exit(2);
}
} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    bool direct = true;
    bool inApp = true;
    std::set<int> counts{0, 10, 50};
    int rounds = 200;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--mode") == 0 && i + 1 < argc) {
            const QString mode = QString::fromLocal8Bit(argv[++i]);
            direct = mode == QLatin1String("direct") || mode == QLatin1String("both");
            inApp = mode == QLatin1String("app") || mode == QLatin1String("both");
            if (!direct && !inApp)
                usage();
        } else if (std::strcmp(argv[i], "--windows") == 0 && i + 1 < argc) {
            counts.clear();
            for (const QString &part : QString::fromLocal8Bit(argv[++i]).split(u',')) {
                bool ok = false;
                const int count = part.toInt(&ok);
                if (!ok || count < 0 || count > 200)
                    usage();
                counts.insert(count);
            }
        } else if (argv[i][0] != '-') {
            rounds = std::max(6, atoi(argv[i]));
        } else {
            usage();
        }
    }

    // Tavikly's own folders, with window management on. Made before the fixture, so they
    // outlive the application it stops.
    QTemporaryDir home;
    X11Fixture x11;
    if (!x11.isConnected() || (inApp && qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))) {
        std::fprintf(stderr, "tavik-snap-bench: no X display or session bus; run it inside scripts/test-session\n");
        return 1;
    }
    if (inApp) {
        if (!PrivateXdgFolders::use(home)) {
            std::fprintf(stderr, "tavik-snap-bench: cannot make the private folders\n");
            return 1;
        }
        JsonFileDefaults defaults(JsonFileDefaults::standardPath());
        AppSettings settings(defaults);
        settings.setEnabledModules({ModuleID(QStringLiteral("windowManagement"))});
        if (!defaults.synchronize()) {
            std::fprintf(stderr, "tavik-snap-bench: cannot write the settings\n");
            return 1;
        }
        if (x11.startClient(QStringLiteral(TAVIKLY_LAUNCHER), {QStringLiteral("--skip-onboarding")}) == XCB_WINDOW_NONE) {
            std::fprintf(stderr, "tavik-snap-bench: Tavikly did not come up (is another one running?)\n");
            return 1;
        }
    }

    // The benchmark window snaps on a monitor of its own, the second one where there is one:
    // Tavikly's main window opens on the primary one, and a window moving over it would make it
    // draw again on every move. The other windows open on the primary one, out of its way.
    QRect monitor;
    QRect primary;
    for (const X11Fixture::Monitor &candidate : x11.monitors()) {
        if (candidate.primary)
            primary = candidate.geometry;
        else if (monitor.isNull())
            monitor = candidate.geometry;
    }
    if (monitor.isNull())
        monitor = primary;
    X11Fixture::TestClientOptions options;
    options.title = QStringLiteral("Snap benchmark");
    options.size = QSize(600, 400);
    options.position = monitor.topLeft() + QPoint(300, 200);
    const xcb_window_t window = x11.startTestClient(options);
    Bench bench(x11, window, monitor, primary.height());
    if (window == XCB_WINDOW_NONE || !bench.isWatching() || !bench.activate()) {
        std::fprintf(stderr, "tavik-snap-bench: the benchmark window did not come up\n");
        return 1;
    }
    std::unique_ptr<DirectSnap> directSnap = direct ? std::make_unique<DirectSnap>(bench, window) : nullptr;
    if (directSnap && !directSnap->isWatching()) {
        std::fprintf(stderr, "tavik-snap-bench: cannot watch the benchmark window's frame\n");
        return 1;
    }
    std::unique_ptr<HotKeySnap> hotKeySnap = inApp ? std::make_unique<HotKeySnap>(bench) : nullptr;
    if (hotKeySnap && !hotKeySnap->isReady()) {
        std::fprintf(stderr, "tavik-snap-bench: no XTest keyboard with control, alt and the arrow keys\n");
        return 1;
    }

    // Ascending, descending, ascending, descending counts, each pass with a quarter of the
    // rounds (the largest count's two quarters in a row make one block): drift in the session
    // over the run weighs on every count alike, so the ratio of one count to another holds from
    // run to run.
    constexpr int passes = 4;
    std::vector<std::pair<int, int>> blocks; // count, rounds
    for (int pass = 0; pass < passes; ++pass) {
        std::vector<int> ordered(counts.begin(), counts.end());
        if (pass % 2 == 1)
            std::reverse(ordered.begin(), ordered.end());
        const int share = rounds / passes + (pass < rounds % passes ? 1 : 0);
        for (const int count : ordered) {
            if (!blocks.empty() && blocks.back().first == count)
                blocks.back().second += share;
            else
                blocks.push_back({count, share});
        }
    }

    std::map<int, Samples> directSamples;
    std::map<int, Samples> appSamples;
    for (const auto &[count, blockRounds] : blocks) {
        X11Fixture others;
        if (!openOthers(others, count, primary) || !bench.activate()) {
            std::fprintf(stderr, "tavik-snap-bench: the %d other windows did not come up\n", count);
            return 1;
        }
        if (directSnap && !bench.run(blockRounds, std::ref(*directSnap), directSamples[count], [&] { return directSnap->landed(); }))
            return 1;
        if (hotKeySnap && !bench.run(blockRounds, std::ref(*hotKeySnap), appSamples[count]))
            return 1;
    }

    std::printf("snap of a real window, %d rounds per window count and mode after %d of warm-up, taking turns with a raw move "
                "(xcb ConfigureWindow from this process, request to frame there) and wmctrl (wmctrl -i -r ID -e, spawn to frame there)\n",
                rounds, warmUpRounds);
    if (direct)
        report("direct: WindowManagerService::perform to the verified read-back", directSamples, false);
    if (inApp)
        report("app: the default chord through XTest to the frame at the target, in the running application", appSamples, true);
    return 0;
}
