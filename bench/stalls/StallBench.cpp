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
//  - silent players: three media player names on the session bus held by another process that
//    never answers (tavik-silent-players), taken before a real player (FakeMprisPlayer) starts;
//    the notch opened over accessibility as a screen reader presses it, then the longest wait over
//    the 4 s from the press. The real player's track must show in the notch by then (read over
//    AT-SPI once the span is over, so the reading adds nothing to it). The peer is pinged over the
//    same span with the same players on the bus. Target: no wait of 200 ms or longer.
//  - a drop of 1000 files: dragged by another client (tavik-test-dragsource) onto the notch's
//    tray with XTest, the longest wait over the 4 s from letting go. By then the drag source
//    must have seen the drop taken and the stored shelf hold what the shelf keeps of them (the
//    newest, up to its unpinned limit). The peer is pinged over the same span. Target: no wait of
//    200 ms or longer.
// Each prints the median and 95th percentile of both sides and MET or MISSED beside the target
// (median and p95 both within it), and records the goal for `make bench` (BenchGoals). A round
// whose app shows nothing (no track, no drop taken) counts its time-out as its wait and fails the
// goal; a round that sees no window or no answer fails the run.
//
// Usage: tavik-stall-bench [--samples N] [--attacks shelf,covers,silent,drop,calendar]
// (inside scripts/test-session; N at least 20, default 20; every attack unless told). The
// calendar's attacks are in CalendarStalls.cpp.
#include "../BenchGoals.h"
#include "../BenchStatistics.h"
#include "CalendarStalls.h"

#include "AppSettings.h"
#include "ClaimingPng.h"
#include "DrivenApp.h"
#include "FakeMprisPlayer.h"
#include "NotchDrag.h"
#include "PrivateXdgFolders.h"
#include "ShelfItem.h"
#include "ShelfService.h"
#include "SilentPlayers.h"
#include "StallProbe.h"
#include "StoredShelfItem.h"
#include "X11Fixture.h"

#include "defaults/JsonFileDefaults.h"

#include <QCommandLineParser>
#include <QDateTime>
#include <QDir>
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
constexpr int droppedFileCount = 1000;
//! How long the silent players' and the drop's waits are watched, from the press or the letting go.
constexpr auto attackSpan = 4s;
//! What a round whose app showed nothing counts as its wait: the span it was given.
constexpr double shownNothingMs = std::chrono::duration<double, std::milli>(attackSpan).count();
const QString realTitle = QStringLiteral("Heard beside the silent");

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

struct Figure {
    std::vector<double> ours;
    std::vector<double> peer;
    //! Rounds of ours in which the app showed nothing.
    int shownNothing = 0;
};

//! One round's longest wait, and whether the app showed what the attack asked of it.
struct Sample {
    double wait = 0;
    bool shown = true;
};

QString milliseconds(double value, bool signedValue)
{
    return (signedValue && value >= 0 ? QStringLiteral("+") : QString()) + QString::number(value, 'f', 0) + QStringLiteral(" ms");
}

void print(const char *what, const char *peerName, const Figure &figure, double target, bool difference, const QString &goal)
{
    const double oursMedian = median(figure.ours), oursP95 = percentile(figure.ours, 0.95);
    const double peerMedian = median(figure.peer), peerP95 = percentile(figure.peer, 0.95);
    const double shownMedian = difference ? oursMedian - peerMedian : oursMedian;
    const double shownP95 = difference ? oursP95 - peerP95 : oursP95;
    const bool met = shownMedian <= target && shownP95 <= target && figure.shownNothing == 0;
    std::printf("%-44s Tavikly median %8.1f ms  p95 %8.1f ms | %s median %8.1f ms  p95 %8.1f ms\n", what, oursMedian, oursP95, peerName,
                peerMedian, peerP95);
    std::printf("%-44s %s median %8.1f ms  p95 %8.1f ms  target <= %.0f ms", "", difference ? "difference" : "longest wait", shownMedian,
                shownP95, target);
    if (figure.shownNothing > 0)
        std::printf(", %d of %zu rounds showed nothing", figure.shownNothing, figure.ours.size());
    std::printf(": %s\n", met ? "MET" : "MISSED");
    QString measured = QStringLiteral("median %1, p95 %2").arg(milliseconds(shownMedian, difference), milliseconds(shownP95, difference));
    if (figure.shownNothing > 0)
        measured += QStringLiteral(", %1 of %2 rounds showed nothing").arg(figure.shownNothing).arg(figure.ours.size());
    BenchGoals::record(goal, measured, met);
}

