// SPDX-License-Identifier: GPL-3.0-or-later
// What the notch surface costs at rest and what its feedback light costs while it runs. The
// surface rests compact with static content in a window of the panel's size (the screen's width
// by half its height, at its top) for an idle stretch: the process's own CPU time (getrusage) is
// read over it, beside an idle xterm's over the same seconds (/proc/PID/stat, as the idle
// benchmark reads its peers), and the frames the window renders and the timers the surface holds
// are counted. Then a repeating shimmer runs for a stretch: frames per second (frames the window
// swapped, and the light's own redraws); then it is replaced by an event that ends at once, and
// the time from its clearing to the last frame is read.
// A warm-up stretch, then several idle stretches; prints medians and 95th percentiles beside the
// targets: at most 0.2 % of one core at rest with 0 frames and 0 timers; 50 to 60 frames a second
// while the light runs; no frame later than 0.1 s after it is cleared.
// Usage: tavik-vesk-idle-bench [--samples N] [--idle SECONDS] [--shimmer SECONDS] [--renderer software|default]
//        (inside scripts/test-session)
#include "../BenchGoals.h"
#include "../BenchStatistics.h"
#include "../ProcessCpu.h"

#include "FakeScreens.h"
#include "FakeVeskPanel.h"
#include "Vesk.h"
#include "VeskFeedbackOverlay.h"
#include "VeskHaptics.h"
#include "scheduler/QtScheduler.h"

#include <QAbstractEventDispatcher>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QProcess>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QtQml/qqmlextensionplugin.h>

#include <sys/resource.h>

#include <cstdio>
#include <memory>

Q_IMPORT_QML_PLUGIN(VeskSurfacePlugin)

