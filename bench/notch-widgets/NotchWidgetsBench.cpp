// SPDX-License-Identifier: GPL-3.0-or-later
// What the notch's moving widgets cost the main thread: a shown window with the playback bars
// playing and a marquee scrolling a line too long for it (our PlaybackBars and MarqueeText, both
// moved on the render thread, the marquee after the hold delay), against the same window, the
// same bars and the same line moved the naive way (a QML Timer setting x every 16 ms), both at
// 36 points a second. Each sample makes its window, shows it, lets it settle (past the hold
// delay, so the marquee is moving), then reads the main thread's own CPU clock
// (CLOCK_THREAD_CPUTIME_ID) over a stretch of the event loop and divides by the stretch's wall
// time: milliseconds of main-thread CPU per second. The render thread's work (where the threaded
// render loop draws every frame) is not the main thread's and is left out; under Xvfb, whose
// OpenGL has no vsync, that thread draws as fast as it can while anything moves, on both sides.
// Under the basic render loop everything is on the main thread and both sides pay it.
// A warm-up round of both, then the samples with the order of the two alternating; prints the
// median and 95th percentile of both, their ratio and the target beside it.
// Target: ours at most a quarter of the naive marquee's (median).
// Usage: tavik-notch-widgets-bench [--samples N] [--seconds S]  (inside scripts/test-session)
#include "../BenchStatistics.h"

#include "TaviklyQmlPlugins.h"

#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QTimer>

#include <time.h>

#include <cstdio>
#include <memory>

namespace
{
constexpr double targetRatio = 0.25;
constexpr int settleMilliseconds = 600; // past the 0.2 s hold delay and the first frames

const char *const line = "A rather long track title - and its artist, both in one line, scrolling by";

//! Whether the windows hold the playing bars beside the marquee.
bool withBars = true;

// Both windows: the notch's black surface with the bars and a 140-wide line of white text.
QString windowWith(const QString &marquee)
{
    return QStringLiteral("import QtQuick\n" TAVIK_QML_IMPORTS) + QStringLiteral(R"(
Window {
    width: 220; height: 60; visible: true; color: "black"
    %2
    %1
}
)").arg(marquee, withBars ? QStringLiteral("PlaybackBars { x: 12; y: 12; width: 15; height: 20; isPlaying: true }") : QString());
}

QString ours()
{
    return windowWith(QStringLiteral(R"(
    MarqueeText { x: 40; y: 14; width: 140; text: "%1"; font: Qt.font({ family: "Inter", pixelSize: 11 }); foregroundStyle: "white"
        spacing: 32; speed: 36; lineHeight: 16; measurementFontSize: 11; measurementWeight: Font.DemiBold; holdDelay: 0.2 }
)").arg(QLatin1String(line)));
}

QString naive()
{
    return windowWith(QStringLiteral(R"(
    Item { x: 40; y: 14; width: 140; height: 16; clip: true
        Item { id: strip
            readonly property real cycle: first.implicitWidth + 32
            Text { id: first; text: "%1"; color: "white"; font.family: "Inter"; font.pixelSize: 11; font.weight: Font.DemiBold }
            Text { x: strip.cycle; text: first.text; color: "white"; font: first.font }
        }
        Timer { interval: 16; repeat: true; running: true
            onTriggered: strip.x = strip.x - 36 * 0.016 <= -strip.cycle ? 0 : strip.x - 36 * 0.016 }
    }
)").arg(QLatin1String(line)));
}

double threadCpuMilliseconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1000 + double(now.tv_nsec) / 1e6;
}

//! Main-thread CPU milliseconds per second while \a document's window runs for \a seconds.
double sample(QQmlEngine &engine, const QString &document, double seconds)
{
    QQmlComponent component(&engine);
    component.setData(document.toUtf8(), QUrl(QStringLiteral("qrc:/bench/NotchWidgets.qml")));
    std::unique_ptr<QObject> object(component.create());
    auto *window = qobject_cast<QQuickWindow *>(object.get());
    if (!window) {
        std::fprintf(stderr, "cannot make the window: %s\n", qPrintable(component.errorString()));
        std::exit(1);
    }
    if (!QTest::qWaitForWindowExposed(window)) {
        std::fprintf(stderr, "the window was not shown\n");
        std::exit(1);
    }
    QTest::qWait(settleMilliseconds);

    QEventLoop loop;
    QTimer::singleShot(int(seconds * 1000), &loop, &QEventLoop::quit);
    QElapsedTimer wall;
    const double before = threadCpuMilliseconds();
    wall.start();
    loop.exec();
    const double spent = threadCpuMilliseconds() - before;
    const double elapsed = double(wall.nsecsElapsed()) / 1e9;
    object.reset();
    QCoreApplication::processEvents();
    return spent / elapsed;
}
} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption samplesOption(QStringLiteral("samples"), QStringLiteral("Samples of each (default 10)."),
                                           QStringLiteral("N"), QStringLiteral("10"));
    const QCommandLineOption secondsOption(QStringLiteral("seconds"), QStringLiteral("Seconds measured per sample (default 2)."),
                                           QStringLiteral("S"), QStringLiteral("2"));
    parser.addOption(samplesOption);
    parser.addOption(secondsOption);
    parser.process(app);
    const int samples = std::max(1, parser.value(samplesOption).toInt());
    const double seconds = std::max(0.2, parser.value(secondsOption).toDouble());

    QQmlEngine engine;
    // Qt 6.4 does not look in the resource root of the modules by itself.
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    const PairedSamples figures = measureAlternating(
        samples, [&] { return sample(engine, ours(), seconds); }, [&] { return sample(engine, naive(), seconds); });
    // The same without the bars: what the marquee costs alone.
    withBars = false;
    const PairedSamples marqueeAlone = measureAlternating(
        samples, [&] { return sample(engine, ours(), seconds); }, [&] { return sample(engine, naive(), seconds); });

    const QByteArray platform = QGuiApplication::platformName().toUtf8();
    const QByteArray renderLoop = qEnvironmentVariableIsSet("QSG_RENDER_LOOP") ? qgetenv("QSG_RENDER_LOOP") : QByteArray("default");
    std::printf("Notch widgets: main-thread CPU per second, bars playing and a marquee scrolling (%d samples of %.1f s, platform %s, %s render loop)\n",
                samples, seconds, platform.constData(), renderLoop.constData());
    std::printf("  ours (render thread)  median %7.2f ms/s  p95 %7.2f ms/s\n", median(figures.ours), percentile(figures.ours, 0.95));
    std::printf("  naive (16 ms timer)   median %7.2f ms/s  p95 %7.2f ms/s\n", median(figures.peer), percentile(figures.peer, 0.95));
    const double ratio = median(figures.ours) / median(figures.peer);
    std::printf("  ratio ours/naive      %.2f  (target at most %.2f: %s)\n", ratio, targetRatio, ratio <= targetRatio ? "met" : "NOT met");
    std::printf("Marquee alone (no bars), for the share of each part:\n");
    std::printf("  ours (render thread)  median %7.2f ms/s  p95 %7.2f ms/s\n", median(marqueeAlone.ours), percentile(marqueeAlone.ours, 0.95));
    std::printf("  naive (16 ms timer)   median %7.2f ms/s  p95 %7.2f ms/s\n", median(marqueeAlone.peer), percentile(marqueeAlone.peer, 0.95));
    std::printf("  ratio ours/naive      %.2f\n", median(marqueeAlone.ours) / median(marqueeAlone.peer));
    return 0;
}
