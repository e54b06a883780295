// SPDX-License-Identifier: GPL-3.0-or-later
#include "FakeMprisPlayer.h"
#include "FakeNowPlayingPlayers.h"
#include "HostileFiles.h"
#include "MpvSilence.h"
#include "ManualScheduler.h"
#include "nowplaying/MprisNowPlayingPlayers.h"
#include "nowplaying/NowPlayingArtwork.h"

#include <QBuffer>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QtEndian>

#include <atomic>
#include <thread>

using namespace std::chrono_literals;

namespace
{
const QString player = QStringLiteral("org.mpris.MediaPlayer2.Player");
const QString root = QStringLiteral("org.mpris.MediaPlayer2");
constexpr qint64 second = 1'000'000;

QStringList busPlayers()
{
    return QDBusConnection::sessionBus().interface()->registeredServiceNames().value().filter(
        QRegularExpression(QStringLiteral("^org\\.mpris\\.MediaPlayer2\\.")));
}

std::optional<NowPlayingPlayer> find(const NowPlayingPlayers &layer, const QString &busName)
{
    for (const NowPlayingPlayer &candidate : layer.players())
        if (candidate.busName == busName)
            return candidate;
    return std::nullopt;
}

// The title of \a busName as the layer has it, or "<absent>" / "<unread>".
QString titleOf(const NowPlayingPlayers &layer, const QString &busName)
{
    const std::optional<NowPlayingPlayer> found = find(layer, busName);
    return !found ? QStringLiteral("<absent>") : !found->isRead ? QStringLiteral("<unread>") : found->title;
}

QString shownName(const NowPlayingPlayers &layer)
{
    const std::optional<NowPlayingPlayer> shown = layer.shownPlayer();
    return shown ? shown->busName : QString();
}

// Measures how long the main thread goes without running a timer: the longest gap is how long
// it was blocked at worst.
class MainThreadPulse
{
public:
    MainThreadPulse()
    {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            m_longest = std::max(m_longest, m_since.restart());
        });
        restart();
        m_timer.start();
    }
    void restart()
    {
        m_since.start();
        m_longest = 0;
    }
    [[nodiscard]] qint64 longestGapMs() const { return std::max(m_longest, m_since.elapsed()); }

private:
    QTimer m_timer;
    QElapsedTimer m_since;
    qint64 m_longest = 0;
};

// The layer's log lines, counted per player.
QStringList s_logLines;
QtMessageHandler s_previousHandler = nullptr;
void captureLog(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (context.category && QByteArray(context.category) == "tavikly.platform.nowplaying")
        s_logLines.append(message);
    s_previousHandler(type, context, message);
}
qsizetype logLinesAbout(const QString &busName)
{
    return std::count_if(s_logLines.cbegin(), s_logLines.cend(), [&](const QString &line) { return line.contains(busName); });
}

quint32 crc32(const QByteArray &bytes)
{
    quint32 crc = 0xffffffffu;
    for (const char byte : bytes) {
        crc ^= quint8(byte);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

QByteArray pngChunk(const char *type, const QByteArray &data)
{
    QByteArray length(4, '\0');
    qToBigEndian(quint32(data.size()), length.data());
    const QByteArray body = QByteArray(type) + data;
    QByteArray crc(4, '\0');
    qToBigEndian(crc32(body), crc.data());
    return length + body + crc;
}

// A few hundred bytes that claim a 40 000 × 40 000 RGBA picture: 6.4 GB once decoded.
QByteArray decompressionBomb()
{
    QByteArray header(13, '\0');
    qToBigEndian(quint32(40000), header.data());
    qToBigEndian(quint32(40000), header.data() + 4);
    header[8] = 8;
    header[9] = 6;
    const QByteArray zlib = qCompress(QByteArray(4096, '\0')).mid(4);
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", header) + pngChunk("IDAT", zlib) + pngChunk("IEND", {});
}

QByteArray pngOf(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}
} // namespace

// The players of the test session's real bus, followed from their own signals: fake players on
// connections of their own, and hostile ones.
class NowPlayingPlayersTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanupTestCase();
    void playersPresentAndArrivingAreRead();
    void changesAreTakenFromTheSignals();
    void positionIsEstimatedFromRateAndClock();
    void thePlayerTouchedLastIsShownAndDriven();
    void aVanishedPlayerIsForgotten();
    void mpvIsFollowedAndDriven();
    void hostileValuesAreBounded_data();
    void hostileValuesAreBounded();
    void floodsAndSilentPlayersStallNothing();
    void coverFilesAreReadOnlyWhenRegular_data();
    void coverFilesAreReadOnlyWhenRegular();
    void aCoverRewrittenForANewTrackIsReadAgain();
    void coverBytesAreDecodedWithinBounds_data();
    void coverBytesAreDecodedWithinBounds();
    void browsersAreKnownByTheirDesktopEntry_data();
    void browsersAreKnownByTheirDesktopEntry();

private:
    ManualScheduler m_clock;
    QTemporaryDir m_dir;
};

