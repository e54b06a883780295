// SPDX-License-Identifier: GPL-3.0-or-later
#include "FakeMprisPlayer.h"
#include "FakeSystemWorkspace.h"
#include "MediaService.h"
#include "SystemNowPlayingMediaProvider.h"
#include "nowplaying/MprisNowPlayingPlayers.h"
#include "scheduler/QtScheduler.h"

#include <QDBusConnection>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

using namespace std::chrono_literals;

namespace
{
//! The real scheduler without the ticks (every delay of a second or more never comes), so only a player's change can cause a read.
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

//! The media service over the system source alone, as the application makes it: the real layer on the session bus.
struct Service {
    explicit Service(Scheduler &scheduler)
        : players(scheduler)
    {
        MediaService::Providers providers;
        providers.push_back(std::make_unique<SystemNowPlayingMediaProvider>(players, workspace, scheduler));
        service = std::make_unique<MediaService>(scheduler, std::move(providers), [] { return true; }, &players);
        service->onSnapshotUpdated = [this](const std::optional<MediaSessionSnapshot> &) { ++publications; };
    }
    [[nodiscard]] QString title() const { return service->snapshot() ? service->snapshot()->title : QString(); }

    MprisNowPlayingPlayers players;
    FakeSystemWorkspace workspace;
    std::unique_ptr<MediaService> service;
    int publications = 0;
};
} // namespace

// The media service following players on the test session's bus through the now-playing layer:
// a change a player announces is published without a tick, a burst of them at a bounded rate,
// nothing while observation is stopped; with two players the one the user touched last is shown
// and driven, and a paused browser session left alone is dropped.
class MediaServiceSessionTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void aTitleChangeIsPublishedWithoutATick();
    void aNewTrackNeverShowsTheLastOnesCover();
    void aBurstOfChangesIsPublishedAtABoundedRate();
    void nothingIsPublishedWhileStopped();
    void thePlayerPausedLastIsShownAndDriven();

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
    QVERIFY(s.service->status().startsWith(QStringLiteral("Second")));
    QCOMPARE(s.service->enhancedDetectionStatus(), SystemNowPlayingMediaProvider::receivingMessage);
    m_player->setStatus(QStringLiteral("Paused"));
    QTRY_COMPARE_WITH_TIMEOUT(s.service->snapshot()->playbackState, MediaPlaybackState::paused, 10000);
    // A player that appears playing is announced too, and wins.
    FakeMprisPlayer other(QStringLiteral("tavikservice2"));
    other.setTrack(QStringLiteral("Other"), {QStringLiteral("Someone")});
    other.setStatus(QStringLiteral("Playing"));
    QVERIFY(other.start());
    QTRY_COMPARE_WITH_TIMEOUT(s.title(), QStringLiteral("Other"), 10000);
    // Both gone: nothing plays.
    other.stop();
    m_player.reset();
    QTRY_COMPARE_WITH_TIMEOUT(s.service->status(), MediaService::nothingPlayingStatus, 10000);
    QVERIFY(!s.service->snapshot());
}

void MediaServiceSessionTest::aNewTrackNeverShowsTheLastOnesCover()
{
    QTemporaryDir dir;
    const QString firstPath = dir.filePath(QStringLiteral("first.png"));
    const QString secondPath = dir.filePath(QStringLiteral("second.png"));
    QImage picture(32, 32, QImage::Format_RGB32);
    picture.fill(Qt::darkMagenta);
    QVERIFY(picture.save(firstPath, "PNG"));
    picture = QImage(48, 16, QImage::Format_RGB32);
    picture.fill(Qt::darkYellow);
    QVERIFY(picture.save(secondPath, "PNG"));
    const auto sizeOf = [](const std::optional<QByteArray> &png) {
        QImage image;
        return png && image.loadFromData(*png) ? image.size() : QSize();
    };

    TicklessScheduler scheduler;
    Service s(scheduler);
    QList<std::pair<QString, QSize>> published;
    s.service->onSnapshotUpdated = [&](const std::optional<MediaSessionSnapshot> &snapshot) {
        if (snapshot)
            published.append({snapshot->title, sizeOf(snapshot->artwork)});
    };
    QList<MediaChangeEvent> changes;
    s.service->onPlayingItemChanged = [&changes](const MediaChangeEvent &event) { changes.append(event); };
    m_player->setArtUrl(QUrl::fromLocalFile(firstPath).toString());
    s.service->setObservationMode(MediaObservationMode::ambient);
    QTRY_VERIFY_WITH_TIMEOUT(s.title() == QLatin1String("First") && s.service->snapshot()->artwork, 10000);

    // The next track, with a cover at another address; then one that reuses the address, as
    // some players do for every track.
    m_player->setArtUrl(QUrl::fromLocalFile(secondPath).toString());
    m_player->setTrack(QStringLiteral("Second"), {QStringLiteral("Artist")}, QStringLiteral("Album"), 180'000'000);
    QTRY_COMPARE_WITH_TIMEOUT(sizeOf(s.service->snapshot()->artwork), QSize(48, 16), 10000);
    QCOMPARE(s.title(), QStringLiteral("Second"));
    QCOMPARE(s.service->snapshot()->artworkSource, MediaArtworkSource::embedded);
    picture = QImage(20, 20, QImage::Format_RGB32);
    picture.fill(Qt::darkBlue);
    QVERIFY(picture.save(secondPath, "PNG"));
    m_player->setTrack(QStringLiteral("Third"), {QStringLiteral("Artist")}, QStringLiteral("Album"), 180'000'000);
    QTRY_COMPARE_WITH_TIMEOUT(sizeOf(s.service->snapshot()->artwork), QSize(20, 20), 10000);

    // No track was ever shown with another track's cover: a new one has none until its own is read.
    for (const auto &[title, cover] : std::as_const(published)) {
        if (title == QLatin1String("Second"))
            QVERIFY2(cover.isEmpty() || cover == QSize(48, 16), qPrintable(title));
        if (title == QLatin1String("Third"))
            QVERIFY2(cover.isEmpty() || cover == QSize(20, 20), qPrintable(title));
    }
    // What played when the service started was its baseline, not a change; a cover arriving is
    // neither a new playing item nor a second one.
    QCOMPARE(changes.size(), 2);
    QCOMPARE(changes.constFirst().snapshot.title, QStringLiteral("Second"));
}

