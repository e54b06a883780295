// SPDX-License-Identifier: GPL-3.0-or-later
#include "FakeProcessRunner.h"
#include "FakeSystemWorkspace.h"
#include "ManualScheduler.h"
#include "NowPlayingBridge.h"
#include "SystemNowPlayingMediaProvider.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

using namespace std::chrono_literals;

namespace
{
const QByteArray cover = QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray(300, 'c');
} // namespace

// The system source over a bridge whose runs a test answers: what it shows and how often it reads.
class SystemNowPlayingMediaProviderTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void aPayloadBecomesASnapshot();
    void theCoverIsReadOncePerTrack_data();
    void theCoverIsReadOncePerTrack();
    void theArtistFallsBackToTheAlbum_data();
    void theArtistFallsBackToTheAlbum();
    void processIdentifiersOnlyWhenTheyAreOnes_data();
    void processIdentifiersOnlyWhenTheyAreOnes();
    void coversDecodeOnlyAsStrictBase64_data();
    void coversDecodeOnlyAsStrictBase64();
    void aCoverCountsOnlyForTheTrackItWasReadWith();
    void nothingToShowKeepsTheReason();
    void theSourceIsNamedAfterThePlayer_data();
    void theSourceIsNamedAfterThePlayer();
    void commandsBecomeCodes_data();
    void commandsBecomeCodes();
    void aSlowReadingAnswersOnALaterTurn();

private:
    // Every read answers the current payload; the one with artwork adds the cover.
    void answer()
    {
        m_runner.answer = [this](const QStringList &arguments) {
            if (arguments.constFirst() == QLatin1String("send"))
                return FakeProcessRunner::printing({}, m_sendStatus);
            QJsonObject payload = m_payload;
            if (!arguments.contains(QStringLiteral("--no-artwork")) && !m_artworkData.isNull())
                payload.insert(QStringLiteral("artworkData"), m_artworkData);
            return FakeProcessRunner::printing(QString::fromUtf8(QJsonDocument(payload).toJson()));
        };
    }
    [[nodiscard]] int artworkReads() const
    {
        return int(std::count_if(m_runner.runs.cbegin(), m_runner.runs.cend(), [](const FakeProcessRunner::Run &run) {
            return run.arguments == QStringList{QStringLiteral("get"), QStringLiteral("--now")};
        }));
    }

    QTemporaryDir m_dir;
    FakeProcessRunner m_runner;
    FakeSystemWorkspace m_workspace;
    ManualScheduler m_scheduler;
    QJsonObject m_payload;
    QString m_artworkData;
    int m_sendStatus = 0;
};