void NowPlayingPlayersTest::initTestCase()
{
    if (!QDBusConnection::sessionBus().isConnected())
        QSKIP("no session bus");
    QVERIFY(m_dir.isValid());
    s_previousHandler = qInstallMessageHandler(captureLog);
}

void NowPlayingPlayersTest::cleanupTestCase()
{
    if (s_previousHandler)
        qInstallMessageHandler(s_previousHandler);
}

void NowPlayingPlayersTest::init()
{
    // Tests that are not browser-mapping tables need the bus to themselves.
    const QByteArray function = QTest::currentTestFunction();
    if (!function.startsWith("browsers") && !function.startsWith("coverBytes") && !busPlayers().isEmpty())
        QSKIP(qPrintable(QStringLiteral("other media players are on this bus: ") + busPlayers().join(u' ')));
}

void NowPlayingPlayersTest::playersPresentAndArrivingAreRead()
{
    FakeMprisPlayer early(QStringLiteral("tavik_early"), QStringLiteral("org.example.Early"));
    early.setTrack(QStringLiteral("Early song"), {QStringLiteral("A"), QStringLiteral("B")}, QStringLiteral("Record"), 215 * second);
    early.setPositionMicroseconds(12 * second);
    early.setStatus(QStringLiteral("Playing"));
    QVERIFY(early.start());

    MprisNowPlayingPlayers layer(m_clock);
    QTRY_COMPARE(titleOf(layer, early.busName()), QStringLiteral("Early song"));
    const NowPlayingPlayer read = *find(layer, early.busName());
    QCOMPARE(read.identity, QStringLiteral("Tavikly test player"));
    QCOMPARE(read.desktopEntry, QStringLiteral("org.example.Early"));
    QCOMPARE(read.status, NowPlayingPlayer::Status::playing);
    QCOMPARE(read.artists, QStringList({QStringLiteral("A"), QStringLiteral("B")}));
    QCOMPARE(read.album, QStringLiteral("Record"));
    QCOMPARE(read.lengthMicroseconds, std::optional<qint64>(215 * second));
    QCOMPARE(read.trackId, QStringLiteral("/org/tavikly/track/1"));
    QCOMPARE(read.positionMicroseconds, std::optional<qint64>(12 * second));
    QCOMPARE(read.rate, 1.0);
    QVERIFY(read.canControl && read.canPlay && read.canPause && read.canGoNext && read.canGoPrevious);

    QSignalSpy changed(&layer, &NowPlayingPlayers::playersChanged);
    FakeMprisPlayer late(QStringLiteral("tavik_late"));
    late.setTrack(QStringLiteral("Late song"), {});
    late.setStatus(QStringLiteral("Paused"));
    QVERIFY(late.start());
    QTRY_COMPARE(titleOf(layer, late.busName()), QStringLiteral("Late song"));
    QVERIFY(!changed.isEmpty());
    QCOMPARE(layer.players().size(), 2);
}

void NowPlayingPlayersTest::changesAreTakenFromTheSignals()
{
    FakeMprisPlayer fake(QStringLiteral("tavik_changes"));
    fake.setTrack(QStringLiteral("Stored"), {QStringLiteral("Stored artist")});
    fake.setStatus(QStringLiteral("Paused"));
    QVERIFY(fake.start());
    MprisNowPlayingPlayers layer(m_clock);
    QTRY_COMPARE(titleOf(layer, fake.busName()), QStringLiteral("Stored"));

    // The values the signal carries are used: the player's stored ones still say "Stored".
    fake.announceRaw(player, {{QStringLiteral("Metadata"),
                               QVariantMap{{QStringLiteral("xesam:title"), QStringLiteral("Announced")},
                                           {QStringLiteral("xesam:artist"), QStringList{QStringLiteral("Someone")}},
                                           {QStringLiteral("mpris:trackid"), QVariant::fromValue(QDBusObjectPath("/t/2"))}}},
                              {QStringLiteral("PlaybackStatus"), QStringLiteral("Playing")}});
    QTRY_COMPARE(titleOf(layer, fake.busName()), QStringLiteral("Announced"));
    QCOMPARE(find(layer, fake.busName())->artists, QStringList{QStringLiteral("Someone")});
    QCOMPARE(find(layer, fake.busName())->status, NowPlayingPlayer::Status::playing);

    fake.announceRaw(root, {{QStringLiteral("Identity"), QStringLiteral("Renamed")}});
    QTRY_COMPARE(find(layer, fake.busName())->identity, QStringLiteral("Renamed"));

    // A property announced without its value is read again.
    fake.announceRaw(player, {}, {QStringLiteral("Metadata")});
    QTRY_COMPARE(titleOf(layer, fake.busName()), QStringLiteral("Stored"));
    QCOMPARE(find(layer, fake.busName())->artists, QStringList{QStringLiteral("Stored artist")});
}

