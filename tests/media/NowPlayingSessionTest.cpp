// SPDX-License-Identifier: GPL-3.0-or-later
#include "FakeMprisPlayer.h"
#include "FakeSystemWorkspace.h"
#include "HostileFiles.h"
#include "ManualScheduler.h"
#include "MpvSilence.h"
#include "MemoryLogSink.h"
#include "MprisScriptRunner.h"
#include "NowPlayingBridge.h"
#include "PlayerScriptMediaProviders.h"
#include "SystemNowPlayingMediaProvider.h"
#include "process/PosixChildProcessRunner.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalSocket>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

#ifndef TAVIK_BRIDGE_FOLDER
#error "TAVIK_BRIDGE_FOLDER must name the folder the bridge is built in"
#endif

namespace
{
const QByteArray pngMagic("\x89PNG\r\n\x1a\n", 8);

QStringList players()
{
    QStringList names = QDBusConnection::sessionBus().interface()->registeredServiceNames().value();
    names = names.filter(QRegularExpression(QStringLiteral("^org\\.mpris\\.MediaPlayer2\\.")));
    return names;
}
} // namespace


// The bridge program, run for real, against players on the test session's bus: fakes that a test
// sets, and mpv with its MPRIS plugin.
class NowPlayingSessionTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void withoutAPlayerThereIsNothing();
    void aPlayingPlayerBeatsAPausedOne();
    void thePayloadCarriesWhatThePlayerPublishes();
    void aPlayerThatHangsHoldsUpNoOther();
    void desktopEntriesAreCheckedBeforeUse_data();
    void desktopEntriesAreCheckedBeforeUse();
    void aLargeCoverArrivesInTime();
    void onlyALocalImageFileIsACover_data();
    void onlyALocalImageFileIsACover();
    void commandsReachTheChosenPlayer();
    void theSystemSourceShowsThePlayer();
    void spotifyIsReadAndDrivenOverItsBusName();
    void mpvIsReadAndPaused();

private:
    [[nodiscard]] NowPlayingBridge::FetchResult fetch(bool artwork) { return m_bridge.fetch(artwork); }

    PosixChildProcessRunner m_runner;
    NowPlayingBridge m_bridge{m_runner, QStringLiteral(TAVIK_BRIDGE_FOLDER)};
    QTemporaryDir m_dir;
};

void NowPlayingSessionTest::initTestCase()
{
    if (!QDBusConnection::sessionBus().isConnected())
        QSKIP("no session bus");
    QVERIFY(m_bridge.locate());
}

void NowPlayingSessionTest::init()
{
    if (!players().isEmpty())
        QSKIP(qPrintable(QStringLiteral("other media players are on this bus: ") + players().join(u' ')));
}

void NowPlayingSessionTest::withoutAPlayerThereIsNothing()
{
    const NowPlayingBridge::FetchResult result = fetch(false);
    QCOMPARE(result.message, NowPlayingBridge::noActiveMediaMessage);
    QVERIFY(!result.payload);
    // No player to send to: exit 1.
    QVERIFY(!m_bridge.send(2));
    PosixChildProcessRunner runner;
    QCOMPARE(runner.run(*m_bridge.locate(), {QStringLiteral("send"), QStringLiteral("2")}, NowPlayingBridge::sendTimeout).status, 1);
}

void NowPlayingSessionTest::aPlayingPlayerBeatsAPausedOne()
{
    FakeMprisPlayer first(QStringLiteral("tavik_a"));
    FakeMprisPlayer second(QStringLiteral("tavik_b"));
    first.setTrack(QStringLiteral("Paused one"), {});
    second.setTrack(QStringLiteral("Playing one"), {});
    first.setStatus(QStringLiteral("Paused"));
    second.setStatus(QStringLiteral("Playing"));
    QVERIFY(first.start());
    QVERIFY(second.start());
    QCOMPARE(fetch(false).payload->title, QStringLiteral("Playing one"));
    QVERIFY(fetch(false).payload->playing);
    // Both paused: the first in name order.
    second.setStatus(QStringLiteral("Paused"));
    QCOMPARE(fetch(false).payload->title, QStringLiteral("Paused one"));
    QVERIFY(!fetch(false).payload->playing);
    // Stopped players play nothing.
    first.setStatus(QStringLiteral("Stopped"));
    second.setStatus(QStringLiteral("Stopped"));
    QCOMPARE(fetch(false).message, NowPlayingBridge::noActiveMediaMessage);
}

