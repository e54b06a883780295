// SPDX-License-Identifier: GPL-3.0-or-later
#include "FakeMprisPlayer.h"
#include "ClaimingPng.h"
#include "HostileFiles.h"
#include "ManualScheduler.h"
#include "NowPlayingTesting.h"
#include "nowplaying/MprisNowPlayingPlayers.h"
#include "nowplaying/NowPlayingArtwork.h"

#include <QBuffer>
#include <QDBusVariant>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <atomic>
#include <cmath>
#include <thread>

using namespace NowPlayingTesting;

namespace
{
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

//! A flat one-byte-a-pixel PNG of \a side × \a side: small to store, and within the allocation
//! bound when decoded, so only the pixel count stops it.
QByteArray indexedPngOf(int side)
{
    QImage image(side, side, QImage::Format_Indexed8);
    image.setColorTable({qRgb(20, 40, 60)});
    image.fill(0);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}
} // namespace

// Players that lie, flood, hang or point at hostile covers, on the test session's real bus: the
// layer keeps bounded state, logs once per player and never holds up the main thread.
class NowPlayingHostilePlayersTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanupTestCase();
    void hostileValuesAreBounded_data();
    void hostileValuesAreBounded();
    void floodsAndSilentPlayersStallNothing();
    void coverFilesAreReadOnlyWhenRegular_data();
    void coverFilesAreReadOnlyWhenRegular();
    void aCoverRewrittenForANewTrackIsReadAgain();
    void coverBytesAreDecodedWithinBounds_data();
    void coverBytesAreDecodedWithinBounds();

private:
    ManualScheduler m_clock;
    QTemporaryDir m_dir;
};

void NowPlayingHostilePlayersTest::initTestCase()
{
    if (!QDBusConnection::sessionBus().isConnected())
        QSKIP("no session bus");
    QVERIFY(m_dir.isValid());
    s_previousHandler = qInstallMessageHandler(captureLog);
}

void NowPlayingHostilePlayersTest::cleanupTestCase()
{
    if (s_previousHandler)
        qInstallMessageHandler(s_previousHandler);
}

void NowPlayingHostilePlayersTest::init()
{
    // Decoding bytes needs no bus; the others need it to themselves.
    if (!QByteArray(QTest::currentTestFunction()).startsWith("coverBytes") && !busPlayers().isEmpty())
        QSKIP(qPrintable(QStringLiteral("other media players are on this bus: ") + busPlayers().join(u' ')));
}

void NowPlayingHostilePlayersTest::hostileValuesAreBounded_data()
{
    QTest::addColumn<QVariantMap>("changed");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QStringList>("artists");
    // The player answers the metadata when asked (announced as invalidated), rather than announcing it.
    QTest::addColumn<bool>("read");

    const auto metadata = [](const QVariant &title, const QVariant &artists) {
        return QVariantMap{{QStringLiteral("Metadata"),
                            QVariantMap{{QStringLiteral("xesam:title"), title}, {QStringLiteral("xesam:artist"), artists}}}};
    };
    const QStringList one{QStringLiteral("Artist")};
    QStringList many;
    for (int i = 0; i < 10000; ++i)
        many.append(QStringLiteral("Artist %1").arg(i));

    QTest::newRow("title as a number") << metadata(42, one) << QString() << one << false;
    QTest::newRow("artist as one text") << metadata(QStringLiteral("Song"), QStringLiteral("Solo")) << QStringLiteral("Song")
                                        << QStringList{QStringLiteral("Solo")} << false;
    QTest::newRow("a 10 MB title") << metadata(QString(10 * 1024 * 1024, u'x'), one) << QString(NowPlayingPlayer::maxTextLength, u'x')
                                   << one << false;
    QTest::newRow("a 10 MB title, read") << metadata(QString(10 * 1024 * 1024, u'x'), one)
                                         << QString(NowPlayingPlayer::maxTextLength, u'x') << one << true;
    QTest::newRow("10 000 artists") << metadata(QStringLiteral("Song"), many) << QStringLiteral("Song")
                                    << many.mid(0, NowPlayingPlayer::maxArtists) << false;
    QTest::newRow("control characters") << metadata(QStringLiteral("A\aB\x1b[1mC\u0085D\nE\u009b"), QStringList{QStringLiteral("\tX\x7f")})
                                        << QStringLiteral("AB[1mCD E") << QStringList{QStringLiteral(" X")} << false;
    QTest::newRow("invalid UTF-8 as bytes") << metadata(QByteArray("\xff\xfe\xc0\x80 bad"), one) << QString() << one << false;
    QTest::newRow("a surrogate pair cut in two")
        << metadata(QString(NowPlayingPlayer::maxTextLength - 1, u'y') + QStringLiteral("\U0001F3B5"), one)
        << QString(NowPlayingPlayer::maxTextLength - 1, u'y') << one << false;
    QTest::newRow("variants in variants") << metadata(QVariant::fromValue(QDBusVariant(QVariant::fromValue(QDBusVariant(QStringLiteral("Deep"))))), one)
                                          << QStringLiteral("Deep") << one << false;
    QTest::newRow("metadata as text") << QVariantMap{{QStringLiteral("Metadata"), QStringLiteral("junk")}} << QStringLiteral("Start")
                                      << QStringList{QStringLiteral("First")} << false;
    QTest::newRow("status as a number") << QVariantMap{{QStringLiteral("PlaybackStatus"), 1}} << QStringLiteral("Start")
                                        << QStringList{QStringLiteral("First")} << false;
    QTest::newRow("unknown status") << QVariantMap{{QStringLiteral("PlaybackStatus"), QStringLiteral("Rewinding")}} << QStringLiteral("Start")
                                    << QStringList{QStringLiteral("First")} << false;
    QTest::newRow("rate not a number") << QVariantMap{{QStringLiteral("Rate"), std::nan("")}} << QStringLiteral("Start")
                                       << QStringList{QStringLiteral("First")} << false;
    QTest::newRow("rate absurd") << QVariantMap{{QStringLiteral("Rate"), -1e300}} << QStringLiteral("Start")
                                 << QStringList{QStringLiteral("First")} << false;
    QTest::newRow("position as text") << QVariantMap{{QStringLiteral("Position"), QStringLiteral("soon")}} << QStringLiteral("Start")
                                      << QStringList{QStringLiteral("First")} << false;
    QTest::newRow("length as text and negative position")
        << QVariantMap{{QStringLiteral("Metadata"), QVariantMap{{QStringLiteral("xesam:title"), QStringLiteral("Song")},
                                                                {QStringLiteral("mpris:length"), QStringLiteral("long")}}},
                       {QStringLiteral("Position"), qlonglong(-5 * second)}}
        << QStringLiteral("Song") << QStringList() << false;
}