void NowPlayingPlayersTest::positionIsEstimatedFromRateAndClock()
{
    FakeMprisPlayer fake(QStringLiteral("tavik_position"));
    fake.setTrack(QStringLiteral("Long song"), {}, {}, 60 * second);
    fake.setPositionMicroseconds(10 * second);
    fake.setStatus(QStringLiteral("Playing"));
    QVERIFY(fake.start());
    MprisNowPlayingPlayers layer(m_clock);
    QTRY_COMPARE(titleOf(layer, fake.busName()), QStringLiteral("Long song"));
    const auto estimate = [&] { return find(layer, fake.busName())->estimatedPositionMicroseconds(m_clock.now()); };

    QCOMPARE(estimate(), std::optional<qint64>(10 * second));
    m_clock.advance(5s);
    QCOMPARE(estimate(), std::optional<qint64>(15 * second));

    // A new rate counts from when it arrives, not from the last reading.
    fake.announceRaw(player, {{QStringLiteral("Rate"), 2.0}});
    QTRY_COMPARE(find(layer, fake.busName())->rate, 2.0);
    m_clock.advance(5s);
    QCOMPARE(estimate(), std::optional<qint64>(25 * second));

    fake.announceSeeked(50 * second);
    QTRY_COMPARE(estimate(), std::optional<qint64>(50 * second));
    m_clock.advance(30s);
    QCOMPARE(estimate(), std::optional<qint64>(60 * second)); // never past the length

    // Paused: the estimate stops where it was.
    fake.announceSeeked(20 * second);
    QTRY_COMPARE(estimate(), std::optional<qint64>(20 * second));
    m_clock.advance(2s);
    fake.setStatus(QStringLiteral("Paused"));
    QTRY_COMPARE(find(layer, fake.busName())->status, NowPlayingPlayer::Status::paused);
    m_clock.advance(100s);
    QCOMPARE(estimate(), std::optional<qint64>(24 * second));

    // A new track starts over, and its position is asked of the player.
    fake.setPositionMicroseconds(3 * second);
    fake.setTrack(QStringLiteral("Next song"), {}, {}, 90 * second);
    QTRY_COMPARE(titleOf(layer, fake.busName()), QStringLiteral("Next song"));
    QTRY_COMPARE(estimate(), std::optional<qint64>(3 * second));
}