void SystemNowPlayingMediaProviderTest::init()
{
    m_runner = FakeProcessRunner();
    m_workspace.running.clear();
    m_workspace.folders.clear();
    m_payload = QJsonObject{{"playing", true}, {"title", "Song"}, {"artist", "Band"}, {"album", "Record"},
                            {"duration", 215.5},  {"elapsedTime", 12.25}, {"processIdentifier", 4242},
                            {"bundleIdentifier", "org.example.Player.desktop"}};
    m_artworkData = QString::fromLatin1(cover.toBase64());
    m_sendStatus = 0;
    QFile bridge(QDir(m_dir.path()).filePath(QLatin1String(NowPlayingBridge::executableName)));
    QVERIFY(bridge.open(QIODevice::WriteOnly));
    QVERIFY(bridge.setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    answer();
}

void SystemNowPlayingMediaProviderTest::aPayloadBecomesASnapshot()
{
    NowPlayingBridge bridge(m_runner, m_dir.path());
    SystemNowPlayingMediaProvider provider(bridge, m_workspace, m_scheduler);
    QCOMPARE(provider.status(), QStringLiteral("System now playing has not been checked yet."));
    QVERIFY(provider.isAvailable());
    m_scheduler.advance(3s);

    const std::optional<MediaSessionSnapshot> snapshot = provider.snapshot();
    QVERIFY(snapshot);
    QCOMPARE(snapshot->sourceIdentifier, QStringLiteral("system.nowPlaying"));
    QCOMPARE(snapshot->sourceName, QStringLiteral("org.example.Player.desktop")); // not running, no entry
    QCOMPARE(snapshot->title, QStringLiteral("Song"));
    QCOMPARE(snapshot->artist, QStringLiteral("Band"));
    QCOMPARE(snapshot->playbackState, MediaPlaybackState::playing);
    QCOMPARE(snapshot->duration, std::optional<double>(215.5));
    QCOMPARE(snapshot->progress, std::optional<double>(12.25));
    // A new track is reported before its cover is read.
    QCOMPARE(snapshot->artwork, std::nullopt);
    QCOMPARE(snapshot->artworkSource, MediaArtworkSource::system);
    QCOMPARE(artworkReads(), 0);
    QVERIFY(snapshot->lastObservedAt == m_scheduler.now());
    QVERIFY(snapshot->isFromEnhancedProvider);
    QCOMPARE(snapshot->sourceApplicationBundleID, std::optional<QString>(QStringLiteral("org.example.Player.desktop")));
    QCOMPARE(snapshot->sourceProcessIdentifier, std::optional<qint32>(4242));
    QCOMPARE(provider.status(), NowPlayingBridge::receivingMessage);

    int announced = 0;
    provider.onChanged = [&announced] { ++announced; };
    m_scheduler.runPending();
    QCOMPARE(artworkReads(), 1);
    QCOMPARE(announced, 1);
    const std::optional<MediaSessionSnapshot> withCover = provider.snapshot();
    QCOMPARE(withCover->artwork, std::optional<QByteArray>(cover));
    QCOMPARE(withCover->artworkSource, MediaArtworkSource::embedded);

    // Paused is paused, never stopped.
    m_payload.insert(QStringLiteral("playing"), false);
    QCOMPARE(provider.snapshot()->playbackState, MediaPlaybackState::paused);
    m_scheduler.runPending();
    QCOMPARE(artworkReads(), 1);
    QCOMPARE(announced, 1);
}

void SystemNowPlayingMediaProviderTest::theCoverIsReadOncePerTrack_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QJsonValue>("value");
    QTest::addColumn<int>("reads");
    QTest::newRow("same track") << "title" << QJsonValue("Song") << 1;
    QTest::newRow("position moves") << "elapsedTime" << QJsonValue(99) << 1;
    QTest::newRow("paused") << "playing" << QJsonValue(false) << 1;
    QTest::newRow("new title") << "title" << QJsonValue("Other") << 2;
    QTest::newRow("new artist") << "artist" << QJsonValue("Other") << 2;
    QTest::newRow("album alone") << "album" << QJsonValue("Other") << 2;
    QTest::newRow("another process") << "processIdentifier" << QJsonValue(7) << 2;
    QTest::newRow("another player") << "bundleIdentifier" << QJsonValue("org.example.Other.desktop") << 2;
}

void SystemNowPlayingMediaProviderTest::theCoverIsReadOncePerTrack()
{
    QFETCH(QString, key);
    QFETCH(QJsonValue, value);
    QFETCH(int, reads);
    NowPlayingBridge bridge(m_runner, m_dir.path());
    SystemNowPlayingMediaProvider provider(bridge, m_workspace, m_scheduler);
    int announced = 0;
    provider.onChanged = [&announced] { ++announced; };
    QVERIFY(provider.snapshot());
    m_scheduler.runPending();
    QVERIFY(provider.snapshot());
    m_payload.insert(key, value);
    const std::optional<MediaSessionSnapshot> snapshot = provider.snapshot();
    QVERIFY(snapshot);
    // The same track keeps its cover; a new one is reported without, and its cover follows.
    const bool newTrack = reads == 2;
    QCOMPARE(snapshot->artwork, newTrack ? std::nullopt : std::optional<QByteArray>(cover));
    m_scheduler.runPending();
    QCOMPARE(artworkReads(), reads);
    QCOMPARE(announced, reads);
    QCOMPARE(provider.snapshot()->artwork, std::optional<QByteArray>(cover));
    // Every read but the cover's is the quick one.
    QCOMPARE(m_runner.runs.size(), 4 + reads);
}