void NowPlayingSessionTest::thePayloadCarriesWhatThePlayerPublishes()
{
    FakeMprisPlayer player(QStringLiteral("tavik_fields"), QStringLiteral("org.example.FakePlayer"));
    player.setTrack(QStringLiteral("Só \"quoted\"\n"), {QStringLiteral("A"), QStringLiteral("B")}, QStringLiteral("Record"),
                    215'500'000);
    player.setPositionMicroseconds(12'250'000);
    player.setStatus(QStringLiteral("Playing"));
    QVERIFY(player.start());

    const NowPlayingBridge::FetchResult result = fetch(false);
    QCOMPARE(result.message, NowPlayingBridge::receivingMessage);
    NowPlayingPayload expected;
    expected.playing = true;
    expected.title = QStringLiteral("Só \"quoted\"\n");
    expected.artist = QStringLiteral("A, B");
    expected.album = QStringLiteral("Record");
    expected.duration = 215.5;
    expected.elapsedTime = 12.25;
    expected.processIdentifier = QCoreApplication::applicationPid();
    expected.bundleIdentifier = QStringLiteral("org.example.FakePlayer.desktop");
    QVERIFY(result.payload);
    QCOMPARE(result.payload->title, expected.title);
    QVERIFY(*result.payload == expected);
}

void NowPlayingSessionTest::aPlayerThatHangsHoldsUpNoOther()
{
    FakeMprisPlayer stuck(QStringLiteral("tavik_a"));
    FakeMprisPlayer fine(QStringLiteral("tavik_b"));
    stuck.setTrack(QStringLiteral("Stuck"), {});
    fine.setTrack(QStringLiteral("Fine"), {});
    stuck.setStatus(QStringLiteral("Playing"));
    fine.setStatus(QStringLiteral("Paused"));
    QVERIFY(stuck.start());
    QVERIFY(fine.start());
    stuck.setHung(true);
    // Asked first, it gets one bounded call, and the quick read still ends in time with the next.
    const NowPlayingBridge::FetchResult result = fetch(false);
    QCOMPARE(result.message, NowPlayingBridge::receivingMessage);
    QCOMPARE(result.payload->title, QStringLiteral("Fine"));
    QVERIFY(m_bridge.send(4));
    QCOMPARE(fine.nextCount(), 1);
    stuck.setHung(false);
    QCOMPARE(fetch(false).payload->title, QStringLiteral("Stuck"));
}

void NowPlayingSessionTest::desktopEntriesAreCheckedBeforeUse_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<std::optional<QString>>("bundle");
    QTest::newRow("plain") << "mpv" << std::optional<QString>(QStringLiteral("mpv.desktop"));
    QTest::newRow("a path") << "../../etc/passwd" << std::optional<QString>();
    QTest::newRow("hidden name") << ".hidden" << std::optional<QString>();
    QTest::newRow("none") << "" << std::optional<QString>();
}

void NowPlayingSessionTest::desktopEntriesAreCheckedBeforeUse()
{
    QFETCH(QString, entry);
    QFETCH(std::optional<QString>, bundle);
    FakeMprisPlayer player(QStringLiteral("tavik_entry"), entry);
    player.setTrack(QStringLiteral("T"), {});
    player.setStatus(QStringLiteral("Paused"));
    QVERIFY(player.start());
    QCOMPARE(fetch(false).payload->bundleIdentifier, bundle);
}

