// SPDX-License-Identifier: GPL-3.0-or-later
// Measures a link end to end: `tavikly tavikly://action/leftHalf` (or rightHalf) spawned as a
// second process until an xterm's frame is verified at the link's target, against spawning
// `wmctrl -i -r ID -e` that moves the same window to the same targets until its frame is there.
// Tavikly runs as a user would start it (the launcher, past onboarding, links allowed without
// asking, private XDG folders). The window goes left, right, left, … and the mover alternates
// so that each really moves the window every time and both reach both targets equally often.
// Prints median and 95th percentile of both and their ratio.
// Usage: tavik-link-bench [ROUNDS]  (inside scripts/test-session)
#include "../BenchGoals.h"
#include "../BenchStatistics.h"
#include "../SnapTarget.h"
#include "AppSettings.h"
#include "ModuleID.h"
#include "WindowAction.h"
#include "WindowManagerService.h"
#include "X11Fixture.h"

#include "defaults/JsonFileDefaults.h"
#include "PrivateXdgFolders.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace
{
constexpr qint64 deadlineMs = 5000;

//! Starts \a program and polls until the window is at \a target; milliseconds, or -1.
double timeUntilThere(X11Fixture &x11, xcb_window_t window, const Target &target, const QString &program, const QStringList &arguments)
{
    QProcess process;
    QElapsedTimer timer;
    timer.start();
    process.start(program, arguments);
    // Both programs are timed from here; without an event loop, only this sees the child through its start.
    if (!process.waitForStarted(int(deadlineMs)))
        return -1;
    while (!target.reached(x11.frame(window))) {
        if (timer.elapsed() > deadlineMs) {
            const QRect now = x11.frame(window).value_or(QRect());
            std::fprintf(stderr, "tavik-link-bench: after %lld ms the window is at %d,%d %dx%d, not at %d,%d %dx%d\n", deadlineMs, now.x(),
                         now.y(), now.width(), now.height(), target.frame.x(), target.frame.y(), target.frame.width(),
                         target.frame.height());
            return -1;
        }
    }
    const double elapsed = timer.nsecsElapsed() / 1e6;
    if (!process.waitForFinished(deadlineMs) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return -1;
    return elapsed;
}
} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(6, atoi(argv[1])) : 40;

    // Tavikly's own folders, with links allowed and window management on. Made before the
    // fixture, so they outlive the application it stops.
    QTemporaryDir home;
    X11Fixture x11;
    if (!x11.isConnected() || qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")) {
        std::fprintf(stderr, "tavik-link-bench: no X display or session bus; run it inside scripts/test-session\n");
        return 1;
    }
    if (!PrivateXdgFolders::use(home)) {
        std::fprintf(stderr, "tavik-link-bench: cannot make the private folders\n");
        return 1;
    }
    {
        JsonFileDefaults defaults(JsonFileDefaults::standardPath());
        AppSettings settings(defaults);
        settings.setEnabledModules({ModuleID(QStringLiteral("windowManagement"))});
        settings.setAllowExternalURLCommands(true);
        if (!defaults.synchronize()) {
            std::fprintf(stderr, "tavik-link-bench: cannot write the settings\n");
            return 1;
        }
    }

    const QString launcher = QStringLiteral(TAVIKLY_LAUNCHER);
    if (x11.startClient(launcher, {QStringLiteral("--skip-onboarding")}) == XCB_WINDOW_NONE) {
        std::fprintf(stderr, "tavik-link-bench: Tavikly did not come up (is another one running?)\n");
        return 1;
    }
    const xcb_window_t window = x11.startXterm({QStringLiteral("-title"), QStringLiteral("Link benchmark")});
    if (window == XCB_WINDOW_NONE || !X11Fixture::waitFor([&] { return x11.activeWindow() == window; })) {
        std::fprintf(stderr, "tavik-link-bench: the benchmark window did not come up\n");
        return 1;
    }

    QRect monitor;
    double primaryHeight = 0;
    for (const X11Fixture::Monitor &candidate : x11.monitors()) {
        if (candidate.primary)
            primaryHeight = candidate.geometry.height();
        if (candidate.geometry.contains(x11.frame(window)->center()))
            monitor = candidate.geometry;
    }
    const auto hints = x11.normalHints(window);
    const QSize increment = hints && hints->increment ? *hints->increment : QSize(1, 1);
    const auto targetOf = [&](WindowAction action) {
        return Target{rootTarget(action, monitor, *x11.frame(window), primaryHeight), std::max(4, increment.width()),
                      std::max(4, increment.height())};
    };

    const QString id = QStringLiteral("0x%1").arg(window, 0, 16);
    std::vector<double> ours;
    std::vector<double> theirs;
    // Every move really moves: even rounds link to the left half, then wmctrl moves to the
    // right one; odd rounds wmctrl moves back to the left, then the link goes to the right.
    constexpr int warmUpRounds = 3;
    for (int round = 0; round < warmUpRounds + rounds; ++round) {
        const bool even = round % 2 == 0;
        const WindowAction linked = even ? WindowAction::leftHalf : WindowAction::rightHalf;
        const WindowAction moved = even ? WindowAction::rightHalf : WindowAction::leftHalf;
        double ourTime = -1;
        double theirTime = -1;
        const auto link = [&] {
            const Target target = targetOf(linked);
            ourTime = timeUntilThere(x11, window, target, launcher, {QStringLiteral("tavikly://action/") + rawValue(linked)});
            if (ourTime < 0)
                std::fprintf(stderr, "tavik-link-bench: the link did not move the window, or its process failed\n");
            return ourTime >= 0;
        };
        const auto move = [&] {
            const Target target = targetOf(moved);
            const QSize client = target.frame.size().shrunkBy(*x11.frameExtents(window));
            theirTime = timeUntilThere(
                x11, window, target, QStringLiteral("wmctrl"),
                {QStringLiteral("-i"), QStringLiteral("-r"), id, QStringLiteral("-e"),
                 QStringLiteral("0,%1,%2,%3,%4").arg(target.frame.x()).arg(target.frame.y()).arg(client.width()).arg(client.height())});
            if (theirTime < 0)
                std::fprintf(stderr, "tavik-link-bench: wmctrl's move did not land (is it installed? scripts/install-deps.sh)\n");
            return theirTime >= 0;
        };
        if (!(even ? link() && move() : move() && link()))
            return 1;
        if (round >= warmUpRounds) {
            ours.push_back(ourTime);
            theirs.push_back(theirTime);
        }
    }

    const double ourMedian = median(ours);
    const double theirMedian = median(theirs);
    std::printf("a link end to end, %d rounds each, alternating left and right halves of an xterm\n", rounds);
    std::printf("  tavikly LINK (spawn to frame verified):      median %7.3f ms  p95 %7.3f ms\n", ourMedian, percentile(ours, 0.95));
    std::printf("  wmctrl -i -r ID -e (spawn to frame verified): median %7.3f ms  p95 %7.3f ms\n", theirMedian, percentile(theirs, 0.95));
    std::printf("  ratio tavikly / wmctrl: median %.3f  p95 %.3f  (target: median at most 2) %s\n", ourMedian / theirMedian,
                percentile(ours, 0.95) / percentile(theirs, 0.95), ourMedian <= 2 * theirMedian ? "met" : "MISSED");
    BenchGoals::record(QStringLiteral("link, spawn to frame verified ≤ 2× wmctrl"), BenchGoals::ratio(ourMedian / theirMedian),
                       ourMedian <= 2 * theirMedian);
    return 0;
}
