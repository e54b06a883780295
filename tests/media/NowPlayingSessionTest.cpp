// SPDX-License-Identifier: GPL-3.0-or-later
#include "FakeMprisPlayer.h"
#include "FakeSystemWorkspace.h"
#include "ManualScheduler.h"
#include "MemoryLogSink.h"
#include "MpvSilence.h"
#include "NowPlayingScriptRunner.h"
#include "PlayerScriptMediaProviders.h"
#include "SystemNowPlayingMediaProvider.h"
#include "nowplaying/MprisNowPlayingPlayers.h"
#include "scheduler/QtScheduler.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalSocket>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

namespace
{
// Needs a connected session bus, because interface() gives null without one. initTestCase skips
// the whole class in that case, so init never gets here.
QStringList players()
{
    QStringList names = QDBusConnection::sessionBus().interface()->registeredServiceNames().value();
    // Anchored at the start and with its dots escaped, so that only names below the MPRIS prefix
    // match.
    names = names.filter(QRegularExpression(QStringLiteral("^org\\.mpris\\.MediaPlayer2\\.")));
    return names;
}
} // namespace

// The now-playing sources over the real layer, against players on the test session's bus: fakes
// that a test sets, and mpv with its MPRIS plugin.
class NowPlayingSessionTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void theSystemSourceShowsThePlayer();
    void spotifyIsReadAndDrivenOverItsBusName();
    void mpvIsShownAndPaused();

private:
    // Real timers, as the layer waits on a real bus. It is a member so that it outlives each layer
    // and provider made in the tests.
    QtScheduler m_clock;
    QTemporaryDir m_dir;
};

// A skip here skips all the tests of the class, which keeps init from asking a bus that is not
// there.
void NowPlayingSessionTest::initTestCase()
{
    if (!QDBusConnection::sessionBus().isConnected())
        QSKIP("no session bus");
}

void NowPlayingSessionTest::init()
{
    // A foreign player could be the one the system source shows, so the outcome would depend on
    // the desktop. The check runs before each test, so a player left over from the previous one
    // also leads to a skip.
    if (!players().isEmpty())
        QSKIP(qPrintable(QStringLiteral("other media players are on this bus: ") + players().join(u' ')));
}

void NowPlayingSessionTest::theSystemSourceShowsThePlayer()
{
    const QString cover = m_dir.filePath(QStringLiteral("system.png"));
    // Twice as wide as high, so the size compared below would also show a cover that was turned or
    // squared.
    QImage picture(16, 8, QImage::Format_RGB32);
    picture.fill(Qt::darkGreen);
    QVERIFY(picture.save(cover, "PNG"));
    FakeMprisPlayer player(QStringLiteral("tavik_system"), QStringLiteral("org.example.FakePlayer"));
    // MPRIS counts in microseconds: 60'000'000 becomes the 60 seconds expected of the snapshot.
    player.setTrack(QStringLiteral("Song"), {QStringLiteral("Band")}, {}, 60'000'000);
    player.setArtUrl(QUrl::fromLocalFile(cover).toString());
    player.setStatus(QStringLiteral("Playing"));
    // Track, cover and status are set before the player goes on the bus, so the first read already
    // finds them complete.
    QVERIFY(player.start());

    // Made after the player has started, so the layer has to find one that is already on the bus.
    // The Spotify test takes the other order.
    MprisNowPlayingPlayers layer(m_clock);
    FakeSystemWorkspace workspace;
    SystemNowPlayingMediaProvider provider(layer, workspace, m_clock);
    QVERIFY(provider.isAvailable());
    // An empty session stands in while there is none, so the waiting macros can compare fields
    // without dereferencing an empty optional.
    const auto snapshot = [&provider] { return provider.snapshot().value_or(MediaSessionSnapshot()); };
    // Waiting runs the event loop, without which no bus reply would be handled. Once the title is
    // there, the other fields of the player are compared at once.
    QTRY_COMPARE_WITH_TIMEOUT(snapshot().title, QStringLiteral("Song"), 10000);
    QCOMPARE(snapshot().artist, QStringLiteral("Band"));
    QCOMPARE(snapshot().duration, std::optional<double>(60));
    // The player gives its entry without the ending; the snapshot carries it with ".desktop"
    // added.
    QCOMPARE(snapshot().sourceApplicationBundleID, std::optional<QString>(QStringLiteral("org.example.FakePlayer.desktop")));
    QCOMPARE(provider.status(), SystemNowPlayingMediaProvider::receivingMessage);
    // The cover, read by the layer off the main thread, comes with the player.
    QTRY_VERIFY_WITH_TIMEOUT(snapshot().artwork.has_value(), 10000);
    QImage shown;
    QVERIFY(shown.loadFromData(*snapshot().artwork));
    QCOMPARE(shown.size(), QSize(16, 8));
    QCOMPARE(snapshot().artworkSource, MediaArtworkSource::embedded);
    // True says that there was a player to send to. The player handles the call later, so its
    // count has to be waited for.
    QVERIFY(provider.send(MediaCommand::playPause));
    QTRY_COMPARE_WITH_TIMEOUT(player.playPauseCount(), 1, 10000);

    player.stop();
    // The loss of the player is noticed through the bus, so it takes a wait; status and send
    // follow from it without another.
    QTRY_VERIFY_WITH_TIMEOUT(!provider.snapshot(), 10000);
    QCOMPARE(provider.status(), SystemNowPlayingMediaProvider::noActiveMediaMessage);
    QVERIFY(!provider.send(MediaCommand::playPause));
}

