// SPDX-License-Identifier: GPL-3.0-or-later
// How smoothly the surface moves: the intervals between the frames its panel shows
// (QQuickWindow::frameSwapped) while it expands from hidden and while it hides, against a bare
// Qt Quick window of the same size (tavik-bare-quick --animate, another process) playing one
// 0.55 s animation, in the same run.
//
// Ours: a real Vesk on Qt's clock over the Qt Quick panel and the X11 windowing, on the primary
// monitor, the panel its full width by half its height; a round expands it from hidden (a new
// panel, its fade-in and the chrome's spring) and then hides it (the chrome's spring, the
// fade-out, the close). Each side times its own frames with the same signal, on the thread that
// renders, from the start of its motion (the command; the animation's start) to its end (the
// command's completion; the first frame after the animation stopped). A warm-up round of each,
// then the runs with the order of ours and the peer alternating; every interval of every run is
// pooled per kind. Prints median, p95 and maximum of each, the p95 ratio beside its target, and
// whether any frame took longer than the limit.
// Targets: p95 at most 1.25 × the peer's; no interval over 2/60 s.
// Usage: tavik-vesk-bench [transitions] [--runs N]  (default 30; inside scripts/test-session)
#include "VeskBenchModes.h"

#include "../BenchGoals.h"
#include "../BenchStatistics.h"

#include "Vesk.h"
#include "VeskHaptics.h"
#include "panel/VeskQuickPanel.h"
#include "panel/X11PanelWindowing.h"
#include "scheduler/QtScheduler.h"
#include "screens/X11Screens.h"
#include "xcb/XcbDisplay.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QMutex>
#include <QProcess>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <vector>

namespace
{
constexpr double targetRatio = 1.25;
constexpr double frameLimitMs = 2000.0 / 60;
constexpr int runTimeoutMs = 10000;

//! Frame times of whichever window is being timed, taken on the thread that renders it.
struct FrameClock {
    QElapsedTimer clock;
    QMutex lock;
    std::vector<double> frames;
    bool recording = false;

    void start()
    {
        QMutexLocker locked(&lock);
        frames.clear();
        recording = true;
    }
    void record()
    {
        QMutexLocker locked(&lock);
        if (recording)
            frames.push_back(double(clock.nsecsElapsed()) / 1e6);
    }
    std::vector<double> stop()
    {
        QMutexLocker locked(&lock);
        recording = false;
        std::vector<double> intervals;
        for (size_t i = 1; i < frames.size(); ++i)
            intervals.push_back(frames[i] - frames[i - 1]);
        return intervals;
    }
};

//! tavik-bare-quick --animate: one run per request, its intervals read from its output.
class Peer
{
public:
    bool start(const QSize &size)
    {
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QStringLiteral(TAVIK_BARE_QUICK),
                        {QStringLiteral("--animate"), QStringLiteral("%1x%2").arg(size.width()).arg(size.height())});
        return m_process.waitForStarted() && readLine().startsWith("ready");
    }
    ~Peer()
    {
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(3000))
            m_process.kill();
    }
    std::optional<std::vector<double>> run()
    {
        m_process.write("run\n");
        const QByteArray line = readLine();
        if (!line.startsWith("intervals"))
            return std::nullopt;
        std::vector<double> intervals;
        for (const QByteArray &value : line.trimmed().split(' ').mid(1))
            intervals.push_back(value.toDouble());
        return intervals;
    }

private:
    QByteArray readLine()
    {
        QDeadlineTimer deadline(runTimeoutMs);
        while (!m_process.canReadLine() && !deadline.hasExpired() && m_process.state() == QProcess::Running)
            m_process.waitForReadyRead(int(deadline.remainingTime()));
        return m_process.readLine();
    }

    QProcess m_process;
};

void print(const char *name, const std::vector<double> &intervals)
{
    std::printf("  %-28s frames %5zu  median %6.2f ms  p95 %6.2f ms  max %6.2f ms\n", name, intervals.size(), median(intervals),
                percentile(intervals, 0.95), intervals.empty() ? 0.0 : *std::max_element(intervals.begin(), intervals.end()));
}

void judge(const char *name, const std::vector<double> &ours, const std::vector<double> &peer)
{
    const double ratio = percentile(ours, 0.95) / percentile(peer, 0.95);
    const double longest = ours.empty() ? 0.0 : *std::max_element(ours.begin(), ours.end());
    std::printf("  %-8s p95 ratio %.2f (target <= %.2f: %s); longest frame %.2f ms (limit %.2f ms: %s)\n", name, ratio,
                targetRatio, ratio <= targetRatio ? "MET" : "MISSED", longest, frameLimitMs,
                longest <= frameLimitMs ? "MET" : "MISSED");
    const QString what = QStringLiteral("surface test box, %1").arg(QLatin1String(name));
    BenchGoals::record(what + QStringLiteral(": p95 frame interval ≤ %1× bare window").arg(targetRatio), BenchGoals::ratio(ratio),
                       ratio <= targetRatio);
    BenchGoals::record(what + QStringLiteral(": longest frame ≤ 2/60 s"), QStringLiteral("%1 ms").arg(longest, 0, 'f', 2),
                       longest <= frameLimitMs);
}
} // namespace

