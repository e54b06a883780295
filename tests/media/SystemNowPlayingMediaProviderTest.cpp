// SPDX-License-Identifier: GPL-3.0-or-later
#include "FakeNowPlayingPlayers.h"
#include "FakeSystemWorkspace.h"
#include "ManualScheduler.h"
#include "SystemNowPlayingMediaProvider.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace std::chrono_literals;

// Drives the now playing provider through fake players, a fake workspace and a clock moved by
// hand, so neither a session bus nor real time is involved. A test puts a player into the fake,
// asks the provider for a snapshot and compares its fields, or sends a command and reads back what
// the fake recorded. The players are replaced and the workspace emptied before each test and each
// data row, while the scheduler is shared and its time runs on. A snapshot comes before a command
// that should succeed, since commands follow the player that was shown.
Q_DECLARE_METATYPE(NowPlayingPlayers::Command)

namespace
{
// The PNG signature followed by 300 filler bytes: enough to look like a cover by its start, though
// it is no decodable picture. The tests compare the bytes as they are.
const QByteArray cover = QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray(300, 'c');

// A playing player with every shown field filled in, so a test changes only what it is about. The
// position's reading time is left unset; a test that checks progress sets it itself.
NowPlayingPlayer playing(const QString &name, const QString &desktopEntry = QStringLiteral("org.example.Player"))
{
    NowPlayingPlayer player;
    player.busName = QStringLiteral("org.mpris.MediaPlayer2.") + name;
    player.identity = QStringLiteral("Example Player");
    player.desktopEntry = desktopEntry;
    player.status = NowPlayingPlayer::Status::playing;
    player.title = QStringLiteral("Song");
    player.artists = {QStringLiteral("Band"), QStringLiteral("Guest")};
    player.album = QStringLiteral("Record");
    // Microseconds, while the snapshot counts in seconds: 215'500'000 becomes 215.5, and the
    // position below becomes 12.25.
    player.lengthMicroseconds = 215'500'000;
    player.positionMicroseconds = 12'250'000;
    return player;
}
} // namespace

// The system source over players a test sets: what it shows of the shown player, and where its
// commands go.
class SystemNowPlayingMediaProviderTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void thePlayerBecomesASnapshot();
    void theArtistFallsBackToTheAlbum_data();
    void theArtistFallsBackToTheAlbum();
    void browsersAreKnownByTheirIdentifier_data();
    void browsersAreKnownByTheirIdentifier();
    void nothingToShowKeepsTheReason();
    void theSourceIsNamedAfterThePlayer_data();
    void theSourceIsNamedAfterThePlayer();
    void commandsGoToTheShownPlayer_data();
    void commandsGoToTheShownPlayer();
    void aSlowReadingAnswersOnALaterTurn();

private:
    // Declared before the players, which are built with it, so it is destroyed after them.
    ManualScheduler m_scheduler;
    FakeSystemWorkspace m_workspace;
    // Held by pointer so that init() can put a fresh set in place for each row.
    std::unique_ptr<FakeNowPlayingPlayers> m_players;
};

void SystemNowPlayingMediaProviderTest::init()
{
    // One test object serves all rows, so what an earlier row left in the workspace would
    // otherwise decide the source name in a later one. The scheduler keeps its time, which is why
    // tests compare against its now() and not a fixed moment.
    m_workspace.running.clear();
    m_workspace.folders.clear();
    m_players = std::make_unique<FakeNowPlayingPlayers>(m_scheduler);
}