void MediaServiceSessionTest::aBurstOfChangesIsPublishedAtABoundedRate()
{
    TicklessScheduler scheduler;
    Service s(scheduler);
    s.service->setObservationMode(MediaObservationMode::ambient);
    QTRY_COMPARE_WITH_TIMEOUT(s.title(), QStringLiteral("First"), 10000);
    QTest::qWait(100);

    // 100 new titles within one second: published at most once per 50 ms, the last one shown.
    const int before = s.publications;
    QElapsedTimer clock;
    clock.start();
    for (int sent = 0; sent < 100; ++sent) {
        while (clock.elapsed() < sent * 10)
            QTest::qWait(1);
        m_player->setTrack(QStringLiteral("Burst %1").arg(sent), {QStringLiteral("Artist")});
    }
    QTRY_COMPARE_WITH_TIMEOUT(s.title(), QStringLiteral("Burst 99"), 10000);
    const qint64 span = clock.elapsed();
    const int publications = s.publications - before;
    const qint64 bound = span / MediaService::playerSignalInterval.count() + 2;
    QVERIFY2(publications >= 2 && publications <= bound,
             qPrintable(QStringLiteral("%1 publications in %2 ms").arg(publications).arg(span)));
}

void MediaServiceSessionTest::nothingIsPublishedWhileStopped()
{
    QtScheduler scheduler;
    Service s(scheduler);
    s.service->setObservationMode(MediaObservationMode::visible);
    QTRY_COMPARE_WITH_TIMEOUT(s.title(), QStringLiteral("First"), 10000);
    s.service->stopObserving();
    const int before = s.publications;
    for (int change = 0; change < 10; ++change) {
        m_player->setTrack(QStringLiteral("Change %1").arg(change), {QStringLiteral("Artist")});
        QTest::qWait(50);
    }
    // Longer than a tick: nothing comes, though the layer has followed the player.
    QTest::qWait(1500);
    QCOMPARE(s.publications - before, 0);
    QCOMPARE(s.title(), QStringLiteral("First"));
    QCOMPARE(s.players.shownPlayer()->title, QStringLiteral("Change 9"));
}

void MediaServiceSessionTest::thePlayerPausedLastIsShownAndDriven()
{
    TicklessScheduler scheduler;
    Service s(scheduler);
    s.service->setObservationMode(MediaObservationMode::visible);
    QTRY_COMPARE_WITH_TIMEOUT(s.title(), QStringLiteral("First"), 10000);

    // A browser tab plays and is paused; then the music player is paused, last.
    FakeMprisPlayer browser(QStringLiteral("tavikbrowser"), QStringLiteral("firefox-esr"));
    browser.setTrack(QStringLiteral("A video"), {QStringLiteral("A channel")});
    browser.setStatus(QStringLiteral("Playing"));
    QVERIFY(browser.start());
    QTRY_COMPARE_WITH_TIMEOUT(s.title(), QStringLiteral("A video"), 10000);
    QCOMPARE(s.service->snapshot()->sourceApplicationBundleID, std::optional<QString>(QStringLiteral("org.mozilla.firefox")));
    browser.setStatus(QStringLiteral("Paused"));
    QTRY_COMPARE_WITH_TIMEOUT(s.title(), QStringLiteral("First"), 10000);
    m_player->setStatus(QStringLiteral("Paused"));
    QTRY_COMPARE_WITH_TIMEOUT(s.service->snapshot()->playbackState, MediaPlaybackState::paused, 10000);
    // Whatever the order of their names, the one paused last is shown, and play goes to it.
    QCOMPARE(s.title(), QStringLiteral("First"));
    s.service->perform(MediaCommand::playPause);
    QTRY_COMPARE_WITH_TIMEOUT(m_player->playPauseCount(), 1, 10000);
    QCOMPARE(browser.playPauseCount(), 0);
    s.service->perform(MediaCommand::next);
    QTRY_COMPARE_WITH_TIMEOUT(m_player->nextCount(), 1, 10000);

    // The music player gone, only the paused browser session is left: with no browser tab
    // reporting, it is a leftover and nothing is shown.
    m_player.reset();
    QTRY_COMPARE_WITH_TIMEOUT(s.service->status(), MediaService::nothingPlayingStatus, 10000);
    QVERIFY(!s.service->snapshot());
    // Playing again, it is shown, and driven.
    browser.setStatus(QStringLiteral("Playing"));
    QTRY_COMPARE_WITH_TIMEOUT(s.title(), QStringLiteral("A video"), 10000);
    s.service->perform(MediaCommand::playPause);
    QTRY_COMPARE_WITH_TIMEOUT(browser.playPauseCount(), 1, 10000);
}

QTEST_GUILESS_MAIN(MediaServiceSessionTest)
#include "MediaServiceSessionTest.moc"
