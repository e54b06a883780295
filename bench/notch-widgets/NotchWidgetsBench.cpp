// SPDX-License-Identifier: GPL-3.0-or-later
// What Tavikly costs while media plays and the notch shows it, against a bare Qt Quick window
// scrolling the same text, measured the same way from outside in one run.
//
// The player is a real one: mpv with its MPRIS plugin plays half an hour of silence under a long
// title (no loop point within the run, so it sends what a long track sends). Tavikly runs as a
// user who finished setup starts it (the modules onboarding preselects, the notch and media among
// them; its main window closed), and the notch shows the track in one of two scenes: the hover
// preview, held open by the pointer over the notch (the title scrolling, the playback bars
// moving), and the notch pinned by a click (its home page's title scrolling). Whatever Tavikly
// does to follow the player is counted, in process or in helper processes, as the user pays for
// all of it. The peer is tavik-bare-quick --scroll: a frameless window that takes no focus,
// beside the notch, scrolling the same title at the same 36 points a second with a
// NumberAnimation, as a Qt Quick application would.
//
// Both run on the same renderer, set the same way in both environments (--renderer: software,
// what Tavikly picks where the only OpenGL is a software rasteriser, as under Xvfb; or opengl),
// with the same QSG_RENDER_LOOP (inherited, if set). Each keeps running for the whole scene and
// is stopped (SIGSTOP, with its descendants) while the other one is measured, so neither loads
// the machine during the other's stretch. A sample resumes one, lets it settle for a second,
// then reads its CPU from /proc: utime + stime of the process, of its reaped children and of its
// live descendants (bench/ProcessTree.h), over a stretch of wall time, as a share of one
// core; /proc counts in hundredths of a second, so a stretch is long (8 s unless told) for a
// few per cent of a core to read finer than the ratio's target. Before and after each stretch
// the bench grabs what the subject shows (the notch's interactive area, the bare window) from
// the X server: a stretch over which nothing changed on the screen showed nothing and fails the
// run, as does a subject that ends or never shows.
// A warm-up sample of each, then the samples with the order of the two alternating; medians and
// 95th percentiles of both, their ratio, and the target beside it with MET or MISSED.
// Target: Tavikly at most 1.5 × the bare window (medians), in each scene.
// Usage: tavik-notch-widgets-bench [--samples N] [--seconds S] [--renderer software|opengl]
//        (inside scripts/test-session)
#include "../BenchGoals.h"
#include "../BenchStatistics.h"
#include "../NewUserSettings.h"
#include "../NotchSession.h"
#include "../ProcessCpu.h"
#include "../ProcessTree.h"
#include "MpvSilence.h"
#include "PrivateXdgFolders.h"
#include "X11Fixture.h"

#include <QCommandLineParser>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <signal.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <thread>
#include <vector>

namespace
{
constexpr double targetRatio = 1.5;
//! Long enough that the run never reaches the file's end, where mpv would loop (a seek).
constexpr int silenceSeconds = 1800;
constexpr std::chrono::milliseconds settle{1000};
constexpr std::chrono::seconds showDeadline{30};
//! How long the notch's shape stays the same before it counts as resting: longer than the media pop-up shows.
constexpr std::chrono::milliseconds restingQuiet{4000};

const QString trackTitle = QStringLiteral("A rather long track title that never fits in the notch, played on by an artist with a long name");

[[noreturn]] void fail(const char *what)
{
    std::fprintf(stderr, "tavik-notch-widgets-bench: %s; no figures\n", what);
    std::exit(1);
}

enum class Scene { hover, pinned };

const char *nameOf(Scene scene)
{
    return scene == Scene::hover ? "hover preview (title scrolling, playback bars moving)" : "pinned notch, home page (title scrolling)";
}

using NotchSession::Subject;
using NotchSession::inputShape;

//! What a subject shows, where the bench looks for change: a window and an area of it (empty: all).
struct Shown {
    xcb_window_t window = XCB_WINDOW_NONE;
    QRect area;
    //! The notch: it still shows the scene while its input shape is the area, and, pinned, it has the focus.
    bool notch = false;
    bool pinned = false;