void NowPlayingHostilePlayersTest::hostileValuesAreBounded()
{
    QFETCH(QVariantMap, changed);
    QFETCH(QString, title);
    QFETCH(QStringList, artists);
    QFETCH(bool, read);

    FakeMprisPlayer fake(QStringLiteral("tavik_hostile"));
    fake.setTrack(QStringLiteral("Start"), {QStringLiteral("First")}, {}, 60 * second);
    fake.setPositionMicroseconds(30 * second);
    fake.setStatus(QStringLiteral("Paused"));
    QVERIFY(fake.start());
    MprisNowPlayingPlayers layer(m_clock);
    QTRY_COMPARE(titleOf(layer, fake.busName()), QStringLiteral("Start"));
    const qsizetype logged = logLinesAbout(fake.busName());

    MainThreadPulse pulse;
    if (read) {
        fake.setRawMetadata(changed.value(QStringLiteral("Metadata")).toMap());
        fake.announceRaw(player, {}, {QStringLiteral("Metadata")});
    } else {
        fake.announceRaw(player, changed);
        // Announced after the hostile values, so once it shows they were handled.
        fake.announceRaw(player, {{QStringLiteral("CanGoNext"), false}});
    }
    // The player shares this thread: only the receiving side's handling is the layer's pace.
    pulse.restart();
    if (read)
        QTRY_COMPARE(find(layer, fake.busName())->title, title);
    else
        QTRY_VERIFY(!find(layer, fake.busName())->canGoNext);
    QCOMPARE_LT(pulse.longestGapMs(), paceLimitMs(50));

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

void NowPlayingHostilePlayersTest::floodsAndSilentPlayersStallNothing()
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
    QCOMPARE_LT(pulse.longestGapMs(), paceLimitMs(50));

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

void NowPlayingHostilePlayersTest::coverFilesAreReadOnlyWhenRegular_data()
{
    HostileFiles::addRows();
}

void NowPlayingHostilePlayersTest::coverFilesAreReadOnlyWhenRegular()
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
    QCOMPARE_LT(pulse.longestGapMs(), paceLimitMs(50));

    const NowPlayingPlayer read = *find(layer, fake.busName());
    QCOMPARE(read.artwork.has_value(), HostileFiles::isReadable(hostile));
    if (read.artwork) {
        const QImage cover = QImage::fromData(*read.artwork, "PNG");
        QCOMPARE(cover.size(), QSize(NowPlayingArtwork::coverSide, NowPlayingArtwork::coverSide * 600 / 800));
    }
    QCOMPARE(HostileFiles::snapshot(path), before);
}

void NowPlayingHostilePlayersTest::aCoverRewrittenForANewTrackIsReadAgain()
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

void NowPlayingHostilePlayersTest::coverBytesAreDecodedWithinBounds_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("address");
    QTest::addColumn<QSize>("size");

    const QString local = QStringLiteral("file://%1");
    QTest::newRow("a picture") << pngOf({100, 40}) << local << QSize(100, 40);
    QTest::newRow("a tall picture, fitted in") << pngOf({300, 3000}) << local << QSize(51, 512);
    QTest::newRow("a decompression bomb") << claimingPng(40000) << local << QSize();
    QTest::newRow("4096 × 4096, the most pixels taken") << indexedPngOf(4096) << local << QSize(512, 512);
    QTest::newRow("more pixels than a cover may have") << indexedPngOf(4097) << local << QSize();
    QTest::newRow("not a picture") << QByteArray("just some text") << local << QSize();
    QTest::newRow("over the size bound") << QByteArray(NowPlayingArtwork::maxFileBytes + 1, 'x') << local << QSize();
    QTest::newRow("localhost") << pngOf({10, 10}) << QStringLiteral("file://localhost%1") << QSize(10, 10);
    QTest::newRow("another host") << pngOf({10, 10}) << QStringLiteral("file://example.org%1") << QSize();
    QTest::newRow("http") << pngOf({10, 10}) << QStringLiteral("http://127.0.0.1:9%1") << QSize();
    QTest::newRow("relative") << pngOf({10, 10}) << QStringLiteral("file:cover.png%1") << QSize();
}

void NowPlayingHostilePlayersTest::coverBytesAreDecodedWithinBounds()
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

QTEST_GUILESS_MAIN(NowPlayingHostilePlayersTest)
#include "NowPlayingHostilePlayersTest.moc"