void NowPlayingSessionTest::aLargeCoverArrivesInTime()
{
    QByteArray cover = pngMagic + QByteArray(200 * 1024, '\0');
    for (qsizetype i = pngMagic.size(); i < cover.size(); ++i)
        cover[i] = char(i * 7);
    const QString path = m_dir.filePath(QStringLiteral("cover art.png"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(cover);
    file.close();

    FakeMprisPlayer player(QStringLiteral("tavik_cover"));
    player.setTrack(QStringLiteral("With cover"), {QStringLiteral("A")});
    player.setArtUrl(QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded));
    player.setStatus(QStringLiteral("Playing"));
    QVERIFY(player.start());

    const NowPlayingBridge::FetchResult result = fetch(true);
    QCOMPARE(result.message, NowPlayingBridge::receivingMessage);
    QVERIFY(result.payload->artworkData);
    QVERIFY(!result.payload->artworkData->contains(u'\n'));
    QCOMPARE(QByteArray::fromBase64(result.payload->artworkData->toLatin1()), cover);
    // The quick read carries none.
    QVERIFY(!fetch(false).payload->artworkData);
}

void NowPlayingSessionTest::onlyALocalImageFileIsACover_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("read");
    HostileFiles::addColumn();
    using HostileFiles::Kind;
    QTest::newRow("over 4 MiB") << "big" << "" << false << Kind::regularLink;
    QTest::newRow("not an image") << "text" << "" << false << Kind::regularLink;
    QTest::newRow("a web address") << "" << "http://127.0.0.1:9/cover.png" << false << Kind::regularLink;
    QTest::newRow("a NUL in the path") << "" << "file:///tmp/a%00b.png" << false << Kind::regularLink;
    QTest::newRow("another host") << "" << "file://elsewhere/tmp/cover.png" << false << Kind::regularLink;
    QTest::newRow("a link to an image") << "link" << "" << true << Kind::regularLink;
    QTest::newRow("a link to a device") << "" << "" << false << Kind::deviceLink;
    QTest::newRow("a FIFO") << "" << "" << false << Kind::fifo;
    QTest::newRow("a socket") << "" << "" << false << Kind::socket;
    QTest::newRow("a link to a FIFO") << "" << "" << false << Kind::fifoLink;
    QTest::newRow("a sparse 1 GiB file") << "" << "" << false << Kind::sparse;
}

void NowPlayingSessionTest::onlyALocalImageFileIsACover()
{
    QFETCH(QString, name);
    QFETCH(QString, url);
    QFETCH(bool, read);
    QFETCH(HostileFiles::Kind, hostile);
    const QString path = m_dir.filePath(QStringLiteral("case-%1").arg(QTest::currentDataTag()).replace(u' ', u'-'));
    QByteArray contents = pngMagic + QByteArray(64, 'p');
    if (name == QLatin1String("big"))
        contents = pngMagic + QByteArray(4 * 1024 * 1024, 'p');
    else if (name == QLatin1String("text"))
        contents = "just some text";
    if (url.isEmpty()) {
        QVERIFY(HostileFiles::make(hostile, path, contents));
        url = QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded);
    }
    const QString before = HostileFiles::snapshot(path);

    FakeMprisPlayer player(QStringLiteral("tavik_hostile"));
    player.setTrack(QStringLiteral("T"), {});
    player.setArtUrl(url);
    player.setStatus(QStringLiteral("Playing"));
    QVERIFY(player.start());
    const NowPlayingBridge::FetchResult result = fetch(true);
    QCOMPARE(result.message, NowPlayingBridge::receivingMessage);
    QCOMPARE(result.payload->artworkData.has_value(), read);
    if (read)
        QCOMPARE(QByteArray::fromBase64(result.payload->artworkData->toLatin1()), contents);
    QCOMPARE(HostileFiles::snapshot(path), before);
}