void SystemNowPlayingMediaProviderTest::theArtistFallsBackToTheAlbum_data()
{
    QTest::addColumn<QJsonValue>("artist");
    QTest::addColumn<QJsonValue>("album");
    QTest::addColumn<QString>("shown");
    QTest::newRow("artist") << QJsonValue("Band") << QJsonValue("Record") << "Band";
    QTest::newRow("album alone") << QJsonValue(QJsonValue::Undefined) << QJsonValue("Record") << "Record";
    QTest::newRow("empty artist stays") << QJsonValue("") << QJsonValue("Record") << "";
    QTest::newRow("neither") << QJsonValue(QJsonValue::Undefined) << QJsonValue(QJsonValue::Undefined) << "";
}

void SystemNowPlayingMediaProviderTest::theArtistFallsBackToTheAlbum()
{
    QFETCH(QJsonValue, artist);
    QFETCH(QJsonValue, album);
    QFETCH(QString, shown);
    m_payload.remove(QStringLiteral("artist"));
    m_payload.remove(QStringLiteral("album"));
    if (!artist.isUndefined())
        m_payload.insert(QStringLiteral("artist"), artist);
    if (!album.isUndefined())
        m_payload.insert(QStringLiteral("album"), album);
    NowPlayingBridge bridge(m_runner, m_dir.path());
    SystemNowPlayingMediaProvider provider(bridge, m_workspace, m_scheduler);
    QCOMPARE(provider.snapshot()->artist, shown);
}

void SystemNowPlayingMediaProviderTest::processIdentifiersOnlyWhenTheyAreOnes_data()
{
    QTest::addColumn<QJsonValue>("pid");
    QTest::addColumn<std::optional<qint32>>("kept");
    QTest::addColumn<QString>("keyNumber");
    QTest::newRow("one") << QJsonValue(1) << std::optional<qint32>(1) << "1";
    QTest::newRow("zero") << QJsonValue(0) << std::optional<qint32>() << "0";
    QTest::newRow("negative") << QJsonValue(-5) << std::optional<qint32>() << "-5";
    QTest::newRow("past 32 bits") << QJsonValue(qint64(1) << 33) << std::optional<qint32>() << "8589934592";
    QTest::newRow("absent") << QJsonValue(QJsonValue::Undefined) << std::optional<qint32>() << "0";
}

void SystemNowPlayingMediaProviderTest::processIdentifiersOnlyWhenTheyAreOnes()
{
    QFETCH(QJsonValue, pid);
    QFETCH(std::optional<qint32>, kept);
    QFETCH(QString, keyNumber);
    m_payload.remove(QStringLiteral("bundleIdentifier"));
    m_payload.remove(QStringLiteral("processIdentifier"));
    if (!pid.isUndefined())
        m_payload.insert(QStringLiteral("processIdentifier"), pid);
    // An application with that number runs, and is named only for a real process id.
    m_workspace.running = {FakeSystemWorkspace::regular(1, std::nullopt, QStringLiteral("Init Player")),
                           FakeSystemWorkspace::regular(0, std::nullopt, QStringLiteral("Nobody")),
                           FakeSystemWorkspace::regular(-5, std::nullopt, QStringLiteral("Nobody"))};
    NowPlayingBridge bridge(m_runner, m_dir.path());
    SystemNowPlayingMediaProvider provider(bridge, m_workspace, m_scheduler);
    const std::optional<MediaSessionSnapshot> snapshot = provider.snapshot();
    QVERIFY(snapshot);
    QCOMPARE(snapshot->sourceProcessIdentifier, kept);
    QCOMPARE(snapshot->sourceName, kept ? QStringLiteral("Init Player") : QStringLiteral("Now Playing"));
    QVERIFY(!snapshot->sourceApplicationBundleID);

    const NowPlayingBridge::FetchResult result = bridge.fetch(false);
    QCOMPARE(SystemNowPlayingMediaProvider::trackKey(*result.payload).split(QChar(u'\0')),
             (QStringList{QString(), keyNumber, QStringLiteral("Song"), QStringLiteral("Band"), QStringLiteral("Record")}));
}

