// SPDX-License-Identifier: GPL-3.0-or-later
// Now playing: how soon a track change reaches the notch, and what watching a playing player
// costs at rest. A real player, mpv with its MPRIS plugin, plays a second of silence in a loop on
// the session bus; Tavikly's media service runs in this process with its default sources over
// the real bridge program, as the application makes it.
//
// 1. Latency. The bench has mpv load its file anew under a new title over mpv's own control
//    socket, as a player moving to the next track; the clock starts as the command is written.
//    Ours: until the service publishes a snapshot with the new title (the player's
//    PropertiesChanged signal, the service's request, the bridge's quick read, the selection and
//    the publication; the new track's cover is read and published after it). Peer, timed from
//    the same change in the same round: the bench's own D-Bus watcher (its own bus connection,
//    answered on a thread of its own so the service's work on the main thread cannot delay it)
//    receiving the same PropertiesChanged with the new title, plus one bridge run timed alone in
//    the same round, before or after the change in turn (the least work that learns what plays:
//    notice, then one read). Target:
//    median of ours at most 1.5 x (watcher median + bridge-run median). The same change seen by
//    the observation ticks alone (no signals) is printed for reference.
// 2. Idle cost. 60 s in ambient observation with mpv playing: this process's CPU time plus that
//    of its reaped children (the bridge runs), from /proc/self/stat, against the same 60 s with
//    the service stopped and the bench running the bridge by hand every 2 s (30 runs, the ambient
//    pace). Target: at most 1.5 x. Rounds alternate which side goes first.
// A warm-up round precedes the latency samples. The machine may be shared: figures are medians and p95.
//
// Usage: tavik-media-bench [--samples N] [--tick-samples N] [--idle-seconds S] [--idle-rounds N]  (inside scripts/test-session)
#include "../BenchStatistics.h"
#include "../ProcessCpu.h"

#include "MediaService.h"
#include "MprisChangeWatcher.h"
#include "MprisScriptRunner.h"
#include "NowPlayingBridge.h"
#include "process/PosixChildProcessRunner.h"
#include "scheduler/QtScheduler.h"
#include "workspace/X11SystemWorkspace.h"

#include "MpvSilence.h"

#include <QCommandLineParser>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMetaType>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalSocket>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <optional>

#ifndef TAVIK_BRIDGE_FOLDER
#error "TAVIK_BRIDGE_FOLDER must name the folder the bridge is built in"
#endif