void SystemNowPlayingMediaProviderTest::thePlayerBecomesASnapshot()
{
    SystemNowPlayingMediaProvider provider(*m_players, m_workspace, m_scheduler);
    // Read before the first snapshot: the provider is available from the start, but has looked at
    // nothing yet.
    QCOMPARE(provider.status(), QStringLiteral("System now playing has not been checked yet."));
    QVERIFY(provider.isAvailable());
    NowPlayingPlayer player = playing(QStringLiteral("tavik"));
    // Anchors the position to the clock. With 12.25 s read now and 3 s of playing after it, the
    // snapshot has to say 15.25.
    player.positionReadAt = m_scheduler.now();
    m_players->setPlayer(player);
    m_scheduler.advance(3s);

    const std::optional<MediaSessionSnapshot> snapshot = provider.snapshot();
    QVERIFY(snapshot);
    QCOMPARE(snapshot->sourceIdentifier, QStringLiteral("system.nowPlaying"));
    QCOMPARE(snapshot->sourceName, QStringLiteral("Example Player")); // not running, no entry: its own name
    QCOMPARE(snapshot->title, QStringLiteral("Song"));
    QCOMPARE(snapshot->artist, QStringLiteral("Band, Guest"));
    QCOMPARE(snapshot->playbackState, MediaPlaybackState::playing);
    QCOMPARE(snapshot->duration, std::optional<double>(215.5));
    // The position as estimated now: read 3 s ago while playing.
    QCOMPARE(snapshot->progress, std::optional<double>(15.25));
    QCOMPARE(snapshot->artwork, std::nullopt);
    QCOMPARE(snapshot->artworkSource, MediaArtworkSource::system);
    QVERIFY(snapshot->lastObservedAt == m_scheduler.now());
    QVERIFY(snapshot->isFromEnhancedProvider);
    // The identifier is the player's desktop entry with ".desktop" added, given even though no
    // such application is running or installed here.
    QCOMPARE(snapshot->sourceApplicationBundleID, std::optional<QString>(QStringLiteral("org.example.Player.desktop")));
    QCOMPARE(snapshot->sourceProcessIdentifier, std::nullopt);
    QCOMPARE(provider.status(), SystemNowPlayingMediaProvider::receivingMessage);

    // The cover comes with the player once the layer has read it.
    player.artwork = cover;
    m_players->setPlayer(player);
    const std::optional<MediaSessionSnapshot> withCover = provider.snapshot();
    QCOMPARE(withCover->artwork, std::optional<QByteArray>(cover));
    QCOMPARE(withCover->artworkSource, MediaArtworkSource::embedded);

    // Paused is paused, never stopped, and its position stands still; no length, no duration.
    m_players->setStatus(player.busName, NowPlayingPlayer::Status::paused);
    // Taken back from the fake because the local copy still says playing; changing that one and
    // setting it again would undo the pause. The 15.25 expected below is 12.25 plus the 3 s played
    // before the pause, and the 5 s after it add nothing.
    player = m_players->players().constFirst();
    player.lengthMicroseconds.reset();
    m_players->setPlayer(player);
    m_scheduler.advance(5s);
    const std::optional<MediaSessionSnapshot> paused = provider.snapshot();
    QCOMPARE(paused->playbackState, MediaPlaybackState::paused);
    QCOMPARE(paused->progress, std::optional<double>(15.25));
    QCOMPARE(paused->duration, std::nullopt);
}

void SystemNowPlayingMediaProviderTest::theArtistFallsBackToTheAlbum_data()
{
    QTest::addColumn<QStringList>("artists");
    QTest::addColumn<QString>("album");
    QTest::addColumn<QString>("artist");
    // The plain literals are stored as QString by Qt Test, so they match the column types.
    QTest::newRow("artists") << QStringList{QStringLiteral("A")} << "Record" << "A";
    QTest::newRow("album only") << QStringList() << "Record" << "Record";
    // An empty artist does not hold the snapshot back; the title alone is enough to show.
    QTest::newRow("neither") << QStringList() << "" << "";
}

void SystemNowPlayingMediaProviderTest::theArtistFallsBackToTheAlbum()
{
    QFETCH(QStringList, artists);
    QFETCH(QString, album);
    QFETCH(QString, artist);
    NowPlayingPlayer player = playing(QStringLiteral("tavik"));
    player.artists = artists;
    player.album = album;
    m_players->setPlayer(player);
    SystemNowPlayingMediaProvider provider(*m_players, m_workspace, m_scheduler);
    QCOMPARE(provider.snapshot()->artist, artist);
}

void SystemNowPlayingMediaProviderTest::browsersAreKnownByTheirIdentifier_data()
{
    QTest::addColumn<QString>("desktopEntry");
    QTest::addColumn<QString>("application"); // "" for none
    // Browser entries are turned into fixed identifiers, whatever the packaged name: the "-esr"
    // suffix is dropped here, and the capital in Epiphany below is lowered.
    QTest::newRow("firefox-esr") << "firefox-esr" << "org.mozilla.firefox";
    QTest::newRow("chromium") << "chromium" << "com.google.chrome";
    QTest::newRow("epiphany") << "org.gnome.Epiphany" << "org.gnome.epiphany";
    // Anything that is no known browser keeps its own entry plus ".desktop", and that ending is
    // what the last check uses to expect it outside the browser list.
    QTest::newRow("a player") << "mpv" << "mpv.desktop";
    QTest::newRow("none given") << "" << "";
    // An entry with path parts is refused as an identifier, so it gives none, just as an empty
    // entry does.
    QTest::newRow("not an id") << "../../x" << "";
}