void SystemNowPlayingMediaProviderTest::coversDecodeOnlyAsStrictBase64_data()
{
    QTest::addColumn<QString>("data");
    QTest::addColumn<bool>("decodes");
    const QString good = QString::fromLatin1(cover.toBase64());
    QTest::newRow("standard") << good << true;
    QTest::newRow("line break inside") << good.left(8) + "\n" + good.mid(8) << false;
    QTest::newRow("blank at the end") << good + " " << false;
    QTest::newRow("url alphabet") << QString::fromLatin1(QByteArray("\xfb\xff\xfe", 3).toBase64(QByteArray::Base64UrlEncoding))
                                  << false;
    QTest::newRow("padding missing") << QStringLiteral("iVBORw") << false;
    QTest::newRow("not base64") << QStringLiteral("not a cover!") << false;
    QTest::newRow("past 4 MiB") << QString::fromLatin1(QByteArray(4 * 1024 * 1024 + 1, 'x').toBase64()) << false;
    QTest::newRow("exactly 4 MiB") << QString::fromLatin1(QByteArray(4 * 1024 * 1024, 'x').toBase64()) << true;
}

void SystemNowPlayingMediaProviderTest::coversDecodeOnlyAsStrictBase64()
{
    QFETCH(QString, data);
    QFETCH(bool, decodes);
    m_artworkData = data;
    NowPlayingBridge bridge(m_runner, m_dir.path());
    SystemNowPlayingMediaProvider provider(bridge, m_workspace, m_scheduler);
    int announced = 0;
    provider.onChanged = [&announced] { ++announced; };
    QVERIFY(provider.snapshot());
    m_scheduler.runPending();
    // Only a cover that reads is announced: without one the track shows as it did.
    QCOMPARE(announced, decodes ? 1 : 0);
    const std::optional<MediaSessionSnapshot> snapshot = provider.snapshot();
    QVERIFY(snapshot);
    QCOMPARE(snapshot->artwork.has_value(), decodes);
    if (decodes)
        QCOMPARE(snapshot->artwork->toBase64(), data.toLatin1());
    QCOMPARE(snapshot->artworkSource, decodes ? MediaArtworkSource::embedded : MediaArtworkSource::system);
    // A failed cover read is not repeated for the same track.
    QVERIFY(provider.snapshot());
    m_scheduler.runPending();
    QCOMPARE(artworkReads(), 1);
}