namespace
{
constexpr double targetIdleCpuPercent = 0.2;
constexpr double targetMinFps = 50;
constexpr double targetMaxFps = 60;
constexpr double targetStopSeconds = 0.1;

double ownCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto seconds = [](const timeval &t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

//! Runs the event loop for \a ms milliseconds; the bench's one timer wakes it once at the end.
void runFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

//! The timers registered for \a object and everything below it.
int timersUnder(QObject *object)
{
    int count = int(QAbstractEventDispatcher::instance()->registeredTimers(object).size());
    for (QObject *child : object->children())
        count += timersUnder(child);
    return count;
}

QQmlComponent *content(QQmlEngine &engine, const char *qml)
{
    auto *component = new QQmlComponent(&engine, &engine);
    component->setData(QByteArray("import QtQuick\n") + qml, QUrl());
    return component;
}
} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption samplesOption(QStringLiteral("samples"), QStringLiteral("Idle stretches."), QStringLiteral("N"), QStringLiteral("3"));
    const QCommandLineOption idleOption(QStringLiteral("idle"), QStringLiteral("Seconds of one idle stretch."), QStringLiteral("SECONDS"),
                                        QStringLiteral("10"));
    const QCommandLineOption shimmerOption(QStringLiteral("shimmer"), QStringLiteral("Seconds the light runs."), QStringLiteral("SECONDS"),
                                           QStringLiteral("3"));
    const QCommandLineOption rendererOption(QStringLiteral("renderer"),
                                            QStringLiteral("software (what the application picks without a GPU) or default."),
                                            QStringLiteral("NAME"), QStringLiteral("software"));
    parser.addOptions({samplesOption, idleOption, shimmerOption, rendererOption});
    parser.process(app);
    const int samples = std::max(1, parser.value(samplesOption).toInt());
    const int idleMs = int(parser.value(idleOption).toDouble() * 1000);
    const int shimmerMs = int(parser.value(shimmerOption).toDouble() * 1000);
    if (parser.value(rendererOption) == QLatin1String("software"))
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);

    QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen || QGuiApplication::platformName() != QLatin1String("xcb")) {
        std::fprintf(stderr, "tavik-vesk-idle-bench: needs an X session (run it inside scripts/test-session)\n");
        return 1;
    }
    const QRect geometry = screen->geometry();

    // The peer: an idle terminal, started before anything is measured.
    QProcess xterm;
    xterm.setProcessChannelMode(QProcess::ForwardedChannels);
    xterm.start(QStringLiteral("xterm"), {QStringLiteral("-geometry"), QStringLiteral("80x24+0+600")});
    if (!xterm.waitForStarted()) {
        std::fprintf(stderr, "tavik-vesk-idle-bench: cannot start xterm\n");
        return 1;
    }
    waitUntilQuiet(xterm.processId(), std::chrono::milliseconds(500));

    // The surface over one screen of the panel's size, its panel played by the window.
    QtScheduler scheduler;
    FakeScreens screens;
    screens.addScreen(1, Rect(0, 0, geometry.width(), geometry.height()), Rect(0, 0, geometry.width(), geometry.height() - 32));
    FakeVeskPanel panel(scheduler);
    panel.containerOverride = QSizeF(geometry.width(), geometry.height() / 2.0);
    VeskHaptics haptics;
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    auto vesk = std::make_unique<Vesk>(VeskPlatform{scheduler, screens, panel, haptics}, VeskHoverBehavior{}, VeskStyle::standard,
                                       content(engine, "Rectangle { implicitWidth: 300; implicitHeight: 150; color: \"#3a7bd5\" }"),
                                       content(engine, "Rectangle { implicitWidth: 24; implicitHeight: 20; color: \"#e0584f\" }"),
                                       content(engine, "Text { text: \"12:30\"; color: \"white\" }"));
    vesk->setPresentation(VeskPresentation::notch);

    QQuickWindow window;
    window.setFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    window.setColor(Qt::transparent);
    window.setGeometry(geometry.x(), geometry.y(), geometry.width(), geometry.height() / 2);
    QQmlComponent viewComponent(&engine);
    viewComponent.setData("import QtQuick\nimport VeskSurface\nVeskView { anchors.fill: parent }", QUrl());
    auto *view = qobject_cast<QQuickItem *>(viewComponent.create());
    if (!view) {
        std::fprintf(stderr, "tavik-vesk-idle-bench: %s\n", qPrintable(viewComponent.errorString()));
        xterm.kill();
        xterm.waitForFinished(2000);
        return 1;
    }
    view->setParentItem(window.contentItem());
    view->setProperty("vesk", QVariant::fromValue(vesk.get()));
    auto *overlay = view->findChild<VeskFeedbackOverlay *>();
    int frames = 0;
    QElapsedTimer sinceStart;
    sinceStart.start();
    qint64 lastFrameMs = 0;
    QObject::connect(&window, &QQuickWindow::frameSwapped, &window, [&] {
        ++frames;
        lastFrameMs = sinceStart.elapsed();
    });
    window.show();
    if (!QTest::qWaitForWindowExposed(&window)) {
        std::fprintf(stderr, "tavik-vesk-idle-bench: the window never showed\n");
        return 1;
    }
    vesk->compact(1);
    runFor(2000);

    std::printf("tavik-vesk-idle-bench: the surface at rest, compact, in a %dx%d window (%s renderer), against an idle xterm;\n"
                "the machine is shared, so figures vary with its load\n",
                window.width(), window.height(), qPrintable(parser.value(rendererOption)));

    // Idle: a warm-up stretch, then the samples.
    std::vector<double> ours;
    std::vector<double> peer;
    std::vector<double> idleFrames;
    std::vector<double> idleTimers;
    for (int i = 0; i <= samples; ++i) {
        const double ownBefore = ownCpuSeconds();
        const std::optional<double> peerBefore = cpuSecondsOf(xterm.processId());
        QElapsedTimer wall;
        wall.start();
        const int framesBefore = frames;
        runFor(idleMs);
        const double seconds = double(wall.nsecsElapsed()) / 1e9;
        const std::optional<double> peerAfter = cpuSecondsOf(xterm.processId());
        if (i == 0)
            continue;
        ours.push_back(100 * (ownCpuSeconds() - ownBefore) / seconds);
        peer.push_back(peerBefore && peerAfter ? 100 * (*peerAfter - *peerBefore) / seconds : 0);
        idleFrames.push_back(frames - framesBefore);
        idleTimers.push_back(timersUnder(&window) + timersUnder(vesk.get()));
    }
    // Each target's verdict, recorded for make bench's closing table.
    const auto verdict = [](const QString &goal, const QString &measured, bool met) {
        BenchGoals::record(QStringLiteral("notch surface: ") + goal, measured, met);
        return met ? "MET" : "MISSED";
    };
    std::printf("  idle CPU, %% of one core, over %.0f s stretches (%d samples):\n", idleMs / 1000.0, samples);
    std::printf("    surface  median %.3f  p95 %.3f   (target at most %.1f: %s)\n", median(ours), percentile(ours, 0.95), targetIdleCpuPercent,
                verdict(QStringLiteral("idle CPU ≤ %1 % of a core (median)").arg(targetIdleCpuPercent),
                        QStringLiteral("%1 %").arg(median(ours), 0, 'f', 3), median(ours) <= targetIdleCpuPercent));
    if (median(peer) > 0)
        std::printf("    xterm    median %.3f  p95 %.3f   ratio surface/xterm %.2f\n", median(peer), percentile(peer, 0.95),
                    median(ours) / median(peer));
    else
        std::printf("    xterm    median %.3f  p95 %.3f   (no CPU tick of its own: no ratio)\n", median(peer), percentile(peer, 0.95));
    const double mostFrames = percentile(idleFrames, 1);
    const double mostTimers = percentile(idleTimers, 1);
    std::printf("    frames rendered  median %.0f  max %.0f   (target 0: %s)\n", median(idleFrames), mostFrames,
                verdict(QStringLiteral("frames at rest = 0"), QString::number(mostFrames), mostFrames == 0));
    std::printf("    timers held      median %.0f  max %.0f   (target 0: %s)\n", median(idleTimers), mostTimers,
                verdict(QStringLiteral("timers at rest = 0"), QString::number(mostTimers), mostTimers == 0));

    // The light: a repeating shimmer, then replaced by an event that ends at once and is cleared.
    const int draws = overlay ? overlay->drawCount() : 0;
    const int framesBefore = frames;
    QElapsedTimer lit;
    lit.start();
    vesk->emitFeedback(VeskFeedback::shimmer, QColor(90, 170, 255), 1.0, true);
    runFor(shimmerMs);
    const double litSeconds = double(lit.nsecsElapsed()) / 1e9;
    const double fps = (frames - framesBefore) / litSeconds;
    const double redrawsPerSecond = overlay ? (overlay->drawCount() - draws) / litSeconds : 0;
    std::printf("  repeating shimmer for %.1f s:\n", litSeconds);
    std::printf("    frames per second  %.1f   (target %.0f to %.0f: %s)\n", fps, targetMinFps, targetMaxFps,
                verdict(QStringLiteral("shimmer %1 to %2 frames a second").arg(targetMinFps).arg(targetMaxFps),
                        QString::number(fps, 'f', 1), fps >= targetMinFps && fps <= targetMaxFps));
    std::printf("    light redraws per second  %.1f\n", redrawsPerSecond);

    qint64 clearedMs = -1;
    QObject::connect(vesk.get(), &Vesk::feedbackEventChanged, vesk.get(), [&] {
        if (!vesk->feedbackEvent())
            clearedMs = sinceStart.elapsed();
    });
    vesk->emitFeedback(VeskFeedback::shimmer, QColor(90, 170, 255), 0.001, false);
    runFor(1500);
    if (clearedMs < 0) {
        std::printf("    the event was never cleared\n");
        return 1;
    }
    const int framesAfter = frames;
    runFor(1000);
    const double lastFrameSeconds = std::max<qint64>(0, lastFrameMs - clearedMs) / 1000.0;
    const int lateFrames = frames - framesAfter;
    const int timersLeft = timersUnder(&window) + timersUnder(vesk.get());
    const char *stopped = verdict(QStringLiteral("last frame ≤ %1 s after the light is cleared").arg(targetStopSeconds),
                                  QStringLiteral("%1 s").arg(lastFrameSeconds, 0, 'f', 3), lastFrameSeconds <= targetStopSeconds);
    const char *still = verdict(QStringLiteral("frames in the second after = 0"), QString::number(lateFrames), lateFrames == 0);
    std::printf("    last frame %.3f s after the event was cleared   (target at most %.1f: %s); frames in the second after: %d (target 0: %s)\n",
                lastFrameSeconds, targetStopSeconds, stopped, lateFrames, still);
    std::printf("    timers held once cleared  %d   (target 0: %s)\n", timersLeft,
                verdict(QStringLiteral("timers once cleared = 0"), QString::number(timersLeft), timersLeft == 0));
    xterm.terminate();
    xterm.waitForFinished(2000);
    return 0;
}