void NowPlayingSessionTest::spotifyIsReadAndDrivenOverItsBusName()
{
    // Nothing in this test runs this scheduler, so what is read and sent cannot depend on it; the
    // waiting is done on the layer's real clock.
    ManualScheduler scheduler;
    MprisNowPlayingPlayers layer(m_clock);
    NowPlayingScriptRunner runner(layer);
    SpotifyMediaProvider spotify(runner, scheduler);
    {
        // The inner block bounds the player's life: its end takes the player off the bus, which
        // the last part of the test needs. The layer exists already, so this player has to be
        // noticed as it arrives.
        FakeMprisPlayer player(QStringLiteral("spotify"), QStringLiteral("spotify"));
        player.setTrack(QStringLiteral("Track"), {QStringLiteral("A"), QStringLiteral("B")}, QStringLiteral("Album"), 215'500'000);
        player.setStatus(QStringLiteral("Paused"));
        player.setPositionMicroseconds(12'250'000);
        QVERIFY(player.start());
        // Both are asked for, since being on the bus and having a track read are separate
        // conditions.
        QTRY_VERIFY_WITH_TIMEOUT(spotify.isAvailable() && spotify.snapshot(), 10000);
        const std::optional<MediaSessionSnapshot> snapshot = spotify.snapshot();
        QCOMPARE(snapshot->title, QStringLiteral("Track"));
        // MPRIS gives artists as a list; the source joins them with a comma and a blank.
        QCOMPARE(snapshot->artist, QStringLiteral("A, B"));
        QCOMPARE(snapshot->playbackState, MediaPlaybackState::paused);
        // 215'500'000 microseconds are 215.5 seconds, and the position of 12'250'000 is 12.25.
        QCOMPARE(snapshot->duration, std::optional<double>(215.5));
        QCOMPARE(snapshot->progress, std::optional<double>(12.25));
        QVERIFY(spotify.send(MediaCommand::next));
        QVERIFY(spotify.send(MediaCommand::playPause));
        QTRY_COMPARE_WITH_TIMEOUT(player.nextCount(), 1, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(player.playPauseCount(), 1, 10000);
        // The player is still on the bus, but a stopped one gives no session.
        player.setStatus(QStringLiteral("Stopped"));
        QTRY_VERIFY_WITH_TIMEOUT(!spotify.snapshot(), 10000);
    }
    // Gone: nothing read, and a command fails (logged) instead of starting it.
    QTRY_VERIFY_WITH_TIMEOUT(!spotify.isAvailable(), 10000);
    // Made only now, so that just the two calls below are counted. The read leaves no record and
    // the failed command leaves one.
    MemoryLogSink log;
    QVERIFY(!spotify.snapshot());
    QVERIFY(!spotify.send(MediaCommand::next));
    QCOMPARE(log.records().size(), 1);
    QVERIFY(log.records().constFirst().message.startsWith(QStringLiteral("Media Apple Event failed: Spotify: ")));
}

void NowPlayingSessionTest::mpvIsShownAndPaused()
{
    if (!MpvSilence::isInstalled())
        QSKIP("mpv with mpv-mpris is not installed (scripts/install-deps.sh)");
    MpvSilence player;
    QVERIFY(player.start(m_dir.path(), QStringLiteral("Tavikly silence")));
    MprisNowPlayingPlayers layer(m_clock);
    FakeSystemWorkspace workspace;
    SystemNowPlayingMediaProvider provider(layer, workspace, m_clock);
    const auto snapshot = [&provider] { return provider.snapshot().value_or(MediaSessionSnapshot()); };
    // A real process has to start, load its file and get on the bus first, hence the longer wait.
    QTRY_COMPARE_WITH_TIMEOUT(snapshot().title, QStringLiteral("Tavikly silence"), 20000);
    QCOMPARE(snapshot().playbackState, MediaPlaybackState::playing);
    QCOMPARE(snapshot().sourceApplicationBundleID, std::optional<QString>(QStringLiteral("mpv.desktop")));

    // A change made over mpv's own control socket shows without anyone asking: another file, titled anew.
    QLocalSocket control;
    const QString socket = player.socketPath();
    // Called again and again until it succeeds. A new attempt starts only from the unconnected
    // state, because an attempt under way must be left to finish.
    const auto connected = [&control, &socket] {
        if (control.state() == QLocalSocket::UnconnectedState)
            control.connectToServer(socket);
        return control.waitForConnected(1000);
    };
    QTRY_VERIFY_WITH_TIMEOUT(connected(), 10000);
    // Sends one JSON command per line and picks the answer by its request id, since mpv also
    // writes events of its own to the same socket.
    const auto ask = [&control](int id, const QByteArray &command) -> QJsonObject {
        control.write(R"({"command":)" + command + R"(,"request_id":)" + QByteArray::number(id) + "}\n");
        QByteArray answer;
        // Looked for as plain text, so the ids stay single digits: the tag for 1 is also the
        // beginning of the tag for 10.
        const QByteArray tag = "\"request_id\":" + QByteArray::number(id);
        // An answer may arrive in pieces or behind events, so reading goes on until the tag turns
        // up, for at most ten waits of a second each.
        for (int wait = 0; wait < 10 && !answer.contains(tag); ++wait) {
            control.waitForReadyRead(1000);
            answer += control.readAll();
        }
        for (const QByteArray &line : answer.split('\n')) {
            if (line.contains(tag))
                return QJsonDocument::fromJson(line).object();
        }
        return QJsonObject();
    };
    // Loads the same file again under a forced title, so the new title is what tells that the
    // change came through.
    const QJsonObject loaded = ask(1, R"(["loadfile",")" + player.mediaPath().toUtf8() + R"(","replace","force-media-title=Second title"])");
    QCOMPARE(loaded.value(QStringLiteral("error")).toString(), QStringLiteral("success"));
    QTRY_COMPARE_WITH_TIMEOUT(snapshot().title, QStringLiteral("Second title"), 10000);

    // Play/pause pauses mpv, as mpv itself tells, and plays it again.
    QCOMPARE(ask(2, R"(["get_property","pause"])").value(QStringLiteral("data")).toBool(), false);
    QVERIFY(provider.send(MediaCommand::playPause));
    // Waiting for the snapshot first makes sure that mpv has acted before it is asked over its own
    // socket.
    QTRY_COMPARE_WITH_TIMEOUT(snapshot().playbackState, MediaPlaybackState::paused, 10000);
    QCOMPARE(ask(3, R"(["get_property","pause"])").value(QStringLiteral("data")).toBool(), true);
    // The same command as before has to do the opposite now, which shows that it toggles.
    QVERIFY(provider.send(MediaCommand::playPause));
    QTRY_COMPARE_WITH_TIMEOUT(snapshot().playbackState, MediaPlaybackState::playing, 10000);
    QCOMPARE(ask(4, R"(["get_property","pause"])").value(QStringLiteral("data")).toBool(), false);
}

QTEST_GUILESS_MAIN(NowPlayingSessionTest)
#include "NowPlayingSessionTest.moc"