void NowPlayingPlayersTest::thePlayerTouchedLastIsShownAndDriven()
{
    // Named so that name order would pick the other one.
    FakeMprisPlayer browser(QStringLiteral("tavik_zulu"), QStringLiteral("firefox-esr"));
    FakeMprisPlayer music(QStringLiteral("tavik_alpha"), QStringLiteral("mpv"));
    browser.setTrack(QStringLiteral("Tab"), {});
    music.setTrack(QStringLiteral("Track"), {});
    QVERIFY(browser.start());
    QVERIFY(music.start());
    MprisNowPlayingPlayers layer(m_clock);
    QTRY_COMPARE(titleOf(layer, browser.busName()), QStringLiteral("Tab"));
    QTRY_COMPARE(titleOf(layer, music.busName()), QStringLiteral("Track"));
    QVERIFY(!layer.shownPlayer()); // both stopped

    struct Step {
        FakeMprisPlayer *player;
        const char *status;
        FakeMprisPlayer *shown;
    };
    const Step steps[] = {
        {&browser, "Playing", &browser},
        {&music, "Playing", &music},     // the one started last
        {&music, "Paused", &browser},    // playing beats paused
        {&browser, "Paused", &browser},  // paused last
        {&music, "Playing", &music},
        {&music, "Paused", &music},      // paused last, whatever the name order
        {&browser, "Stopped", &music},
    };
    // The double keeps the same rule: the same steps show the same player there.
    FakeNowPlayingPlayers fakeLayer(m_clock);
    for (const NowPlayingPlayer &read : layer.players())
        fakeLayer.setPlayer(read);
    const auto statusOf = [&](FakeMprisPlayer *fake) { return find(layer, fake->busName())->status; };
    for (const Step &step : steps) {
        const QString status = QLatin1String(step.status);
        step.player->setStatus(status);
        const NowPlayingPlayer::Status expected = status == QLatin1String("Playing") ? NowPlayingPlayer::Status::playing
            : status == QLatin1String("Paused")                                      ? NowPlayingPlayer::Status::paused
                                                                                     : NowPlayingPlayer::Status::stopped;
        QTRY_COMPARE(statusOf(step.player), expected);
        QCOMPARE(shownName(layer), step.shown->busName());
        fakeLayer.setStatus(step.player->busName(), expected);
        QCOMPARE(shownName(fakeLayer), step.shown->busName());
    }

    music.setStatus(QStringLiteral("Stopped"));
    browser.setStatus(QStringLiteral("Paused"));
    QTRY_COMPARE(shownName(layer), browser.busName());
    QCOMPARE(NowPlaying::browserIdentifier(layer.shownPlayer()->desktopEntry), std::optional<QString>(QStringLiteral("org.mozilla.firefox")));

    QVERIFY(layer.send(layer.shownPlayer()->busName, NowPlayingPlayers::Command::playPause));
    QVERIFY(layer.send(music.busName(), NowPlayingPlayers::Command::next));
    QVERIFY(layer.send(music.busName(), NowPlayingPlayers::Command::previous));
    QVERIFY(!layer.send(QStringLiteral("org.mpris.MediaPlayer2.tavik_nobody"), NowPlayingPlayers::Command::next));
    QTRY_COMPARE(browser.playPauseCount(), 1);
    QTRY_COMPARE(music.nextCount(), 1);
    QTRY_COMPARE(music.previousCount(), 1);
    QCOMPARE(music.playPauseCount(), 0);
    QCOMPARE(browser.nextCount() + browser.previousCount(), 0);

    // Sending to a player that hangs returns at once.
    browser.setHung(true);
    MainThreadPulse pulse;
    QVERIFY(layer.send(browser.busName(), NowPlayingPlayers::Command::playPause));
    QTest::qWait(100);
    QCOMPARE_LT(pulse.longestGapMs(), 50);
    browser.setHung(false);
    QTRY_COMPARE(browser.playPauseCount(), 2);
}

void NowPlayingPlayersTest::aVanishedPlayerIsForgotten()
{
    FakeMprisPlayer fake(QStringLiteral("tavik_vanishing"));
    fake.setTrack(QStringLiteral("Gone soon"), {});
    fake.setStatus(QStringLiteral("Playing"));
    QVERIFY(fake.start());
    MprisNowPlayingPlayers layer(m_clock);
    QTRY_COMPARE(shownName(layer), fake.busName());

    QSignalSpy changed(&layer, &NowPlayingPlayers::playersChanged);
    fake.stop();
    QTRY_VERIFY(layer.players().isEmpty());
    QVERIFY(!layer.shownPlayer());
    QTRY_VERIFY(!changed.isEmpty());
    QVERIFY(!layer.send(fake.busName(), NowPlayingPlayers::Command::playPause));

    // Back under the same name, it is read afresh.
    fake.setTrack(QStringLiteral("Back again"), {});
    QVERIFY(fake.start());
    QTRY_COMPARE(titleOf(layer, fake.busName()), QStringLiteral("Back again"));
}