void SystemNowPlayingMediaProviderTest::aCoverCountsOnlyForTheTrackItWasReadWith()
{
    NowPlayingBridge bridge(m_runner, m_dir.path());
    std::optional<SystemNowPlayingMediaProvider> provider;
    provider.emplace(bridge, m_workspace, m_scheduler);
    int announced = 0;
    provider->onChanged = [&announced] { ++announced; };

    // Two tracks reported before the first cover read runs: one read, for the second.
    QCOMPARE(provider->snapshot()->title, QStringLiteral("Song"));
    m_payload.insert(QStringLiteral("title"), QStringLiteral("Second"));
    QCOMPARE(provider->snapshot()->title, QStringLiteral("Second"));
    m_scheduler.runPending();
    QCOMPARE(artworkReads(), 1);
    QCOMPARE(announced, 1);
    QCOMPARE(provider->snapshot()->artwork, std::optional<QByteArray>(cover));

    // The player moves on between the report and the cover read: the other track's cover is not
    // taken for the reported one, and the next report reads its own.
    m_payload.insert(QStringLiteral("title"), QStringLiteral("Third"));
    QVERIFY(!provider->snapshot()->artwork);
    m_payload.insert(QStringLiteral("title"), QStringLiteral("Fourth"));
    m_scheduler.runPending();
    QCOMPARE(artworkReads(), 2);
    QCOMPARE(announced, 1);
    const std::optional<MediaSessionSnapshot> fourth = provider->snapshot();
    QCOMPARE(fourth->title, QStringLiteral("Fourth"));
    QVERIFY(!fourth->artwork);
    m_scheduler.runPending();
    QCOMPARE(artworkReads(), 3);
    QCOMPARE(announced, 2);
    QCOMPARE(provider->snapshot()->artwork, std::optional<QByteArray>(cover));

    // A provider gone before its cover read reads nothing more.
    m_payload.insert(QStringLiteral("title"), QStringLiteral("Fifth"));
    QVERIFY(provider->snapshot());
    provider.reset();
    m_scheduler.runPending();
    QCOMPARE(artworkReads(), 3);
    QCOMPARE(announced, 2);
}

void SystemNowPlayingMediaProviderTest::nothingToShowKeepsTheReason()
{
    NowPlayingBridge bridge(m_runner, m_dir.path());
    SystemNowPlayingMediaProvider provider(bridge, m_workspace, m_scheduler);
    m_payload.insert(QStringLiteral("title"), QString());
    QVERIFY(!provider.snapshot());
    QCOMPARE(provider.status(), NowPlayingBridge::receivingMessage);
    QCOMPARE(artworkReads(), 0);

    m_runner.answer = [](const QStringList &) { return FakeProcessRunner::printing(QStringLiteral("null")); };
    QVERIFY(!provider.snapshot());
    QCOMPARE(provider.status(), NowPlayingBridge::noActiveMediaMessage);

    NowPlayingBridge missing(m_runner, m_dir.filePath(QStringLiteral("nowhere")));
    SystemNowPlayingMediaProvider without(missing, m_workspace, m_scheduler);
    QVERIFY(!without.isAvailable());
    const qsizetype runs = m_runner.runs.size();
    QVERIFY(!without.snapshot());
    QCOMPARE(without.status(), NowPlayingBridge::notBundledMessage);
    QVERIFY(!without.send(MediaCommand::playPause));
    QCOMPARE(m_runner.runs.size(), runs);
}

void SystemNowPlayingMediaProviderTest::theSourceIsNamedAfterThePlayer_data()
{
    QTest::addColumn<QList<WorkspaceApplication>>("running");
    QTest::addColumn<QString>("bundle");
    QTest::addColumn<QString>("name");
    const QString id = QStringLiteral("org.example.Player.desktop");
    QTest::newRow("running application") << QList{FakeSystemWorkspace::regular(9, id, QStringLiteral("Player Window"))} << id
                                         << "Player Window";
    QTest::newRow("first running one without a name: the entry")
        << QList{FakeSystemWorkspace::regular(9, id), FakeSystemWorkspace::regular(10, id, QStringLiteral("Second"))} << id
        << "Entry Player";
    QTest::newRow("no window: the entry's Name") << QList<WorkspaceApplication>{} << id << "Entry Player";
    QTest::newRow("no entry: the id") << QList<WorkspaceApplication>{} << "org.example.Gone.desktop"
                                      << "org.example.Gone.desktop";
    QTest::newRow("not an id: never a path") << QList<WorkspaceApplication>{} << "../applications/org.example.Player.desktop"
                                             << "../applications/org.example.Player.desktop";
}

