// SPDX-License-Identifier: GPL-3.0-or-later
#include "FakeMprisPlayer.h"
#include "FakeSystemWorkspace.h"
#include "MediaService.h"
#include "MprisChangeWatcher.h"
#include "NowPlayingBridge.h"
#include "SystemNowPlayingMediaProvider.h"
#include "process/PosixChildProcessRunner.h"
#include "scheduler/QtScheduler.h"

#include <QDBusConnection>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <atomic>

#ifndef TAVIK_BRIDGE_FOLDER
#error "TAVIK_BRIDGE_FOLDER must name the folder the bridge is built in"
#endif

using namespace std::chrono_literals;

namespace
{
//! The real runner, counting the bridge's runs and, of them, the cover reads.
class CountingRunner final : public ChildProcessRunner
{
public:
    [[nodiscard]] ProcessOutcome run(const QString &executable, const QStringList &arguments,
                                     std::chrono::milliseconds timeout) override
    {
        ++runs;
        if (arguments == QStringList{QStringLiteral("get"), QStringLiteral("--now")})
            ++coverReads;
        return m_runner.run(executable, arguments, timeout);
    }
    std::atomic<int> runs = 0;
    std::atomic<int> coverReads = 0;

private:
    PosixChildProcessRunner m_runner;
};

//! The real scheduler without the ticks (every delay of a second or more never comes), so only a player's signal can cause a read.
class TicklessScheduler final : public Scheduler
{
public:
    Handle post(Task task) override { return m_inner.post(std::move(task)); }
    Handle after(Duration delay, Task task) override
    {
        return delay >= 1s ? Handle() : m_inner.after(delay, std::move(task));
    }
    [[nodiscard]] TimePoint now() const override { return m_inner.now(); }

private:
    QtScheduler m_inner;
};

//! The media service over the system source alone: the real bridge and the bus's signals.
struct Service {
    explicit Service(Scheduler &scheduler)
        : scheduler(scheduler)
    {
        MediaService::Providers providers;
        providers.push_back(std::make_unique<SystemNowPlayingMediaProvider>(bridge, workspace, scheduler));
        service = std::make_unique<MediaService>(scheduler, std::move(providers), [] { return true; },
                                                 std::make_unique<MprisChangeWatcher>(QDBusConnection::sessionBus()));
    }
    [[nodiscard]] QString title() const { return service->snapshot() ? service->snapshot()->title : QString(); }

    Scheduler &scheduler;
    CountingRunner runner;
    NowPlayingBridge bridge{runner, QStringLiteral(TAVIK_BRIDGE_FOLDER)};
    FakeSystemWorkspace workspace;
    std::unique_ptr<MediaService> service;
};
} // namespace

// The media service following a player on the test session's bus through the real bridge: a
// change the player announces is read at once, a burst of announcements costs a few reads, and
// nothing is read while observation is stopped.
class MediaServiceSessionTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void aTitleChangeIsPublishedWithoutATick();
    void aNewTrackIsPublishedBeforeItsCover();
    void aBurstOfSignalsCostsAFewReads();
    void nothingIsReadWhileStopped();

private:
    std::unique_ptr<FakeMprisPlayer> m_player;
};

void MediaServiceSessionTest::initTestCase()
{
    if (!QDBusConnection::sessionBus().isConnected())
        QSKIP("No session bus: run inside scripts/test-session");
}

void MediaServiceSessionTest::init()
{
    m_player = std::make_unique<FakeMprisPlayer>(QStringLiteral("tavikservice"), QStringLiteral("tavik-service-player"));
    m_player->setTrack(QStringLiteral("First"), {QStringLiteral("Artist")}, QStringLiteral("Album"), 180'000'000);
    m_player->setStatus(QStringLiteral("Playing"));
    QVERIFY(m_player->start());
}

void MediaServiceSessionTest::cleanup()
{
    m_player.reset();
}

void MediaServiceSessionTest::aTitleChangeIsPublishedWithoutATick()
{
    TicklessScheduler scheduler;
    Service s(scheduler);
    s.service->setObservationMode(MediaObservationMode::ambient);
    QTRY_COMPARE_WITH_TIMEOUT(s.title(), QStringLiteral("First"), 10000);
    m_player->setTrack(QStringLiteral("Second"), {QStringLiteral("Artist")}, QStringLiteral("Album"), 180'000'000);
    QTRY_COMPARE_WITH_TIMEOUT(s.title(), QStringLiteral("Second"), 10000);
    // A player that appears is announced too.
    FakeMprisPlayer other(QStringLiteral("tavikservice2"));
    QVERIFY(s.service->status().startsWith(QStringLiteral("Second")));
    m_player->setStatus(QStringLiteral("Paused"));
    QTRY_COMPARE_WITH_TIMEOUT(s.service->snapshot()->playbackState, MediaPlaybackState::paused, 10000);
    other.setTrack(QStringLiteral("Other"), {QStringLiteral("Someone")});
    other.setStatus(QStringLiteral("Playing"));
    QVERIFY(other.start());
    QTRY_COMPARE_WITH_TIMEOUT(s.title(), QStringLiteral("Other"), 10000);
}