void NowPlayingPlayersTest::mpvIsFollowedAndDriven()
{
    if (!MpvSilence::isInstalled())
        QSKIP("mpv with mpv-mpris is not installed (scripts/install-deps.sh)");
    MprisNowPlayingPlayers layer(m_clock);
    MpvSilence mpv;
    QVERIFY(mpv.start(m_dir.path(), QStringLiteral("Tavikly silence")));
    const auto shownTitle = [&layer] {
        const std::optional<NowPlayingPlayer> shown = layer.shownPlayer();
        return shown ? shown->title : QString();
    };
    QTRY_COMPARE_WITH_TIMEOUT(shownTitle(), QStringLiteral("Tavikly silence"), 20000);
    const NowPlayingPlayer playing = *layer.shownPlayer();
    QCOMPARE(playing.desktopEntry, QStringLiteral("mpv"));
    QVERIFY(playing.isPlaying());

    // Its own signals tell the layer that it paused and played again.
    const auto status = [&layer, &playing] {
        const std::optional<NowPlayingPlayer> found = find(layer, playing.busName);
        return found ? found->status : NowPlayingPlayer::Status::stopped;
    };
    QVERIFY(layer.send(playing.busName, NowPlayingPlayers::Command::playPause));
    QTRY_COMPARE_WITH_TIMEOUT(status(), NowPlayingPlayer::Status::paused, 10000);
    QVERIFY(layer.send(playing.busName, NowPlayingPlayers::Command::playPause));
    QTRY_COMPARE_WITH_TIMEOUT(status(), NowPlayingPlayer::Status::playing, 10000);
}

void NowPlayingPlayersTest::hostileValuesAreBounded_data()
{
    QTest::addColumn<QVariantMap>("changed");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QStringList>("artists");

    const auto metadata = [](const QVariant &title, const QVariant &artists) {
        return QVariantMap{{QStringLiteral("Metadata"),
                            QVariantMap{{QStringLiteral("xesam:title"), title}, {QStringLiteral("xesam:artist"), artists}}}};
    };
    const QStringList one{QStringLiteral("Artist")};
    QStringList many;
    for (int i = 0; i < 10000; ++i)
        many.append(QStringLiteral("Artist %1").arg(i));

    QTest::newRow("title as a number") << metadata(42, one) << QString() << one;
    QTest::newRow("artist as one text") << metadata(QStringLiteral("Song"), QStringLiteral("Solo")) << QStringLiteral("Song")
                                        << QStringList{QStringLiteral("Solo")};
    QTest::newRow("a 10 MB title") << metadata(QString(10 * 1024 * 1024, u'x'), one) << QString(NowPlayingPlayer::maxTextLength, u'x')
                                   << one;
    QTest::newRow("10 000 artists") << metadata(QStringLiteral("Song"), many) << QStringLiteral("Song")
                                    << many.mid(0, NowPlayingPlayer::maxArtists);
    QTest::newRow("control characters") << metadata(QStringLiteral("A\aB\x1b[1mC\u0085D\nE\u009b"), QStringList{QStringLiteral("\tX\x7f")})
                                        << QStringLiteral("AB[1mCD E") << QStringList{QStringLiteral(" X")};
    QTest::newRow("invalid UTF-8 as bytes") << metadata(QByteArray("\xff\xfe\xc0\x80 bad"), one) << QString() << one;
    QTest::newRow("a surrogate pair cut in two")
        << metadata(QString(NowPlayingPlayer::maxTextLength - 1, u'y') + QStringLiteral("\U0001F3B5"), one)
        << QString(NowPlayingPlayer::maxTextLength - 1, u'y') << one;
    QTest::newRow("variants in variants") << metadata(QVariant::fromValue(QDBusVariant(QVariant::fromValue(QDBusVariant(QStringLiteral("Deep"))))), one)
                                          << QStringLiteral("Deep") << one;
    QTest::newRow("metadata as text") << QVariantMap{{QStringLiteral("Metadata"), QStringLiteral("junk")}} << QStringLiteral("Start")
                                      << QStringList{QStringLiteral("First")};
    QTest::newRow("status as a number") << QVariantMap{{QStringLiteral("PlaybackStatus"), 1}} << QStringLiteral("Start")
                                        << QStringList{QStringLiteral("First")};
    QTest::newRow("unknown status") << QVariantMap{{QStringLiteral("PlaybackStatus"), QStringLiteral("Rewinding")}} << QStringLiteral("Start")
                                    << QStringList{QStringLiteral("First")};
    QTest::newRow("rate not a number") << QVariantMap{{QStringLiteral("Rate"), std::nan("")}} << QStringLiteral("Start")
                                       << QStringList{QStringLiteral("First")};
    QTest::newRow("rate absurd") << QVariantMap{{QStringLiteral("Rate"), -1e300}} << QStringLiteral("Start")
                                 << QStringList{QStringLiteral("First")};
    QTest::newRow("position as text") << QVariantMap{{QStringLiteral("Position"), QStringLiteral("soon")}} << QStringLiteral("Start")
                                      << QStringList{QStringLiteral("First")};
    QTest::newRow("length as text and negative position")
        << QVariantMap{{QStringLiteral("Metadata"), QVariantMap{{QStringLiteral("xesam:title"), QStringLiteral("Song")},
                                                                {QStringLiteral("mpris:length"), QStringLiteral("long")}}},
                       {QStringLiteral("Position"), qlonglong(-5 * second)}}
        << QStringLiteral("Song") << QStringList();
}