namespace
{
using Clock = std::chrono::steady_clock;
constexpr double targetLatencyRatio = 1.5;
constexpr double targetIdleRatio = 1.5;

[[noreturn]] void fail(const char *what)
{
    std::fprintf(stderr, "tavik-media-bench: %s\n", what);
    std::exit(1);
}

double msSince(Clock::time_point start, Clock::time_point end)
{
    return std::chrono::duration<double, std::milli>(end - start).count();
}

//! This process's CPU seconds, its own and its reaped children's.
double cpuWithChildren()
{
    const QList<QByteArray> fields = statOf(getpid());
    if (fields.size() < 15)
        fail("cannot read /proc/self/stat");
    return (fields[11].toDouble() + fields[12].toDouble() + fields[13].toDouble() + fields[14].toDouble())
        / double(sysconf(_SC_CLK_TCK));
}

//! Runs the event loop until \a done, or \a deadline passes; false then.
template<typename Done>
bool waitUntil(Done done, std::chrono::milliseconds deadline = std::chrono::seconds(10))
{
    QElapsedTimer clock;
    clock.start();
    QTimer wake;
    wake.start(2);
    while (!done()) {
        if (clock.elapsed() > deadline.count())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    return true;
}

void runFor(std::chrono::milliseconds span)
{
    QEventLoop loop;
    QTimer::singleShot(span, &loop, &QEventLoop::quit);
    loop.exec();
}

/*!
 * The bench's own watcher: a bus connection of its own, its receiver on a thread of its own,
 * noting when a PropertiesChanged of the player interface carries the awaited title.
 */
class TitleWatcher : public QObject
{
    Q_OBJECT

public:
    void expect(const QString &title)
    {
        const std::lock_guard lock(m_mutex);
        m_expected = title;
        m_seenAt.reset();
    }
    [[nodiscard]] std::optional<Clock::time_point> seenAt() const
    {
        const std::lock_guard lock(m_mutex);
        return m_seenAt;
    }

public Q_SLOTS:
    void handle(const QString &interfaceName, const QVariantMap &changed, const QStringList &)
    {
        const Clock::time_point now = Clock::now();
        if (interfaceName != QLatin1String("org.mpris.MediaPlayer2.Player") || !changed.contains(QStringLiteral("Metadata")))
            return;
        const QVariantMap metadata = qdbus_cast<QVariantMap>(changed.value(QStringLiteral("Metadata")));
        const std::lock_guard lock(m_mutex);
        if (!m_seenAt && metadata.value(QStringLiteral("xesam:title")).toString() == m_expected)
            m_seenAt = now;
    }

private:
    mutable std::mutex m_mutex;
    QString m_expected;
    std::optional<Clock::time_point> m_seenAt;
};

//! mpv's control socket: commands written at once, answers read and dropped.
class MpvControl
{
public:
    bool connect(const QString &path)
    {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 10000) {
            m_socket.connectToServer(path);
            if (m_socket.waitForConnected(500))
                return true;
            QThread::msleep(50);
        }
        return false;
    }
    //! Plays \a media anew under \a title, as a player moving to the next track; returns when the command is written.
    void playTitled(const QString &media, const QString &title)
    {
        m_socket.readAll();
        const QJsonObject command{{QStringLiteral("command"), QJsonArray{QStringLiteral("loadfile"), media, QStringLiteral("replace"),
                                                                         QStringLiteral("force-media-title=") + title}}};
        m_socket.write(QJsonDocument(command).toJson(QJsonDocument::Compact) + '\n');
        m_socket.flush();
    }

private:
    QLocalSocket m_socket;
};

void printFigure(const char *name, const std::vector<double> &values)
{
    std::printf("  %-58s median %8.2f ms   p95 %8.2f ms   (n=%zu)\n", name, median(values), percentile(values, 0.95), values.size());
}
} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addOptions({{QStringLiteral("samples"), QStringLiteral("Latency rounds."), QStringLiteral("N"), QStringLiteral("30")},
                       {QStringLiteral("tick-samples"), QStringLiteral("Rounds seen by ticks alone."), QStringLiteral("N"), QStringLiteral("6")},
                       {QStringLiteral("idle-seconds"), QStringLiteral("Length of one idle stretch."), QStringLiteral("S"), QStringLiteral("60")},
                       {QStringLiteral("idle-rounds"), QStringLiteral("Idle rounds of both sides."), QStringLiteral("N"), QStringLiteral("3")}});
    parser.addHelpOption();
    parser.process(app);
    const int samples = std::max(1, parser.value(QStringLiteral("samples")).toInt());
    const int tickSamples = std::max(0, parser.value(QStringLiteral("tick-samples")).toInt());
    const int idleSeconds = std::max(2, parser.value(QStringLiteral("idle-seconds")).toInt());
    const int idleRounds = std::max(0, parser.value(QStringLiteral("idle-rounds")).toInt());

    if (!QDBusConnection::sessionBus().isConnected())
        fail("no session bus: run inside scripts/test-session");
    if (!MpvSilence::isInstalled())
        fail("mpv with mpv-mpris is not installed (scripts/install-deps.sh)");
    QTemporaryDir dir;
    MpvSilence player;
    if (!player.start(dir.path(), QStringLiteral("Tavikly bench")))
        fail("mpv did not start");
    const QString media = player.mediaPath();
    const QString socket = player.socketPath();
    MpvControl control;
    if (!control.connect(socket))
        fail("mpv's control socket did not open");

    QtScheduler scheduler;
    PosixChildProcessRunner runner;
    NowPlayingBridge bridge(runner, QStringLiteral(TAVIK_BRIDGE_FOLDER));
    if (!bridge.locate())
        fail("the bridge is not built");
    X11SystemWorkspace workspace;
    MprisScriptRunner scripts;
    const auto makeService = [&](bool signals) {
        return std::make_unique<MediaService>(scheduler, MediaService::defaultProviders({bridge, workspace, scripts, scheduler}),
                                              [] { return true; },
                                              signals ? std::make_unique<MprisChangeWatcher>() : nullptr);
    };
    const auto readTitle = [&bridge] {
        const NowPlayingBridge::FetchResult read = bridge.fetch(false);
        return read.payload ? read.payload->title : QString();
    };
    if (!waitUntil([&] { return readTitle() == QLatin1String("Tavikly bench"); }, std::chrono::seconds(20)))
        fail("mpv is not seen on the bus");

    qDBusRegisterMetaType<QVariantMap>();
    QThread watcherThread;
    TitleWatcher watcher;
    watcher.moveToThread(&watcherThread);
    watcherThread.start();
    QDBusConnection watcherBus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("tavik-media-bench-watcher"));
    watcherBus.connect(QString(), QStringLiteral("/org/mpris/MediaPlayer2"), QStringLiteral("org.freedesktop.DBus.Properties"),
                       QStringLiteral("PropertiesChanged"), {QStringLiteral("org.mpris.MediaPlayer2.Player")}, QString(), &watcher,
                       SLOT(handle(QString, QVariantMap, QStringList)));

    // --- 1. Latency ---
    std::printf("tavik-media-bench: mpv %lld playing; the machine may be shared, figures are medians and p95\n\n",
                qlonglong(player.processId()));
    int round = 0;
    const auto changeAndTime = [&](MediaService &service, bool withWatcher) -> std::pair<double, double> {
        const QString title = QStringLiteral("Tavikly bench %1").arg(++round);
        std::optional<Clock::time_point> publishedAt;
        const QMetaObject::Connection noted = QObject::connect(&service, &MediaService::snapshotChanged, [&] {
            if (!publishedAt && service.snapshot() && service.snapshot()->title == title)
                publishedAt = Clock::now();
        });
        if (withWatcher)
            watcher.expect(title);
        const Clock::time_point start = Clock::now();
        control.playTitled(media, title);
        const bool seen = waitUntil([&] { return publishedAt && (!withWatcher || watcher.seenAt()); });
        QObject::disconnect(noted);
        if (!seen) {
            std::fprintf(stderr, "published: %s, watcher: %s, shown: %s\n", publishedAt ? "yes" : "no",
                         watcher.seenAt() ? "yes" : "no", service.snapshot() ? qPrintable(service.snapshot()->title) : "nothing");
            fail("a title change was not seen within 10 s");
        }
        return {msSince(start, *publishedAt), withWatcher ? msSince(start, *watcher.seenAt()) : 0.0};
    };
    const auto timeBridgeRun = [&bridge] {
        const Clock::time_point start = Clock::now();
        (void)bridge.fetch(false);
        return msSince(start, Clock::now());
    };

    std::vector<double> ours;
    std::vector<double> watcherFigures;
    std::vector<double> bridgeRuns;
    {
        const std::unique_ptr<MediaService> service = makeService(true);
        service->setObservationMode(MediaObservationMode::ambient);
        if (!waitUntil([&] { return service->snapshot().has_value(); }))
            fail("the service published nothing");
        for (int i = -1; i < samples; ++i) {
            // Past the last signal's window, so each change starts from rest.
            runFor(std::chrono::milliseconds(400));
            const bool runFirst = i % 2 != 0;
            double run = 0;
            if (runFirst)
                run = timeBridgeRun();
            const auto [latency, notice] = changeAndTime(*service, true);
            if (!runFirst) {
                runFor(std::chrono::milliseconds(300));
                run = timeBridgeRun();
            }
            if (i < 0)
                continue;
            ours.push_back(latency);
            watcherFigures.push_back(notice);
            bridgeRuns.push_back(run);
        }
        service->stopObserving();
    }
    std::printf("1. From a title change (mpv's control socket) to the published snapshot\n");
    printFigure("ours: the media service (signal, read, publication)", ours);
    printFigure("peer: the bench's watcher receives PropertiesChanged", watcherFigures);
    printFigure("peer: one bridge run alone", bridgeRuns);
    const double latencyPeer = median(watcherFigures) + median(bridgeRuns);
    const double latencyRatio = median(ours) / latencyPeer;
    std::printf("  ratio ours / (watcher + bridge run), medians: %.2f   target <= %.2f   %s\n", latencyRatio, targetLatencyRatio,
                latencyRatio <= targetLatencyRatio ? "met" : "MISSED");

    if (tickSamples > 0) {
        std::vector<double> ticksOnly;
        const std::unique_ptr<MediaService> service = makeService(false);
        service->setObservationMode(MediaObservationMode::ambient);
        if (!waitUntil([&] { return service->snapshot().has_value(); }))
            fail("the service published nothing");
        for (int i = 0; i < tickSamples; ++i) {
            // Changes land at different points of the 2 s tick.
            runFor(std::chrono::milliseconds(300 + 700 * (i % 3)));
            ticksOnly.push_back(changeAndTime(*service, false).first);
        }
        service->stopObserving();
        printFigure("reference: ticks alone, ambient (no signals)", ticksOnly);
    }

    // --- 2. Idle cost ---
    if (idleRounds > 0) {
        const std::chrono::milliseconds span = std::chrono::seconds(idleSeconds);
        const int handRuns = idleSeconds / 2;
        const std::unique_ptr<MediaService> service = makeService(true);
        int reads = 0;
        service->onSnapshotUpdated = [&reads](const std::optional<MediaSessionSnapshot> &) { ++reads; };
        const auto oursIdle = [&] {
            service->setObservationMode(MediaObservationMode::ambient);
            const double before = cpuWithChildren();
            runFor(span);
            const double spent = cpuWithChildren() - before;
            service->stopObserving();
            return spent;
        };
        const auto peerIdle = [&] {
            int done = 0;
            QTimer pace;
            QObject::connect(&pace, &QTimer::timeout, [&] {
                if (done++ < handRuns)
                    (void)bridge.fetch(false);
            });
            const double before = cpuWithChildren();
            pace.start(2000);
            runFor(span);
            return cpuWithChildren() - before;
        };
        std::vector<double> oursCpu;
        std::vector<double> peerCpu;
        for (int i = 0; i < idleRounds; ++i) {
            runFor(std::chrono::milliseconds(500));
            if (i % 2 == 0) {
                oursCpu.push_back(oursIdle() * 1000);
                peerCpu.push_back(peerIdle() * 1000);
            } else {
                peerCpu.push_back(peerIdle() * 1000);
                oursCpu.push_back(oursIdle() * 1000);
            }
        }
        std::printf("\n2. CPU over %d s with mpv playing (process and reaped children)\n", idleSeconds);
        printFigure("ours: ambient observation", oursCpu);
        std::printf("  (ours read %.1f times per stretch)\n", double(reads) / idleRounds);
        printFigure(qPrintable(QStringLiteral("peer: %1 bridge runs by hand, every 2 s").arg(handRuns)), peerCpu);
        const double idleRatio = median(oursCpu) / median(peerCpu);
        std::printf("  ratio ours / peer, medians: %.2f   target <= %.2f   %s\n", idleRatio, targetIdleRatio,
                    idleRatio <= targetIdleRatio ? "met" : "MISSED");
    }

    watcherThread.quit();
    watcherThread.wait();
    return 0;
}

#include "MediaBench.moc"