void MediaServiceSessionTest::aNewTrackIsPublishedBeforeItsCover()
{
    QTemporaryDir dir;
    const QString coverPath = dir.filePath(QStringLiteral("second.png"));
    const QByteArray cover = QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray("second cover");
    QFile file(coverPath);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(cover);
    file.close();

    TicklessScheduler scheduler;
    Service s(scheduler);
    struct Publication {
        QString title;
        bool hasCover;
        int coverReads;
    };
    QList<Publication> published;
    s.service->onSnapshotUpdated = [&](const std::optional<MediaSessionSnapshot> &snapshot) {
        if (snapshot)
            published.append({snapshot->title, snapshot->artwork.has_value(), s.runner.coverReads});
    };
    QList<MediaChangeEvent> changes;
    s.service->onPlayingItemChanged = [&changes](const MediaChangeEvent &event) { changes.append(event); };
    s.service->setObservationMode(MediaObservationMode::ambient);
    QTRY_COMPARE_WITH_TIMEOUT(s.title(), QStringLiteral("First"), 10000);
    // The first track's cover read (it has none) is over before the change.
    QTRY_COMPARE_WITH_TIMEOUT(s.runner.coverReads.load(), 1, 10000);

    m_player->setArtUrl(QUrl::fromLocalFile(coverPath).toString());
    m_player->setTrack(QStringLiteral("Second"), {QStringLiteral("Artist")}, QStringLiteral("Album"), 180'000'000);
    QTRY_VERIFY_WITH_TIMEOUT(s.service->snapshot() && s.service->snapshot()->artwork, 10000);
    QCOMPARE(*s.service->snapshot()->artwork, cover);
    QCOMPARE(s.title(), QStringLiteral("Second"));

    // The new track was published before its cover was read, and once more with it.
    const auto first = std::find_if(published.cbegin(), published.cend(),
                                    [](const Publication &publication) { return publication.title == QLatin1String("Second"); });
    QVERIFY(first != published.cend());
    QVERIFY(!first->hasCover);
    QCOMPARE(first->coverReads, 1);
    QCOMPARE(s.runner.coverReads.load(), 2);
    QVERIFY(published.constLast().hasCover);
    QCOMPARE(changes.size(), 1);
    QCOMPARE(changes.constFirst().snapshot.title, QStringLiteral("Second"));
    QVERIFY(!changes.constFirst().snapshot.artwork);
}

void MediaServiceSessionTest::aBurstOfSignalsCostsAFewReads()
{
    QtScheduler scheduler;
    Service s(scheduler);
    s.service->setObservationMode(MediaObservationMode::ambient);
    QTRY_COMPARE_WITH_TIMEOUT(s.title(), QStringLiteral("First"), 10000);
    // Let the start's reads (the quick read, the cover and the read it announces, if any) and the
    // first signal's window pass.
    QTest::qWait(300);

    // 50 announcements of the same track within one second; each read is one run (the track is
    // the same, so its cover is not read again).
    const int before = s.runner.runs;
    QElapsedTimer clock;
    clock.start();
    for (int sent = 0; sent < 50; ++sent) {
        while (clock.elapsed() < sent * 20)
            QTest::qWait(1);
        m_player->setTrack(QStringLiteral("First"), {QStringLiteral("Artist")}, QStringLiteral("Album"), 180'000'000);
    }
    // The last window's request comes at most 0.25 s after the last signal; ticks are every 2 s.
    while (clock.elapsed() < 1300)
        QTest::qWait(10);
    const int runs = s.runner.runs - before;
    QVERIFY2(runs >= 2 && runs <= 6, qPrintable(QStringLiteral("%1 bridge runs").arg(runs)));
}

void MediaServiceSessionTest::nothingIsReadWhileStopped()
{
    QtScheduler scheduler;
    Service s(scheduler);
    s.service->setObservationMode(MediaObservationMode::visible);
    QTRY_COMPARE_WITH_TIMEOUT(s.title(), QStringLiteral("First"), 10000);
    // The cover read the first reading asked for belongs to it.
    QTRY_COMPARE_WITH_TIMEOUT(s.runner.coverReads.load(), 1, 10000);
    s.service->stopObserving();
    const int before = s.runner.runs;
    for (int change = 0; change < 10; ++change) {
        m_player->setTrack(QStringLiteral("Change %1").arg(change), {QStringLiteral("Artist")});
        QTest::qWait(50);
    }
    // Longer than a tick and a signal window: nothing comes.
    QTest::qWait(1500);
    QCOMPARE(s.runner.runs - before, 0);
    QCOMPARE(s.title(), QStringLiteral("First"));
}

QTEST_GUILESS_MAIN(MediaServiceSessionTest)
#include "MediaServiceSessionTest.moc"