void NowPlayingPlayersTest::hostileValuesAreBounded()
{
    QFETCH(QVariantMap, changed);
    QFETCH(QString, title);
    QFETCH(QStringList, artists);

    FakeMprisPlayer fake(QStringLiteral("tavik_hostile"));
    fake.setTrack(QStringLiteral("Start"), {QStringLiteral("First")}, {}, 60 * second);
    fake.setPositionMicroseconds(30 * second);
    fake.setStatus(QStringLiteral("Paused"));
    QVERIFY(fake.start());
    MprisNowPlayingPlayers layer(m_clock);
    QTRY_COMPARE(titleOf(layer, fake.busName()), QStringLiteral("Start"));
    const qsizetype logged = logLinesAbout(fake.busName());

    MainThreadPulse pulse;
    fake.announceRaw(player, changed);
    // Announced after the hostile values, so once it shows they were handled.
    fake.announceRaw(player, {{QStringLiteral("CanGoNext"), false}});
    QTRY_VERIFY(!find(layer, fake.busName())->canGoNext);
    QCOMPARE_LT(pulse.longestGapMs(), 50);

    const NowPlayingPlayer kept = *find(layer, fake.busName());
    QCOMPARE(kept.title, title);
    QCOMPARE(kept.artists, artists);
    QCOMPARE(kept.status, NowPlayingPlayer::Status::paused);
    QVERIFY(std::isfinite(kept.rate) && kept.rate >= 0 && kept.rate <= 1000);
    const std::optional<qint64> position = kept.estimatedPositionMicroseconds(m_clock.now());
    QVERIFY(position && *position >= 0);
    for (const QString &text : QStringList{kept.title, kept.album, kept.identity} + kept.artists) {
        QVERIFY(text.size() <= NowPlayingPlayer::maxTextLength);
        QVERIFY(std::none_of(text.cbegin(), text.cend(), [](QChar c) { return c.category() == QChar::Other_Control; }));
        QVERIFY(text.isValidUtf16());
    }
    QVERIFY(logLinesAbout(fake.busName()) - logged <= 1);
}

void NowPlayingPlayersTest::floodsAndSilentPlayersStallNothing()
{
    FakeMprisPlayer calm(QStringLiteral("tavik_calm"));
    calm.setTrack(QStringLiteral("Calm"), {});
    calm.setStatus(QStringLiteral("Playing"));
    QVERIFY(calm.start());
    FakeMprisPlayer flood(QStringLiteral("tavik_flood"));
    flood.setTrack(QStringLiteral("Flood"), {});
    QVERIFY(flood.start());
    MprisNowPlayingPlayers layer(m_clock);
    QTRY_COMPARE(titleOf(layer, calm.busName()), QStringLiteral("Calm"));
    QTRY_COMPARE(titleOf(layer, flood.busName()), QStringLiteral("Flood"));

    // A flood the main thread cannot see coming (sent before it returns to its loop) makes a
    // handful of notifications, not one per signal.
    QSignalSpy changed(&layer, &NowPlayingPlayers::playersChanged);
    constexpr int floodSize = 2000;
    const auto floodTitle = [](int i) {
        return QVariantMap{{QStringLiteral("Metadata"), QVariantMap{{QStringLiteral("xesam:title"), QStringLiteral("Flood %1").arg(i)},
                                                                    {QStringLiteral("xesam:album"), i}}}};
    };
    for (int i = 0; i < floodSize; ++i)
        flood.announceRaw(player, floodTitle(i));
    QTRY_COMPARE_WITH_TIMEOUT(titleOf(layer, flood.busName()), QStringLiteral("Flood %1").arg(floodSize - 1), 20000);
    QTest::qWait(50);
    QCOMPARE_LT(changed.count(), floodSize / 10);
    // Every one of those signals carried a bad album: one line.
    QCOMPARE(logLinesAbout(flood.busName()), 1);

    // Now all at once, from other threads: a player that never answers, one that appears and
    // vanishes hundreds of times, and the flood again. The main thread keeps its pace.
    FakeMprisPlayer silent(QStringLiteral("tavik_silent"));
    silent.setTrack(QStringLiteral("Silent"), {});
    silent.setStatus(QStringLiteral("Playing"));
    QVERIFY(silent.start());
    silent.setHung(true);

    MainThreadPulse pulse;
    std::atomic<bool> flapped = false;
    std::thread flapper([&flapped] {
        const QString connection = QStringLiteral("tavik-flapping-player");
        {
            QDBusConnection bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, connection);
            for (int i = 0; i < 300; ++i) {
                bus.registerService(QStringLiteral("org.mpris.MediaPlayer2.tavik_flapping"));
                bus.unregisterService(QStringLiteral("org.mpris.MediaPlayer2.tavik_flapping"));
            }
        }
        QDBusConnection::disconnectFromBus(connection);
        flapped = true;
    });
    std::thread flooder([&flood, &floodTitle] {
        for (int i = 0; i < floodSize; ++i)
            flood.announceRaw(player, floodTitle(floodSize + i));
    });
    QTRY_VERIFY_WITH_TIMEOUT(flapped.load(), 20000);
    flooder.join();
    flapper.join();
    QTRY_COMPARE_WITH_TIMEOUT(titleOf(layer, flood.busName()), QStringLiteral("Flood %1").arg(2 * floodSize - 1), 20000);
    QTest::qWait(200);
    QCOMPARE_LT(pulse.longestGapMs(), 50);

    QCOMPARE(titleOf(layer, QStringLiteral("org.mpris.MediaPlayer2.tavik_flapping")), QStringLiteral("<absent>"));
    QCOMPARE(titleOf(layer, silent.busName()), QStringLiteral("<unread>"));
    QCOMPARE(shownName(layer), calm.busName());
    QCOMPARE(layer.players().size(), 3);
    QCOMPARE(logLinesAbout(flood.busName()), 1);
    // Once it talks again, its next signal has it read.
    silent.setHung(false);
    silent.setStatus(QStringLiteral("Paused"));
    QTRY_COMPARE(titleOf(layer, silent.busName()), QStringLiteral("Silent"));
}

