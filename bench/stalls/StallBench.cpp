// SPDX-License-Identifier: GPL-3.0-or-later
// Stalls: how long Tavikly's main thread leaves a window manager's ping unanswered while outside
// input presses on it. A probe on a connection and a thread of its own sends _NET_WM_PING to the
// main window every 50 ms and keeps the longest wait for an answer (an unanswered ping counts up
// to now); Qt answers on the thread that runs its event loop, so that wait is the main thread's.
// Peer: the bare Qt Quick window (tavik-bare-quick), pinged the same way over the same span in the
// same rounds, whose waits are this machine's floor. Tavikly runs as a user starts it (the
// launcher, private XDG folders, past setup) with the notch, now playing and the shelf on.
//
// Attacks, each round with fresh folders and a fresh start, the two sides alternating in order:
//  - stored shelf: 15 000 items stored on the shelf. The start (spawn until the window manager
//    maps the main window) against the same start with nothing stored; then the longest wait
//    over the 3 s after the map. Targets: at most 2 s more; no wait of 200 ms or longer.
//  - covers: a player on the session bus changes track every 300 ms for 5 s, its cover
//    alternating between a picture whose header claims 20 000 × 20 000 pixels and a real
//    4000 × 4000 one. Target: no wait of 200 ms or longer.
// Each prints the median and 95th percentile of both sides and MET or MISSED beside the target
// (median and p95 both within it). A round that sees no window or no answer fails the run.
//
// Usage: tavik-stall-bench [--samples N]  (inside scripts/test-session; N at least 20, default 20)
#include "../BenchStatistics.h"

#include "AppSettings.h"
#include "ClaimingPng.h"
#include "FakeMprisPlayer.h"
#include "PrivateXdgFolders.h"
#include "ShelfItem.h"
#include "ShelfService.h"
#include "StallProbe.h"
#include "StoredShelfItem.h"
#include "X11Fixture.h"

#include "defaults/JsonFileDefaults.h"

#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <optional>

using namespace std::chrono_literals;

namespace
{
constexpr double targetWaitMs = 200;
constexpr double targetExtraStartMs = 2000;
constexpr int storedItemCount = 15000;

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

struct Figure {
    std::vector<double> ours;
    std::vector<double> peer;
};

void print(const char *what, const char *peerName, const Figure &figure, double target, bool difference)
{
    const double oursMedian = median(figure.ours), oursP95 = percentile(figure.ours, 0.95);
    const double peerMedian = median(figure.peer), peerP95 = percentile(figure.peer, 0.95);
    const double shownMedian = difference ? oursMedian - peerMedian : oursMedian;
    const double shownP95 = difference ? oursP95 - peerP95 : oursP95;
    std::printf("%-44s Tavikly median %8.1f ms  p95 %8.1f ms | %s median %8.1f ms  p95 %8.1f ms\n", what, oursMedian, oursP95, peerName,
                peerMedian, peerP95);
    std::printf("%-44s %s median %8.1f ms  p95 %8.1f ms  target <= %.0f ms: %s\n", "", difference ? "difference" : "longest wait", shownMedian,
                shownP95, target, shownMedian <= target && shownP95 <= target ? "MET" : "MISSED");
}

class Bench
{
public:
    explicit Bench(int samples)
        : m_samples(samples)
    {
    }

    bool run()
    {
        if (!m_x11.isConnected() || !m_files.isValid()) {
            std::fprintf(stderr, "no X display or no temporary folder\n");
            return false;
        }
        m_claiming = m_files.filePath(QStringLiteral("claims-20000.png"));
        m_large = m_files.filePath(QStringLiteral("real-4000.png"));
        QImage large(4000, 4000, QImage::Format_RGB32);
        for (int y = 0; y < large.height(); ++y) {
            auto *line = reinterpret_cast<QRgb *>(large.scanLine(y));
            for (int x = 0; x < large.width(); ++x)
                line[x] = qRgb(x % 256, y % 256, (x ^ y) % 256);
        }
        if (!writeFile(m_claiming, claimingPng(20000)) || !large.save(m_large, "PNG")) {
            std::fprintf(stderr, "the covers could not be written\n");
            return false;
        }

        Figure start, shelfWaits, coverWaits;
        for (int i = 0; i <= m_samples; ++i) {
            const bool record = i > 0; // the first round warms up
            const bool oursFirst = i % 2 == 0;
            for (int side = 0; side < 2; ++side) {
                const bool ours = (side == 0) == oursFirst;
                const std::optional<std::pair<double, double>> shelf = storedShelfRound(ours ? storedItemCount : 0);
                // The peer's waits over the same span as ours after the start.
                std::optional<double> wait;
                if (shelf)
                    wait = ours ? std::optional(shelf->second) : peerWait(3s);
                const std::optional<double> covers = wait ? (ours ? coversRound() : peerCoversRound()) : std::nullopt;
                if (!covers)
                    return false;
                if (!record)
                    continue;
                (ours ? start.ours : start.peer).push_back(shelf->first);
                (ours ? shelfWaits.ours : shelfWaits.peer).push_back(*wait);
                (ours ? coverWaits.ours : coverWaits.peer).push_back(*covers);
            }
        }
        std::printf("%d rounds after a warm-up, the order alternating\n", m_samples);
        print("start, 15 000 stored (peer: none stored)", "none stored", start, targetExtraStartMs, true);
        print("3 s after the start, 15 000 stored", "bare Qt Quick", shelfWaits, targetWaitMs, false);
        print("covers changing every 300 ms for 5 s", "bare Qt Quick", coverWaits, targetWaitMs, false);
        return true;
    }

private:
    //! A fresh home past setup with \a stored items on the shelf, then a start: the time to the
    //! main window's map and, with items stored, the longest wait over the 3 s after it.
    std::optional<std::pair<double, double>> storedShelfRound(int stored)
    {
        QTemporaryDir home;
        if (!PrivateXdgFolders::use(home) || !writeSettings(stored))
            return fail("the settings could not be written");
        QElapsedTimer clock;
        clock.start();
        const xcb_window_t window = m_x11.startClient(QStringLiteral(TAVIKLY_LAUNCHER), {QStringLiteral("--skip-onboarding")}, 30s);
        const double started = double(clock.nsecsElapsed()) / 1e6;
        if (window == XCB_WINDOW_NONE)
            return fail("Tavikly's main window never came");
        const std::optional<double> wait = stored > 0 ? longestWait(window, 3s, {}) : std::optional(0.0);
        m_x11.stopClients();
        if (!wait)
            return std::nullopt;
        return std::pair(started, *wait);
    }