void SystemNowPlayingMediaProviderTest::theSourceIsNamedAfterThePlayer()
{
    QFETCH(QList<WorkspaceApplication>, running);
    QFETCH(QString, bundle);
    QFETCH(QString, name);
    QTemporaryDir folders;
    const QString applications = folders.filePath(QStringLiteral("applications"));
    QVERIFY(QDir().mkpath(applications));
    QFile entry(QDir(applications).filePath(QStringLiteral("org.example.Player.desktop")));
    QVERIFY(entry.open(QIODevice::WriteOnly));
    entry.write("[Desktop Entry]\nType=Application\nName=Entry Player\nExec=true\n");
    entry.close();
    m_workspace.folders = {QUrl::fromLocalFile(folders.filePath(QStringLiteral("empty"))), QUrl::fromLocalFile(applications)};
    m_workspace.running = running;

    NowPlayingBridge bridge(m_runner, m_dir.path());
    SystemNowPlayingMediaProvider provider(bridge, m_workspace, m_scheduler);
    QCOMPARE(provider.resolveSourceName(bundle, 9), name);
    // The parent application's id stands in for a missing one, everywhere.
    m_payload.remove(QStringLiteral("bundleIdentifier"));
    m_payload.insert(QStringLiteral("parentApplicationBundleIdentifier"), bundle);
    const std::optional<MediaSessionSnapshot> snapshot = provider.snapshot();
    QCOMPARE(snapshot->sourceName, name);
    QCOMPARE(snapshot->sourceApplicationBundleID, std::optional<QString>(bundle));
}

void SystemNowPlayingMediaProviderTest::commandsBecomeCodes_data()
{
    QTest::addColumn<MediaCommand>("command");
    QTest::addColumn<QString>("code");
    QTest::newRow("previous") << MediaCommand::previous << "5";
    QTest::newRow("play/pause") << MediaCommand::playPause << "2";
    QTest::newRow("next") << MediaCommand::next << "4";
}

void SystemNowPlayingMediaProviderTest::commandsBecomeCodes()
{
    QFETCH(MediaCommand, command);
    QFETCH(QString, code);
    NowPlayingBridge bridge(m_runner, m_dir.path());
    SystemNowPlayingMediaProvider provider(bridge, m_workspace, m_scheduler);
    QVERIFY(provider.send(command));
    m_sendStatus = 1;
    QVERIFY(!provider.send(command));
    QCOMPARE(m_runner.runs.size(), 2);
    for (const FakeProcessRunner::Run &run : std::as_const(m_runner.runs))
        QCOMPARE(run.arguments, (QStringList{QStringLiteral("send"), code}));
}

void SystemNowPlayingMediaProviderTest::aSlowReadingAnswersOnALaterTurn()
{
    NowPlayingBridge bridge(m_runner, m_dir.path());
    std::optional<std::optional<MediaSessionSnapshot>> answered;
    int answers = 0;
    {
        SystemNowPlayingMediaProvider provider(bridge, m_workspace, m_scheduler);
        provider.slowSnapshot([&](std::optional<MediaSessionSnapshot> snapshot) {
            answered = snapshot;
            ++answers;
        });
        QCOMPARE(answers, 0);
        QVERIFY(m_runner.runs.isEmpty());
        m_scheduler.runPending();
        QCOMPARE(answers, 1);
        QCOMPARE((*answered)->title, QStringLiteral("Song"));

        // A provider gone before its turn answers nothing to show, and reads nothing.
        provider.slowSnapshot([&](std::optional<MediaSessionSnapshot> snapshot) {
            answered = snapshot;
            ++answers;
        });
    }
    const qsizetype runs = m_runner.runs.size();
    m_scheduler.runPending();
    QCOMPARE(answers, 2);
    QVERIFY(!*answered);
    QCOMPARE(m_runner.runs.size(), runs);
}

QTEST_GUILESS_MAIN(SystemNowPlayingMediaProviderTest)
#include "SystemNowPlayingMediaProviderTest.moc"