void NowPlayingPlayersTest::coverFilesAreReadOnlyWhenRegular_data()
{
    HostileFiles::addRows();
}

void NowPlayingPlayersTest::coverFilesAreReadOnlyWhenRegular()
{
    QFETCH(HostileFiles::Kind, hostile);
    const QString path = m_dir.filePath(QStringLiteral("cover-%1.png").arg(int(hostile)));
    QVERIFY(HostileFiles::make(hostile, path, pngOf({800, 600})));
    const QString before = HostileFiles::snapshot(path);
    HostileFiles::HangGuard guard(QStringLiteral("reading a cover"));

    FakeMprisPlayer fake(QStringLiteral("tavik_cover"));
    fake.setTrack(QStringLiteral("Covered"), {});
    fake.setStatus(QStringLiteral("Playing"));
    QVERIFY(fake.start());
    MprisNowPlayingPlayers layer(m_clock);
    QTRY_COMPARE(titleOf(layer, fake.busName()), QStringLiteral("Covered"));

    MainThreadPulse pulse;
    const QString url = QUrl::fromLocalFile(path).toString();
    fake.setArtUrl(url);
    fake.setTrack(QStringLiteral("Covered"), {}); // announces the metadata with its address
    QTRY_COMPARE(find(layer, fake.busName())->artworkReadFrom, url);
    QCOMPARE_LT(pulse.longestGapMs(), 50);

    const NowPlayingPlayer read = *find(layer, fake.busName());
    QCOMPARE(read.artwork.has_value(), HostileFiles::isReadable(hostile));
    if (read.artwork) {
        const QImage cover = QImage::fromData(*read.artwork, "PNG");
        QCOMPARE(cover.size(), QSize(NowPlayingArtwork::coverSide, NowPlayingArtwork::coverSide * 600 / 800));
    }
    QCOMPARE(HostileFiles::snapshot(path), before);
}

void NowPlayingPlayersTest::aCoverRewrittenForANewTrackIsReadAgain()
{
    const QString path = m_dir.filePath(QStringLiteral("reused-cover.png"));
    const auto write = [&path](QSize size) {
        QFile file(path);
        return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(pngOf(size)) > 0;
    };
    QVERIFY(write({100, 40}));
    FakeMprisPlayer fake(QStringLiteral("tavik_reused_cover"));
    fake.setArtUrl(QUrl::fromLocalFile(path).toString());
    fake.setTrack(QStringLiteral("First"), {});
    QVERIFY(fake.start());
    MprisNowPlayingPlayers layer(m_clock);
    const auto coverSize = [&] {
        const std::optional<NowPlayingPlayer> found = find(layer, fake.busName());
        return found && found->artwork ? QImage::fromData(*found->artwork, "PNG").size() : QSize();
    };
    QTRY_COMPARE(coverSize(), QSize(100, 40));

    // Same address, new picture: the player writes each track's cover to one file.
    QVERIFY(write({60, 60}));
    fake.setTrack(QStringLiteral("Second"), {});
    QTRY_COMPARE(coverSize(), QSize(60, 60));
}

