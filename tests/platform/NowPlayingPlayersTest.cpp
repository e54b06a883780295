// SPDX-License-Identifier: GPL-3.0-or-later
#include "FakeMprisPlayer.h"
#include "FakeNowPlayingPlayers.h"
#include "ManualScheduler.h"
#include "MpvSilence.h"
#include "NowPlayingTesting.h"
#include "nowplaying/MprisNowPlayingPlayers.h"

#include <QDBusObjectPath>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace std::chrono_literals;
using namespace NowPlayingTesting;

// The players of the test session's real bus, followed from their own signals: fake players on
// connections of their own, and mpv.
class NowPlayingPlayersTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void playersPresentAndArrivingAreRead();
    void changesAreTakenFromTheSignals();
    void positionIsEstimatedFromRateAndClock();
    void thePlayerTouchedLastIsShownAndDriven();
    void aVanishedPlayerIsForgotten();
    void itSettlesOnceThePlayersPresentAnswer();
    void mpvIsFollowedAndDriven();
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
}

void NowPlayingPlayersTest::init()
{
    // The mapping table needs no bus; the others need it to themselves.
    if (!QByteArray(QTest::currentTestFunction()).startsWith("browsers") && !busPlayers().isEmpty())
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
    QCOMPARE_LT(pulse.longestGapMs(), paceLimitMs(50));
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

void NowPlayingPlayersTest::itSettlesOnceThePlayersPresentAnswer()
{
    // Nobody there: settled as soon as the bus has listed its names.
    {
        MprisNowPlayingPlayers layer(m_clock);
        QVERIFY(!layer.hasSettled());
        QSignalSpy changed(&layer, &NowPlayingPlayers::playersChanged);
        QTRY_VERIFY(layer.hasSettled());
        QTRY_COMPARE(changed.count(), 1);
    }
    // A player present: settled once it is read, so it is there the first time anyone looks.
    FakeMprisPlayer present(QStringLiteral("tavik_present"));
    present.setTrack(QStringLiteral("Present"), {});
    present.setStatus(QStringLiteral("Playing"));
    QVERIFY(present.start());
    {
        MprisNowPlayingPlayers layer(m_clock);
        QTRY_VERIFY(layer.hasSettled());
        QCOMPARE(titleOf(layer, present.busName()), QStringLiteral("Present"));
    }
    // One that never answers holds it for half a second at most, not for its calls' time-out.
    present.setHung(true);
    MprisNowPlayingPlayers layer(m_clock);
    QElapsedTimer waited;
    waited.start();
    QTRY_VERIFY_WITH_TIMEOUT(layer.hasSettled(), 3000);
    QCOMPARE_LT(waited.elapsed(), MprisNowPlayingPlayers::settleLimitMs + 400);
    QCOMPARE(titleOf(layer, present.busName()), QStringLiteral("<unread>"));
    present.setHung(false);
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