void NowPlayingSessionTest::commandsReachTheChosenPlayer()
{
    FakeMprisPlayer paused(QStringLiteral("tavik_a"));
    FakeMprisPlayer playing(QStringLiteral("tavik_b"));
    paused.setTrack(QStringLiteral("P"), {});
    playing.setTrack(QStringLiteral("Q"), {});
    paused.setStatus(QStringLiteral("Paused"));
    playing.setStatus(QStringLiteral("Playing"));
    QVERIFY(paused.start());
    QVERIFY(playing.start());
    QVERIFY(m_bridge.send(2));
    QVERIFY(m_bridge.send(4));
    QVERIFY(m_bridge.send(5));
    QVERIFY(m_bridge.send(5));
    QCOMPARE(playing.playPauseCount(), 1);
    QCOMPARE(playing.nextCount(), 1);
    QCOMPARE(playing.previousCount(), 2);
    QCOMPARE(paused.playPauseCount() + paused.nextCount() + paused.previousCount(), 0);
    // A code the bridge does not know is refused before any player is asked.
    QVERIFY(!m_bridge.send(9));
    PosixChildProcessRunner runner;
    const ProcessOutcome unknown = runner.run(*m_bridge.locate(), {QStringLiteral("send"), QStringLiteral("3")}, NowPlayingBridge::sendTimeout);
    QCOMPARE(unknown.status, 2);
    QCOMPARE(unknown.standardError, QStringLiteral("unsupported command 3\n"));
    QCOMPARE(playing.playPauseCount() + playing.nextCount() + playing.previousCount(), 4);
}

void NowPlayingSessionTest::theSystemSourceShowsThePlayer()
{
    const QString cover = m_dir.filePath(QStringLiteral("system.png"));
    QFile file(cover);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(pngMagic + "system");
    file.close();
    FakeMprisPlayer player(QStringLiteral("tavik_system"), QStringLiteral("org.example.FakePlayer"));
    player.setTrack(QStringLiteral("Song"), {QStringLiteral("Band")}, {}, 60'000'000);
    player.setArtUrl(QUrl::fromLocalFile(cover).toString());
    player.setStatus(QStringLiteral("Playing"));
    QVERIFY(player.start());

    FakeSystemWorkspace workspace;
    ManualScheduler scheduler;
    SystemNowPlayingMediaProvider provider(m_bridge, workspace, scheduler);
    QVERIFY(provider.isAvailable());
    const std::optional<MediaSessionSnapshot> snapshot = provider.snapshot();
    QVERIFY(snapshot);
    QCOMPARE(snapshot->title, QStringLiteral("Song"));
    QCOMPARE(snapshot->artist, QStringLiteral("Band"));
    QCOMPARE(snapshot->duration, std::optional<double>(60));
    QCOMPARE(snapshot->sourceName, QStringLiteral("org.example.FakePlayer.desktop"));
    QCOMPARE(snapshot->sourceProcessIdentifier, std::optional<qint32>(qint32(QCoreApplication::applicationPid())));
    // The cover is read on a later turn, and announced.
    QVERIFY(!snapshot->artwork);
    int announced = 0;
    provider.onChanged = [&announced] { ++announced; };
    scheduler.runPending();
    QCOMPARE(announced, 1);
    const std::optional<MediaSessionSnapshot> withCover = provider.snapshot();
    QCOMPARE(withCover->artwork, std::optional<QByteArray>(pngMagic + "system"));
    QCOMPARE(withCover->artworkSource, MediaArtworkSource::embedded);
    QVERIFY(provider.send(MediaCommand::playPause));
    QCOMPARE(player.playPauseCount(), 1);
}