void NowPlayingPlayersTest::coverBytesAreDecodedWithinBounds_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("address");
    QTest::addColumn<QSize>("size");

    const QString local = QStringLiteral("file://%1");
    QTest::newRow("a picture") << pngOf({100, 40}) << local << QSize(100, 40);
    QTest::newRow("a tall picture, fitted in") << pngOf({300, 3000}) << local << QSize(51, 512);
    QTest::newRow("a decompression bomb") << decompressionBomb() << local << QSize();
    QTest::newRow("not a picture") << QByteArray("just some text") << local << QSize();
    QTest::newRow("over the size bound") << QByteArray(NowPlayingArtwork::maxFileBytes + 1, 'x') << local << QSize();
    QTest::newRow("localhost") << pngOf({10, 10}) << QStringLiteral("file://localhost%1") << QSize(10, 10);
    QTest::newRow("another host") << pngOf({10, 10}) << QStringLiteral("file://example.org%1") << QSize();
    QTest::newRow("http") << pngOf({10, 10}) << QStringLiteral("http://127.0.0.1:9%1") << QSize();
    QTest::newRow("relative") << pngOf({10, 10}) << QStringLiteral("file:cover.png%1") << QSize();
}

void NowPlayingPlayersTest::coverBytesAreDecodedWithinBounds()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, address);
    QFETCH(QSize, size);

    const QString path = m_dir.filePath(QStringLiteral("cover-%1").arg(QTest::currentDataTag()).replace(u' ', u'-'));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();

    const NowPlayingArtwork::Result result = NowPlayingArtwork::read(address.arg(path));
    QCOMPARE(result.png.has_value(), size.isValid());
    if (result.png)
        QCOMPARE(QImage::fromData(*result.png, "PNG").size(), size);
}

void NowPlayingPlayersTest::browsersAreKnownByTheirDesktopEntry_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("browser");

    const QString chrome = QStringLiteral("com.google.chrome");
    const QString firefox = QStringLiteral("org.mozilla.firefox");
    QTest::newRow("firefox") << QStringLiteral("firefox") << firefox;
    QTest::newRow("firefox-esr") << QStringLiteral("firefox-esr") << firefox;
    QTest::newRow("with .desktop, any case") << QStringLiteral("Firefox-ESR.desktop") << firefox;
    QTest::newRow("chromium") << QStringLiteral("chromium") << chrome;
    QTest::newRow("google-chrome") << QStringLiteral("google-chrome") << chrome;
    QTest::newRow("brave-browser") << QStringLiteral("brave-browser") << QStringLiteral("com.brave.browser");
    QTest::newRow("microsoft-edge") << QStringLiteral("microsoft-edge") << QStringLiteral("com.microsoft.edgemac");
    QTest::newRow("vivaldi") << QStringLiteral("vivaldi") << QStringLiteral("com.vivaldi.vivaldi");
    QTest::newRow("opera") << QStringLiteral("opera") << QStringLiteral("com.operasoftware.opera");
    QTest::newRow("epiphany") << QStringLiteral("epiphany") << QStringLiteral("org.gnome.epiphany");
    QTest::newRow("org.gnome.Epiphany") << QStringLiteral("org.gnome.Epiphany") << QStringLiteral("org.gnome.epiphany");
    QTest::newRow("a player") << QStringLiteral("mpv") << QString();
    QTest::newRow("spotify") << QStringLiteral("spotify") << QString();
    QTest::newRow("nothing") << QString() << QString();
    QTest::newRow("a prefix only") << QStringLiteral("firefox-nightly-but-not") << QString();
}

void NowPlayingPlayersTest::browsersAreKnownByTheirDesktopEntry()
{
    QFETCH(QString, entry);
    QFETCH(QString, browser);
    QCOMPARE(NowPlaying::browserIdentifier(entry).value_or(QString()), browser);
}

QTEST_GUILESS_MAIN(NowPlayingPlayersTest)
#include "NowPlayingPlayersTest.moc"