int runTransitionsBench(const QStringList &arguments)
{
    int runs = 30;
    if (const qsizetype at = arguments.indexOf(QStringLiteral("--runs")); at >= 0 && at + 1 < arguments.size())
        runs = std::max(1, arguments.at(at + 1).toInt());

    const XcbDisplay display;
    X11Screens screens(display);
    X11PanelWindowing windowing(display);
    if (!windowing.isAvailable()) {
        std::fprintf(stderr, "tavik-vesk-bench: needs an X display with XFixes (run it inside scripts/test-session)\n");
        return 1;
    }
    QtScheduler scheduler;
    VeskHaptics haptics;
    QQmlEngine engine;
    VeskQuickPanel panel(engine, screens, windowing, scheduler);
    QQmlComponent expanded(&engine);
    expanded.setData("import QtQuick\nRectangle { implicitWidth: 300; implicitHeight: 120; color: \"#3a7bd5\"; radius: 12 }", QUrl());
    QQmlComponent side(&engine);
    side.setData("import QtQuick\nRectangle { implicitWidth: 24; implicitHeight: 20; color: \"#e0584f\" }", QUrl());
    Vesk vesk(VeskPlatform{scheduler, screens, panel, haptics}, VeskHoverBehavior{}, VeskStyle::standard, &expanded, &side, &side);

    const quint32 primary = screens.mainDisplayID();
    QSize size;
    for (const ScreenInfo &screen : screens.screens()) {
        if (screen.number == primary || size.isEmpty())
            size = QSize(int(screen.frame.width()), int(screen.frame.height() / 2));
    }

    FrameClock frames;
    frames.clock.start();
    QObject::connect(&panel, &VeskQuickPanel::windowMade, &panel, [&frames](QQuickWindow *window) {
        QObject::connect(window, &QQuickWindow::frameSwapped, window, [&frames] { frames.record(); }, Qt::DirectConnection);
    });
    const auto ours = [&](bool expand) -> std::optional<std::vector<double>> {
        bool done = false;
        frames.start();
        if (expand)
            vesk.expand(primary, [&done] { done = true; });
        else
            vesk.hide([&done] { done = true; });
        QDeadlineTimer deadline(runTimeoutMs);
        while (!done && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        std::vector<double> intervals = frames.stop();
        if (!done)
            return std::nullopt;
        return intervals;
    };

    Peer peer;
    if (!peer.start(size)) {
        std::fprintf(stderr, "tavik-vesk-bench: the bare Qt Quick window did not start\n");
        return 1;
    }
    std::vector<double> expandIntervals, hideIntervals, peerIntervals;
    const auto append = [](std::vector<double> &pool, const std::optional<std::vector<double>> &run) {
        if (!run)
            return false;
        pool.insert(pool.end(), run->begin(), run->end());
        return true;
    };
    // Round 0 is the warm-up of both sides.
    for (int round = 0; round <= runs; ++round) {
        std::vector<double> expandRun, hideRun, peerRun;
        for (const bool expand : {true, false}) {
            const bool peerFirst = round % 2 == 1;
            std::vector<double> &mine = expand ? expandRun : hideRun;
            const bool ran = peerFirst ? append(peerRun, peer.run()) && append(mine, ours(expand))
                                       : append(mine, ours(expand)) && append(peerRun, peer.run());
            if (!ran) {
                std::fprintf(stderr, "tavik-vesk-bench: a run did not end\n");
                return 1;
            }
        }
        if (round == 0)
            continue;
        expandIntervals.insert(expandIntervals.end(), expandRun.begin(), expandRun.end());
        hideIntervals.insert(hideIntervals.end(), hideRun.begin(), hideRun.end());
        peerIntervals.insert(peerIntervals.end(), peerRun.begin(), peerRun.end());
    }

    std::printf("Surface transitions: frame intervals, %d runs each, panel %dx%d (%s)\n", runs, size.width(), size.height(),
                windowing.isCompositorRunning() ? "compositor" : "no compositor");
    print("expand from hidden", expandIntervals);
    print("hide", hideIntervals);
    print("bare Qt Quick, 0.55 s", peerIntervals);
    judge("expand", expandIntervals, peerIntervals);
    judge("hide", hideIntervals, peerIntervals);
    return 0;
}