class Bench
{
public:
    Bench(int samples, QStringList attacks)
        : m_samples(samples)
        , m_attacks(std::move(attacks))
    {
    }

    bool run()
    {
        if (!m_x11.isConnected() || !m_files.isValid()) {
            std::fprintf(stderr, "no X display or no temporary folder\n");
            return false;
        }
        if (!writeCovers() || !writeDroppedFiles())
            return false;
        Figure start, shelfWaits, coverWaits, silentWaits, dropWaits;
        for (int i = 0; i <= m_samples; ++i) {
            const bool record = i > 0; // the first round warms up
            const bool oursFirst = i % 2 == 0;
            for (int side = 0; side < 2; ++side) {
                const bool ours = (side == 0) == oursFirst;
                if (attacking("shelf") && !shelfRounds(ours, record ? &start : nullptr, record ? &shelfWaits : nullptr))
                    return false;
                if (attacking("covers") && !keep(shown(ours ? coversRound() : peerCoversRound()), ours, record ? &coverWaits : nullptr))
                    return false;
                if (attacking("silent") && !keep(ours ? silentPlayersRound() : shown(peerSilentPlayersRound()), ours, record ? &silentWaits : nullptr))
                    return false;
                if (attacking("drop") && !keep(ours ? dropRound() : shown(peerWait(attackSpan, 1s)), ours, record ? &dropWaits : nullptr))
                    return false;
            }
        }
        std::printf("%d rounds after a warm-up, the order alternating\n", m_samples);
        if (attacking("shelf")) {
            print("start, 15 000 stored (peer: none stored)", "none stored", start, targetExtraStartMs, true,
                  QStringLiteral("stalls: start with 15 000 stored shelf items ≤ none stored + 2000 ms"));
            print("3 s after the start, 15 000 stored", "bare Qt Quick", shelfWaits, targetWaitMs, false,
                  QStringLiteral("stalls: longest wait 3 s after a start with 15 000 stored < 200 ms"));
        }
        if (attacking("covers"))
            print("covers changing every 300 ms for 5 s", "bare Qt Quick", coverWaits, targetWaitMs, false,
                  QStringLiteral("stalls: longest wait, covers of 20 000² and 4000² every 300 ms < 200 ms"));
        if (attacking("silent"))
            print("notch open, 3 silent players, a real one", "bare Qt Quick", silentWaits, targetWaitMs, false,
                  QStringLiteral("stalls: longest wait, notch open beside 3 silent players < 200 ms, the real one shown"));
        if (attacking("drop"))
            print("a drop of 1000 files on the shelf", "bare Qt Quick", dropWaits, targetWaitMs, false,
                  QStringLiteral("stalls: longest wait, a drop of 1000 files on the shelf < 200 ms, the drop kept"));
        return true;
    }

private:
    [[nodiscard]] bool attacking(const char *attack) const { return m_attacks.contains(QLatin1String(attack)); }

    //! The stored shelf's start and the waits after it, on \a ours' side; kept in \a start and \a waits when given.
    bool shelfRounds(bool ours, Figure *start, Figure *waits)
    {
        const std::optional<std::pair<double, double>> shelf = storedShelfRound(ours ? storedItemCount : 0);
        // The peer's waits over the same span as ours after the start.
        const std::optional<double> wait = !shelf ? std::nullopt : ours ? std::optional(shelf->second) : peerWait(3s);
        if (!wait)
            return false;
        if (start && waits) {
            (ours ? start->ours : start->peer).push_back(shelf->first);
            (ours ? waits->ours : waits->peer).push_back(*wait);
        }
        return true;
    }

