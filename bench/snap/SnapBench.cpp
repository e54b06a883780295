// SPDX-License-Identifier: GPL-3.0-or-later
// Measures a snap (perform through the verified read-back) of a real window under the session's
// window manager against moving the same window with `wmctrl -i -r ID -e` until its frame is
// there, alternating the two in one run. Prints median and 95th percentile of both and their
// ratio. Usage: tavik-snap-bench [ROUNDS]  (inside scripts/test-session)
#include "../BenchStatistics.h"
#include "PermissionChecking.h"
#include "TavikError.h"
#include "WindowInteractionTracker.h"
#include "WindowManagerService.h"

#include "X11Fixture.h"

#include "accessibility/X11Accessibility.h"
#include "events/X11EventMonitors.h"
#include "scheduler/QtScheduler.h"
#include "screens/X11Screens.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QProcess>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace
{
constexpr double gap = 8;

class TrustedPermissions : public PermissionChecking
{
public:
    PermissionState state(PermissionKind) override { return PermissionState::granted; }
};

//! The outer frame \a action gives on the primary monitor, in root coordinates.
QRect rootTarget(WindowAction action, const QRect &current)
{
    const Rect visible(0, 0, 1920, 1080);
    const Rect global(current.x(), 1080 - current.y() - current.height(), current.width(), current.height());
    const Rect t = targetFrame(action, visible, global, gap);
    return QRect(int(std::lround(t.minX())), int(std::lround(1080 - t.maxY())), int(std::lround(t.width())), int(std::lround(t.height())));
}
} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(5, atoi(argv[1])) : 60;

    X11Fixture x11;
    if (!x11.isConnected()) {
        std::fprintf(stderr, "tavik-snap-bench: no X display; run it inside scripts/test-session\n");
        return 1;
    }
    X11Fixture::TestClientOptions options;
    options.title = QStringLiteral("Snap benchmark");
    options.size = QSize(600, 400);
    options.position = QPoint(300, 200);
    const xcb_window_t window = x11.startTestClient(options);
    if (window == XCB_WINDOW_NONE || !X11Fixture::waitFor([&] { return x11.activeWindow() == window; })) {
        std::fprintf(stderr, "tavik-snap-bench: the benchmark window did not come up\n");
        return 1;
    }

    X11Accessibility accessibility;
    X11Screens screens;
    X11EventMonitors monitors;
    QtScheduler scheduler;
    TrustedPermissions permissions;
    WindowInteractionTracker tracker(accessibility, screens, monitors, scheduler);
    WindowManagerService service(permissions, tracker, [] { return gap; }, accessibility, screens, scheduler);

    const QString id = QStringLiteral("0x%1").arg(window, 0, 16);
    std::vector<double> ours;
    std::vector<double> theirs;
    std::vector<double> theirProcess;
    for (int round = -3; round < rounds; ++round) {
        // Ours snaps to the left half, wmctrl moves it back to the right one, so both really move.
        // Ours returns once the frame has been read back and matched.
        const WindowAction action = WindowAction::leftHalf;
        // Each snap starts from the event loop, as in the application: nothing read for the last
        // one is still kept.
        QCoreApplication::processEvents();
        QElapsedTimer timer;
        timer.start();
        try {
            if (service.perform(action).outcome != WindowSnapResult::Outcome::moved) {
                std::fprintf(stderr, "tavik-snap-bench: the window was already in place\n");
                return 1;
            }
        } catch (const TavikError &error) {
            std::fprintf(stderr, "tavik-snap-bench: %s\n", error.what());
            return 1;
        }
        const double ourTime = timer.nsecsElapsed() / 1e6;

        // wmctrl: the same kind of move, timed until the frame is there.
        const QRect current = *x11.frame(window);
        const QRect target = rootTarget(WindowAction::rightHalf, current);
        const QMargins extents = *x11.frameExtents(window);
        const QSize client = target.size().shrunkBy(extents);
        timer.restart();
        const int status = QProcess::execute(QStringLiteral("wmctrl"), {QStringLiteral("-i"), QStringLiteral("-r"), id, QStringLiteral("-e"),
                                                                        QStringLiteral("0,%1,%2,%3,%4")
                                                                            .arg(target.x())
                                                                            .arg(target.y())
                                                                            .arg(client.width())
                                                                            .arg(client.height())});
        if (status != 0) {
            std::fprintf(stderr, "tavik-snap-bench: wmctrl failed (is it installed? scripts/install-deps.sh)\n");
            return 1;
        }
        const double processTime = timer.nsecsElapsed() / 1e6;
        QElapsedTimer deadline;
        deadline.start();
        while (x11.frame(window) != target) {
            if (deadline.elapsed() > 2000) {
                std::fprintf(stderr, "tavik-snap-bench: wmctrl's move did not land\n");
                return 1;
            }
        }
        const double theirTime = timer.nsecsElapsed() / 1e6;
        if (round >= 0) {
            ours.push_back(ourTime);
            theirs.push_back(theirTime);
            theirProcess.push_back(processTime);
        }
    }

    const double ourMedian = median(ours);
    const double theirMedian = median(theirs);
    std::printf("snap of a real window, %d rounds each, alternating left half (tavikly) and right half (wmctrl)\n", rounds);
    std::printf("  tavikly snap (perform to verified read-back): median %7.3f ms  p95 %7.3f ms\n", ourMedian, percentile(ours, 0.95));
    std::printf("  wmctrl -i -r ID -e (spawn to frame applied):  median %7.3f ms  p95 %7.3f ms\n", theirMedian,
                percentile(theirs, 0.95));
    std::printf("  of which wmctrl's process (spawn to exit):    median %7.3f ms  p95 %7.3f ms\n", median(theirProcess),
                percentile(theirProcess, 0.95));
    std::printf("  ratio tavikly / wmctrl: median %.3f  p95 %.3f  (target: median at most 0.333) %s\n", ourMedian / theirMedian,
                percentile(ours, 0.95) / percentile(theirs, 0.95), ourMedian <= theirMedian / 3 ? "met" : "MISSED");
    return 0;
}