void NowPlayingSessionTest::spotifyIsReadAndDrivenOverItsBusName()
{
    ManualScheduler scheduler;
    MprisScriptRunner runner;
    SpotifyMediaProvider spotify(runner, scheduler);
    {
        FakeMprisPlayer player(QStringLiteral("spotify"), QStringLiteral("spotify"));
        player.setTrack(QStringLiteral("Track"), {QStringLiteral("A"), QStringLiteral("B")}, QStringLiteral("Album"), 215'500'000);
        player.setPositionMicroseconds(12'250'000);
        player.setStatus(QStringLiteral("Playing"));
        QVERIFY(player.start());
        QVERIFY(spotify.isAvailable());
        const std::optional<MediaSessionSnapshot> snapshot = spotify.snapshot();
        QVERIFY(snapshot);
        QCOMPARE(snapshot->title, QStringLiteral("Track"));
        QCOMPARE(snapshot->artist, QStringLiteral("A, B"));
        QCOMPARE(snapshot->playbackState, MediaPlaybackState::playing);
        QCOMPARE(snapshot->duration, std::optional<double>(215.5));
        QCOMPARE(snapshot->progress, std::optional<double>(12.25));
        QVERIFY(spotify.send(MediaCommand::next));
        QVERIFY(spotify.send(MediaCommand::playPause));
        QCOMPARE(player.nextCount(), 1);
        QCOMPARE(player.playPauseCount(), 1);
        player.setStatus(QStringLiteral("Stopped"));
        QVERIFY(!spotify.snapshot());
    }
    // Gone: nothing read, and a command fails (logged) instead of starting it.
    MemoryLogSink log;
    QVERIFY(!spotify.isAvailable());
    QVERIFY(!spotify.snapshot());
    QVERIFY(!spotify.send(MediaCommand::next));
    QCOMPARE(log.records().size(), 1);
    QVERIFY(log.records().constFirst().message.startsWith(QStringLiteral("Media Apple Event failed: Spotify: ")));
}

void NowPlayingSessionTest::mpvIsReadAndPaused()
{
    if (!MpvSilence::isInstalled())
        QSKIP("mpv with mpv-mpris is not installed (scripts/install-deps.sh)");
    MpvSilence player;
    QVERIFY(player.start(m_dir.path(), QStringLiteral("Tavikly silence")));
    const QString media = player.mediaPath();
    const QString socket = player.socketPath();
    const auto title = [this] {
        const NowPlayingBridge::FetchResult result = fetch(false);
        return result.payload ? result.payload->title : result.message;
    };
    QTRY_COMPARE_WITH_TIMEOUT(title(), QStringLiteral("Tavikly silence"), 20000);
    const NowPlayingBridge::FetchResult playing = fetch(false);
    QVERIFY(playing.payload->playing);
    QCOMPARE(playing.payload->bundleIdentifier, std::optional<QString>(QStringLiteral("mpv.desktop")));
    QCOMPARE(playing.payload->processIdentifier, std::optional<qint64>(player.processId()));

    // A change made over mpv's own control socket shows in the next read: another file, titled anew.
    QLocalSocket control;
    const auto connected = [&control, &socket] {
        if (control.state() == QLocalSocket::UnconnectedState)
            control.connectToServer(socket);
        return control.waitForConnected(1000);
    };
    QTRY_VERIFY_WITH_TIMEOUT(connected(), 10000);
    const auto ask = [&control](int id, const QByteArray &command) -> QJsonObject {
        control.write(R"({"command":)" + command + R"(,"request_id":)" + QByteArray::number(id) + "}\n");
        QByteArray answer;
        const QByteArray tag = "\"request_id\":" + QByteArray::number(id);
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
    const QJsonObject loaded = ask(1, R"(["loadfile",")" + media.toUtf8() + R"(","replace","force-media-title=Second title"])");
    QCOMPARE(loaded.value(QStringLiteral("error")).toString(), QStringLiteral("success"));
    QTRY_COMPARE_WITH_TIMEOUT(title(), QStringLiteral("Second title"), 10000);

    // "send 2" pauses mpv, as mpv itself tells, and plays it again.
    QCOMPARE(ask(2, R"(["get_property","pause"])").value(QStringLiteral("data")).toBool(), false);
    QVERIFY(m_bridge.send(2));
    QTRY_VERIFY_WITH_TIMEOUT(!fetch(false).payload->playing, 10000);
    QCOMPARE(ask(3, R"(["get_property","pause"])").value(QStringLiteral("data")).toBool(), true);
    QVERIFY(m_bridge.send(2));
    QTRY_VERIFY_WITH_TIMEOUT(fetch(false).payload->playing, 10000);
    QCOMPARE(ask(4, R"(["get_property","pause"])").value(QStringLiteral("data")).toBool(), false);
}

QTEST_GUILESS_MAIN(NowPlayingSessionTest)
#include "NowPlayingSessionTest.moc"