    //! Keeps \a sample in \a figure (when given) on \a ours' side; false when the round measured nothing.
    static bool keep(const std::optional<Sample> &sample, bool ours, Figure *figure)
    {
        if (!sample)
            return false;
        if (!figure)
            return true;
        (ours ? figure->ours : figure->peer).push_back(sample->shown ? sample->wait : std::max(sample->wait, shownNothingMs));
        if (ours && !sample->shown)
            ++figure->shownNothing;
        return true;
    }
    //! A wait where there is nothing to show, or none.
    static std::optional<Sample> shown(const std::optional<double> &wait)
    {
        return wait ? std::optional(Sample{*wait, true}) : std::nullopt;
    }

    bool writeCovers()
    {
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
        return true;
    }

    bool writeDroppedFiles()
    {
        const QDir folder(m_files.filePath(QStringLiteral("dropped")));
        if (!folder.mkpath(QStringLiteral(".")))
            return false;
        for (int i = 0; i < droppedFileCount; ++i) {
            const QString path = folder.filePath(QStringLiteral("file-%1.txt").arg(i, 4, 10, QLatin1Char('0')));
            if (!writeFile(path, QByteArrayLiteral("dropped\n"))) {
                std::fprintf(stderr, "the files to drop could not be written\n");
                return false;
            }
            m_dropped.append(QUrl::fromLocalFile(path));
        }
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

    //! Three silent players and a real one, the notch opened: the longest wait over the span
    //! from the press, and whether the real player's track showed in the notch.
    std::optional<Sample> silentPlayersRound()
    {
        QTemporaryDir home;
        if (!PrivateXdgFolders::use(home) || !writeSettings(0))
            return fail("the settings could not be written");
        SilentPlayers silent;
        FakeMprisPlayer player(QStringLiteral("tavik_stall_bench"));
        if (!startPlayers(silent, player))
            return fail("the players could not take their bus names");
        DrivenApp driven;
        if (!driven.start(QStringLiteral(TAVIKLY_LAUNCHER), {QStringLiteral("--skip-onboarding")}))
            return fail("Tavikly's main window or its accessibility never came");
        AtspiDriver::Element open;
        if (!AtspiDriver::waitUntil([&] {
                return (open = driven.atspi.find(driven.notch(), QStringLiteral("push button"), QStringLiteral("Open Tavikly Notch"))).isValid();
            }))
            return fail("the notch offered no way to open it");
        std::optional<double> wait = longestWait(driven.window, attackSpan, [&](int change) {
            if (change == 0)
                driven.atspi.doAction(open, QStringLiteral("Press"));
        });
        if (!wait)
            return std::nullopt;
        // Read once the span is over: the track was to show within it.
        const bool shown = driven.atspi.find(driven.notch(), QStringLiteral("push button"), realTitle).isValid();
        return Sample{*wait, shown};
    }

    std::optional<double> peerSilentPlayersRound()
    {
        SilentPlayers silent;
        FakeMprisPlayer player(QStringLiteral("tavik_stall_bench"));
        if (!startPlayers(silent, player))
            return fail("the players could not take their bus names");
        // Ours is measured once its notch can be opened, well past its start.
        return peerWait(attackSpan, 1s);
    }

    //! Three names that never answer, then the real player, named after them.
    static bool startPlayers(SilentPlayers &silent, FakeMprisPlayer &player)
    {
        if (!silent.start({QStringLiteral("aaa_silent_1"), QStringLiteral("aaa_silent_2"), QStringLiteral("aaa_silent_3")}))
            return false;
        player.setTrack(realTitle, {QStringLiteral("Band")}, {}, 180'000'000);
        player.setStatus(QStringLiteral("Playing"));
        return player.start();
    }

    //! 1000 files dragged onto the notch's tray: the longest wait over the span from letting go,
    //! and whether the drop was taken and the shelf kept it.
    std::optional<Sample> dropRound()
    {
        QTemporaryDir home;
        if (!PrivateXdgFolders::use(home) || !writeSettings(0))
            return fail("the settings could not be written");
        DrivenApp driven;
        if (!driven.start(QStringLiteral(TAVIKLY_LAUNCHER), {QStringLiteral("--skip-onboarding")}))
            return fail("Tavikly's main window or its accessibility never came");
        if (!AtspiDriver::waitUntil([&] {
                return driven.atspi.find(driven.notch(), QStringLiteral("push button"), QStringLiteral("Open Tavikly Notch")).isValid();
            }))
            return fail("the notch never showed");
        // Started after the main window, so that it is above it.
        const xcb_window_t source = driven.x11.startDragSource(m_dropped, QRect(100, 700, 200, 120));
        if (source == XCB_WINDOW_NONE)
            return fail("the drag source never came");
        const QPoint from = driven.x11.clientGeometry(source)->center();
        driven.x11.movePointerOnto(from, source);
        std::unique_ptr<StallProbe> probe;
        QString stalled;
        QElapsedTimer clock;
        const bool dragged = dragOntoNotch(driven, source, from, QPoint(820, 60), stalled, [&] {
            probe = std::make_unique<StallProbe>(driven.window);
            clock.start();
        }).isValid();
        if (!dragged) {
            // The app never took the drag in: a round that showed nothing, counted at its time-out.
            driven.x11.releaseButton();
            std::fprintf(stderr, "a drop showed nothing: %s\n", qPrintable(stalled));
            return Sample{shownNothingMs, false};
        }
        if (!probe->isConnected())
            return fail("the probe could not reach the X server");
        QTest::qWait(int(std::max<qint64>(0, std::chrono::milliseconds(attackSpan).count() - clock.elapsed())));
        if (probe->answered() == 0)
            return fail("no ping was answered");
        const double wait = double(probe->longestWait().count());
        probe.reset();
        return Sample{wait, driven.x11.printedLines(source).contains(QStringLiteral("dropped copy")) && storedShelfKeptTheDrop()};
    }

    //! Whether the stored shelf holds what it keeps of the drop: the files, up to its unpinned limit.
    static bool storedShelfKeptTheDrop()
    {
        const std::optional<QByteArray> stored = JsonFileDefaults(JsonFileDefaults::standardPath()).data(ShelfService::storageKey);
        const auto items = stored ? ShelfItem::decodeList(*stored, QDateTime::currentDateTime()) : std::nullopt;
        return items && items->size() == std::min<qsizetype>(droppedFileCount, ShelfService::unpinnedLimit);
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

    //! The bare window pinged over \a span, from \a settle after it maps.
    std::optional<double> peerWait(std::chrono::milliseconds span, std::chrono::milliseconds settle = 0ms)
    {
        if (!PrivateXdgFolders::use(m_peerHome))
            return fail("the peer's folders could not be made");
        const xcb_window_t window = m_x11.startClient(QStringLiteral(TAVIK_BARE_QUICK), {});
        if (window == XCB_WINDOW_NONE)
            return fail("the bare Qt Quick window never came");
        QTest::qWait(int(settle.count()));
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
    QStringList m_attacks;
    X11Fixture m_x11;
    QTemporaryDir m_files;
    QTemporaryDir m_peerHome;
    QString m_claiming;
    QString m_large;
    QList<QUrl> m_dropped;
};
} // namespace

int main(int argc, char **argv)
{
    // The notch is opened and read over accessibility, on every side alike.
    qputenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
    QGuiApplication app(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption samples(QStringLiteral("samples"), QStringLiteral("rounds after the warm-up (at least 20)"), QStringLiteral("N"),
                                     QStringLiteral("20"));
    const QString every = QStringLiteral("shelf,covers,silent,drop,calendar");
    const QCommandLineOption attacks(QStringLiteral("attacks"), QStringLiteral("the attacks to run, of ") + every, QStringLiteral("LIST"), every);
    parser.addOption(samples);
    parser.addOption(attacks);
    parser.process(app);
    const int count = std::max(20, parser.value(samples).toInt());
    QStringList chosen = parser.value(attacks).split(QLatin1Char(','), Qt::SkipEmptyParts);
    const bool calendar = chosen.removeAll(QStringLiteral("calendar")) > 0;
    Bench bench(count, chosen);
    const bool measured = chosen.isEmpty() || bench.run();
    return measured && (!calendar || CalendarStalls::run(count, QStringLiteral(TAVIKLY_LAUNCHER), QStringLiteral(TAVIK_BARE_QUICK))) ? 0 : 1;
}