void SystemNowPlayingMediaProviderTest::browsersAreKnownByTheirIdentifier()
{
    QFETCH(QString, desktopEntry);
    QFETCH(QString, application);
    m_players->setPlayer(playing(QStringLiteral("tavik"), desktopEntry));
    SystemNowPlayingMediaProvider provider(*m_players, m_workspace, m_scheduler);
    const std::optional<MediaSessionSnapshot> snapshot = provider.snapshot();
    // A missing identifier is read as an empty string, which lets the rows write "" for none.
    QCOMPARE(snapshot->sourceApplicationBundleID.value_or(QString()), application);
    // Each browser the system source can name is one the selection knows.
    QCOMPARE(browserBundleIdentifiers().contains(application), !application.isEmpty() && !application.endsWith(QLatin1String(".desktop")));
}

void SystemNowPlayingMediaProviderTest::nothingToShowKeepsTheReason()
{
    SystemNowPlayingMediaProvider provider(*m_players, m_workspace, m_scheduler);
    QVERIFY(!provider.snapshot());
    // The snapshot call above is what replaced the initial "not checked" status.
    QCOMPARE(provider.status(), SystemNowPlayingMediaProvider::noActiveMediaMessage);
    // A player with no title yet is there, but shows nothing.
    NowPlayingPlayer player = playing(QStringLiteral("tavik"));
    // The two results part here: no snapshot, yet the status still says that media is being
    // received, because a player is present and playing.
    player.title.clear();
    m_players->setPlayer(player);
    QVERIFY(!provider.snapshot());
    QCOMPARE(provider.status(), SystemNowPlayingMediaProvider::receivingMessage);
    // A stopped player plays nothing.
    player.title = QStringLiteral("Song");
    player.status = NowPlayingPlayer::Status::stopped;
    m_players->setPlayer(player);
    QVERIFY(!provider.snapshot());
    QCOMPARE(provider.status(), SystemNowPlayingMediaProvider::noActiveMediaMessage);
}

void SystemNowPlayingMediaProviderTest::theSourceIsNamedAfterThePlayer_data()
{
    QTest::addColumn<QList<WorkspaceApplication>>("running");
    QTest::addColumn<QString>("desktopEntry");
    QTest::addColumn<QString>("identity");
    QTest::addColumn<QString>("name");
    const QString id = QStringLiteral("org.example.Player.desktop");
    const QString entry = QStringLiteral("org.example.Player");
    // The rows walk down the order of names: the running application's, the desktop entry's Name,
    // the player's identity, the identifier, and at last the source's own.
    QTest::newRow("running application") << QList{FakeSystemWorkspace::regular(9, id, QStringLiteral("Player Window"))} << entry
                                         << "Player" << "Player Window";
    // Two applications share the identifier and only the first is asked. Its missing name leads on
    // to the entry, not to "Second".
    QTest::newRow("first running one without a name: the entry")
        << QList{FakeSystemWorkspace::regular(9, id), FakeSystemWorkspace::regular(10, id, QStringLiteral("Second"))} << entry
        << "Player" << "Entry Player";
    QTest::newRow("no window: the entry's Name") << QList<WorkspaceApplication>{} << entry << "Player" << "Entry Player";
    QTest::newRow("no entry: its own name") << QList<WorkspaceApplication>{} << "org.example.Gone" << "Player" << "Player";
    QTest::newRow("no entry, no name: the id") << QList<WorkspaceApplication>{} << "org.example.Gone" << ""
                                               << "org.example.Gone.desktop";
    QTest::newRow("nothing: the source's") << QList<WorkspaceApplication>{} << "" << "" << "Now Playing";
    // Joined to the applications folder, this text would lead back to the real file and give
    // "Entry Player". Getting "Player" shows that it was not used as a path.
    QTest::newRow("not an id: never a path") << QList<WorkspaceApplication>{} << "../applications/org.example.Player" << "Player"
                                             << "Player";
}