    [[nodiscard]] bool stillShown(const X11Fixture &x11) const
    {
        return !notch || (inputShape(x11, window) == area && (!pinned || x11.activeWindow() == window));
    }
};

//! Whether what \a shown shows changes within \a span (grabbed twice, that far apart).
bool changes(const X11Fixture &x11, const Shown &shown, std::chrono::milliseconds span)
{
    const QImage before = x11.image(shown.window, shown.area);
    std::this_thread::sleep_for(span);
    const QImage after = x11.image(shown.window, shown.area);
    return !before.isNull() && !after.isNull() && before != after;
}

//! The top centre of the primary monitor, where the notch rests.
QPoint notchPoint(const X11Fixture &x11)
{
    for (const X11Fixture::Monitor &monitor : x11.monitors()) {
        if (monitor.primary)
            return {monitor.geometry.center().x(), monitor.geometry.top() + 6};
    }
    fail("no primary monitor");
}

/*!
 * Tavikly started with its main window closed, its notch showing the track in \a scene; fails the
 * run when it cannot be brought there.
 */
Shown showNotch(X11Fixture &x11, const Subject &tavikly, Scene scene)
{
    const char *failure = nullptr;
    const std::optional<xcb_window_t> shell = NotchSession::panelWithMainWindowClosed(x11, showDeadline, &failure);
    if (!shell)
        fail(failure);
    const xcb_window_t panel = *shell;
    // Away from the notch (where the last scene left it), so that it rests.
    const QPoint notch = notchPoint(x11);
    const QPoint away = notch + QPoint(0, 400);
    x11.movePointerTo(away);
    // At rest once the media pop-up that the player's first track brings (3 s) has come and gone.
    QRect resting;
    QElapsedTimer still;
    still.start();
    const bool settled = X11Fixture::waitFor(
        [&] {
            const QRect shape = inputShape(x11, panel);
            if (shape != resting || shape.isEmpty()) {
                resting = shape;
                still.restart();
            }
            return !resting.isEmpty() && still.elapsed() >= restingQuiet.count();
        },
        showDeadline);
    if (!settled)
        fail("the notch never came to rest");

    x11.movePointerTo(notch);
    QRect open;
    const auto opened = [&] {
        open = inputShape(x11, panel);
        return open.width() > resting.width() && open.height() > resting.height();
    };
    if (!X11Fixture::waitFor(opened, showDeadline))
        fail("the pointer over the notch showed no preview");
    if (scene == Scene::pinned) {
        const QRect preview = open;
        x11.clickAt(notch);
        if (!X11Fixture::waitFor([&] { return opened() && open != preview && x11.activeWindow() == panel; }, showDeadline))
            fail("a click did not pin the notch");
    }
    // The track reaches the notch once the media service has read the player, and the title
    // scrolls after its hold.
    const Shown shown{panel, open, true, scene == Scene::pinned};
    if (!X11Fixture::waitFor([&] { return tavikly.isRunning() && changes(x11, shown, std::chrono::milliseconds(500)); }, showDeadline))
        fail("the notch showed nothing moving: no track, or a title that does not scroll");
    return shown;
}

//! The bare window scrolling the title, found and seen moving; fails the run when it is not.
Shown showBare(X11Fixture &x11, const Subject &bare)
{
    xcb_window_t window = XCB_WINDOW_NONE;
    if (!X11Fixture::waitFor(
            [&] { return (window = x11.findWindowByPid(bare.pid())) != XCB_WINDOW_NONE && x11.isViewable(window); }, showDeadline))
        fail("the bare window did not show");
    const Shown shown{window, {}, false, false};
    if (!X11Fixture::waitFor([&] { return changes(x11, shown, std::chrono::milliseconds(500)); }, showDeadline))
        fail("the bare window showed nothing moving");
    return shown;
}

struct Reading {
    double percent = 0; //!< of one core, children counted
    double childrenPercent = 0;
};

//! One sample: \a subject resumed, settled, its CPU read over \a stretch, then stopped again.
Reading measure(const X11Fixture &x11, Subject &subject, const Shown &shown, std::chrono::milliseconds stretch, const char *name)
{
    subject.resume();
    std::this_thread::sleep_for(settle);
    const QImage before = x11.image(shown.window, shown.area);
    const std::optional<TreeCpu> from = treeCpuOf(subject.pid());
    QElapsedTimer wall;
    wall.start();
    std::this_thread::sleep_for(stretch);
    const std::optional<TreeCpu> to = treeCpuOf(subject.pid());
    const double seconds = double(wall.nsecsElapsed()) / 1e9;
    const QImage after = x11.image(shown.window, shown.area);
    const bool stillShown = shown.stillShown(x11);
    subject.pause();
    if (!from || !to || !subject.isRunning()) {
        std::fprintf(stderr, "tavik-notch-widgets-bench: %s ended\n", name);
        std::exit(1);
    }
    if (before.isNull() || before == after || !stillShown) {
        std::fprintf(stderr, "tavik-notch-widgets-bench: %s showed nothing moving over a stretch; no figures\n", name);
        std::exit(1);
    }
    return {100 * (to->total() - from->total()) / seconds, 100 * (to->children() - from->children()) / seconds};
}

struct SceneFigures {
    std::vector<double> tavikly;
    std::vector<double> taviklyChildren;
    std::vector<double> bare;
};

SceneFigures runScene(X11Fixture &x11, Scene scene, const QString &renderer, int samples, std::chrono::milliseconds stretch)
{
    Subject tavikly(QStringLiteral(TAVIKLY_LAUNCHER), {QStringLiteral("--skip-onboarding")}, renderer, true);
    if (!tavikly.isRunning())
        fail("Tavikly did not start");
    const Shown notch = showNotch(x11, tavikly, scene);
    tavikly.pause();
    Subject bare(QStringLiteral(TAVIK_BARE_WINDOW), {QStringLiteral("--scroll"), trackTitle, QStringLiteral("--pixel-size"),
                                                     scene == Scene::hover ? QStringLiteral("11") : QStringLiteral("13")},
                 renderer, false);
    if (!bare.isRunning())
        fail("the bare window did not start");
    const Shown bareShown = showBare(x11, bare);
    bare.pause();

    SceneFigures figures;
    const auto ours = [&] {
        const Reading reading = measure(x11, tavikly, notch, stretch, "Tavikly");
        figures.taviklyChildren.push_back(reading.childrenPercent);
        return reading.percent;
    };
    const auto peer = [&] { return measure(x11, bare, bareShown, stretch, "the bare window").percent; };
    const PairedSamples paired = measureAlternating(samples, ours, peer);
    // The warm-up's children are not a sample.
    figures.taviklyChildren.erase(figures.taviklyChildren.begin());
    figures.tavikly = paired.ours;
    figures.bare = paired.peer;
    return figures;
}

const char *verdict(bool met)
{
    return met ? "MET" : "MISSED";
}
} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Tavikly's CPU while mpv plays a long title and the notch shows it, against a bare Qt Quick window scrolling it."));
    parser.addHelpOption();
    const QCommandLineOption samplesOption(QStringLiteral("samples"), QStringLiteral("Samples of each, per scene (default 20)."),
                                           QStringLiteral("N"), QStringLiteral("20"));
    const QCommandLineOption secondsOption(QStringLiteral("seconds"), QStringLiteral("Seconds measured per sample (default 8)."),
                                           QStringLiteral("S"), QStringLiteral("8"));
    const QCommandLineOption rendererOption(QStringLiteral("renderer"),
                                            QStringLiteral("software (default; what Tavikly picks on a software rasteriser) or opengl."),
                                            QStringLiteral("NAME"), QStringLiteral("software"));
    parser.addOptions({samplesOption, secondsOption, rendererOption});
    parser.process(app);
    const int samples = std::max(1, parser.value(samplesOption).toInt());
    const std::chrono::milliseconds stretch(qint64(1000 * std::max(1.0, parser.value(secondsOption).toDouble())));
    const QString renderer = parser.value(rendererOption);
    if (renderer != u"software" && renderer != u"opengl")
        fail("--renderer takes software or opengl");

    X11Fixture x11;
    if (!x11.isConnected() || qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        fail("no X display or session bus; run it inside scripts/test-session");
    if (!MpvSilence::isInstalled())
        fail("mpv with mpv-mpris is not installed (scripts/install-deps.sh)");

    QTemporaryDir media;
    MpvSilence player;
    if (!media.isValid() || !player.start(media.path(), trackTitle, silenceSeconds))
        fail("mpv did not start");
    if (!X11Fixture::waitFor([] { return QDBusConnection::sessionBus().interface()->isServiceRegistered(QStringLiteral("org.mpris.MediaPlayer2.mpv")); },
                             showDeadline))
        fail("mpv is not seen on the bus");

    const QByteArray renderLoop = qEnvironmentVariableIsSet("QSG_RENDER_LOOP") ? qgetenv("QSG_RENDER_LOOP") : QByteArray("Qt's default");
    std::printf("Notch showing a playing track: CPU of the whole process (all threads, reaped children and live descendants "
                "counted) while mpv plays a %lld-character title, against a bare Qt Quick window scrolling it\n",
                qint64(trackTitle.size()));
    std::printf("  renderer %s for both, render loop %s; %d samples of %.1f s each after %.1f s to settle, alternating order, "
                "after a warm-up sample of each; the subject not measured is stopped\n",
                qPrintable(renderer), renderLoop.constData(), samples, double(stretch.count()) / 1000, double(settle.count()) / 1000);
    std::printf("  Tavikly past onboarding with the modules it preselects (%s), its main window closed\n", qPrintable(onboardingModules()));
    std::fflush(stdout);

    for (Scene scene : {Scene::hover, Scene::pinned}) {
        const SceneFigures figures = runScene(x11, scene, renderer, samples, stretch);
        const double ratio = median(figures.tavikly) / median(figures.bare);
        const double ratio95 = percentile(figures.tavikly, 0.95) / percentile(figures.bare, 0.95);
        std::printf("%s\n", nameOf(scene));
        std::printf("  tavikly       median %6.2f %%  p95 %6.2f %% of a core  (children: median %.2f %%)\n", median(figures.tavikly),
                    percentile(figures.tavikly, 0.95), median(figures.taviklyChildren));
        std::printf("  bare window   median %6.2f %%  p95 %6.2f %% of a core\n", median(figures.bare), percentile(figures.bare, 0.95));
        std::printf("  ratio tavikly / bare window: median %.2f  p95 %.2f  (target: at most %.1f) %s\n", ratio, ratio95, targetRatio,
                    verdict(ratio <= targetRatio));
        BenchGoals::record(QStringLiteral("notch widgets, %1: CPU ≤ %2× a bare Qt Quick window").arg(QLatin1String(nameOf(scene))).arg(targetRatio),
                           BenchGoals::ratio(ratio), ratio <= targetRatio);
        std::fflush(stdout);
    }
    return 0;
}