    std::optional<double> coversRound()
    {
        QTemporaryDir home;
        if (!PrivateXdgFolders::use(home) || !writeSettings(0))
            return fail("the settings could not be written");
        FakeMprisPlayer player(QStringLiteral("tavik_stall_bench"));
        player.setTrack(QStringLiteral("Track 0"), {QStringLiteral("Band")}, {}, 180'000'000);
        player.setStatus(QStringLiteral("Playing"));
        if (!player.start())
            return fail("the player could not take its bus name");
        const xcb_window_t window = m_x11.startClient(QStringLiteral(TAVIKLY_LAUNCHER), {QStringLiteral("--skip-onboarding")}, 30s);
        if (window == XCB_WINDOW_NONE)
            return fail("Tavikly's main window never came");
        QTest::qWait(1000); // past the start, so only the covers are measured
        const std::optional<double> wait = longestWait(window, 5s, [&](int change) { changeTrack(player, change); });
        m_x11.stopClients();
        return wait;
    }

    std::optional<double> peerCoversRound()
    {
        if (!PrivateXdgFolders::use(m_peerHome))
            return fail("the peer's folders could not be made");
        FakeMprisPlayer player(QStringLiteral("tavik_stall_bench"));
        player.setStatus(QStringLiteral("Playing"));
        if (!player.start())
            return fail("the player could not take its bus name");
        const xcb_window_t window = m_x11.startClient(QStringLiteral(TAVIK_BARE_QUICK), {});
        if (window == XCB_WINDOW_NONE)
            return fail("the bare Qt Quick window never came");
        QTest::qWait(1000);
        const std::optional<double> wait = longestWait(window, 5s, [&](int change) { changeTrack(player, change); });
        m_x11.stopClients();
        return wait;
    }

    std::optional<double> peerWait(std::chrono::milliseconds span)
    {
        if (!PrivateXdgFolders::use(m_peerHome))
            return fail("the peer's folders could not be made");
        const xcb_window_t window = m_x11.startClient(QStringLiteral(TAVIK_BARE_QUICK), {});
        if (window == XCB_WINDOW_NONE)
            return fail("the bare Qt Quick window never came");
        const std::optional<double> wait = longestWait(window, span, {});
        m_x11.stopClients();
        return wait;
    }

    void changeTrack(FakeMprisPlayer &player, int change)
    {
        player.setArtUrl(QUrl::fromLocalFile(change % 2 ? m_large : m_claiming).toString());
        player.setTrack(QStringLiteral("Track %1").arg(change), {QStringLiteral("Band")}, {}, 180'000'000);
    }

    //! Pings \a window over \a span, calling \a change every 300 ms; the longest wait, or none when
    //! no ping was answered.
    std::optional<double> longestWait(xcb_window_t window, std::chrono::milliseconds span, const std::function<void(int)> &change)
    {
        StallProbe probe(window);
        if (!probe.isConnected())
            return fail("the probe could not reach the X server");
        QElapsedTimer clock;
        clock.start();
        int changes = 0;
        while (clock.elapsed() < span.count()) {
            if (change && clock.elapsed() >= changes * 300)
                change(changes++);
            QTest::qWait(10);
        }
        if (probe.answered() == 0)
            return fail("no ping was answered");
        return double(probe.longestWait().count());
    }

    bool writeSettings(int stored)
    {
        JsonFileDefaults defaults(JsonFileDefaults::standardPath());
        AppSettings settings(defaults);
        settings.setEnabledModules({ModuleID(QStringLiteral("vesk")), ModuleID(QStringLiteral("media")), ModuleID(QStringLiteral("shelf"))});
        if (stored > 0) {
            QList<ShelfItem> items;
            items.reserve(stored);
            for (int i = 0; i < stored; ++i)
                items.append(storedShelfFile(QStringLiteral("/tmp/stall-bench/file-%1.txt").arg(i)));
            const std::optional<QByteArray> encoded = ShelfItem::encodeList(items);
            if (!encoded)
                return false;
            defaults.setData(ShelfService::storageKey, *encoded);
        }
        return defaults.synchronize();
    }

    static std::nullopt_t fail(const char *why)
    {
        std::fprintf(stderr, "the run measured nothing: %s\n", why);
        return std::nullopt;
    }

    int m_samples;
    X11Fixture m_x11;
    QTemporaryDir m_files;
    QTemporaryDir m_peerHome;
    QString m_claiming;
    QString m_large;
};
} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption samples(QStringLiteral("samples"), QStringLiteral("rounds after the warm-up (at least 20)"), QStringLiteral("N"),
                                     QStringLiteral("20"));
    parser.addOption(samples);
    parser.process(app);
    const int count = std::max(20, parser.value(samples).toInt());
    Bench bench(count);
    return bench.run() ? 0 : 1;
}