void SystemNowPlayingMediaProviderTest::theSourceIsNamedAfterThePlayer()
{
    QFETCH(QList<WorkspaceApplication>, running);
    QFETCH(QString, desktopEntry);
    QFETCH(QString, identity);
    QFETCH(QString, name);
    QTemporaryDir folders;
    const QString applications = folders.filePath(QStringLiteral("applications"));
    QVERIFY(QDir().mkpath(applications));
    QFile file(QDir(applications).filePath(QStringLiteral("org.example.Player.desktop")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("[Desktop Entry]\nType=Application\nName=Entry Player\nExec=true\n");
    // Closed before the provider looks, so the whole entry is on disk when it is read.
    file.close();
    // The first folder is not created, so the lookup has to pass over it and find the entry in the
    // second.
    m_workspace.folders = {QUrl::fromLocalFile(folders.filePath(QStringLiteral("empty"))), QUrl::fromLocalFile(applications)};
    m_workspace.running = running;

    NowPlayingPlayer player = playing(QStringLiteral("tavik"), desktopEntry);
    player.identity = identity;
    m_players->setPlayer(player);
    SystemNowPlayingMediaProvider provider(*m_players, m_workspace, m_scheduler);
    QCOMPARE(provider.snapshot()->sourceName, name);
    // Looked up once per player: a window that opens later does not rename it.
    m_workspace.running = {FakeSystemWorkspace::regular(11, QStringLiteral("org.example.Player.desktop"), QStringLiteral("Later"))};
    QCOMPARE(provider.snapshot()->sourceName, name);
}

void SystemNowPlayingMediaProviderTest::commandsGoToTheShownPlayer_data()
{
    QTest::addColumn<MediaCommand>("command");
    QTest::addColumn<NowPlayingPlayers::Command>("sent");
    QTest::newRow("previous") << MediaCommand::previous << NowPlayingPlayers::Command::previous;
    QTest::newRow("play/pause") << MediaCommand::playPause << NowPlayingPlayers::Command::playPause;
    QTest::newRow("next") << MediaCommand::next << NowPlayingPlayers::Command::next;
}

void SystemNowPlayingMediaProviderTest::commandsGoToTheShownPlayer()
{
    QFETCH(MediaCommand, command);
    QFETCH(NowPlayingPlayers::Command, sent);
    SystemNowPlayingMediaProvider provider(*m_players, m_workspace, m_scheduler);
    // Nothing shown yet: nowhere to send.
    QVERIFY(!provider.send(command));

    NowPlayingPlayer first = playing(QStringLiteral("first"));
    NowPlayingPlayer second = playing(QStringLiteral("second"));
    // Both are paused, so neither is preferred for playing; the order of the two calls below makes
    // "first" the one touched last.
    first.status = second.status = NowPlayingPlayer::Status::paused;
    m_players->setPlayer(second);
    m_players->setPlayer(first);
    // Taking the snapshot is what makes a player the shown one. Both carry the title "Song", so it
    // is the bus name recorded by the fake that tells which one got the command.
    QCOMPARE(provider.snapshot()->title, QStringLiteral("Song"));
    QVERIFY(provider.send(command));
    // The player touched last, not the first in name order.
    QCOMPARE(m_players->sent(), (QList<QPair<QString, NowPlayingPlayers::Command>>{{first.busName, sent}}));
    // Gone since it was shown: the command fails, and goes to no other.
    m_players->removePlayer(first.busName);
    // The second player is still there and could take the command, so the unchanged count below
    // proves that it was not redirected.
    QVERIFY(!provider.send(command));
    QCOMPARE(m_players->sent().size(), 1);
}

void SystemNowPlayingMediaProviderTest::aSlowReadingAnswersOnALaterTurn()
{
    m_players->setPlayer(playing(QStringLiteral("tavik")));
    // Two layers: the outer one is empty until an answer arrives, the inner one is empty when the
    // answer is nothing to show. Both variables stand outside the block because the second
    // callback writes to them after the provider is gone.
    std::optional<std::optional<MediaSessionSnapshot>> answered;
    int answers = 0;
    {
        SystemNowPlayingMediaProvider provider(*m_players, m_workspace, m_scheduler);
        provider.slowSnapshot([&](std::optional<MediaSessionSnapshot> snapshot) {
            answered = snapshot;
            ++answers;
        });
        // The answer must not come from within the call itself, only once the scheduler runs.
        QCOMPARE(answers, 0);
        m_scheduler.runPending();
        QCOMPARE(answers, 1);
        QCOMPARE((*answered)->title, QStringLiteral("Song"));

        // A provider gone before its turn answers nothing to show.
        provider.slowSnapshot([&](std::optional<MediaSessionSnapshot> snapshot) {
            answered = snapshot;
            ++answers;
        });
    }
    // The provider was destroyed at the end of the block with its request still waiting. The
    // callback is still owed exactly one answer, so the count goes from 1 to 2.
    m_scheduler.runPending();
    QCOMPARE(answers, 2);
    // Looks at the inner layer: the first answer left a song there, so an empty value can only
    // come from the second.
    QVERIFY(!*answered);
}

// Runs with a core application and no GUI, so no display is needed.
QTEST_GUILESS_MAIN(SystemNowPlayingMediaProviderTest)
#include "SystemNowPlayingMediaProviderTest.moc"
