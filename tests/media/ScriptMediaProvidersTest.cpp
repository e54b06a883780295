// SPDX-License-Identifier: GPL-3.0-or-later
#include "BrowserTabMediaProvider.h"
#include "ManualScheduler.h"
#include "MediaScriptRunner.h"
#include "MediaScripts.h"
#include "MemoryLogSink.h"
#include "FakeNowPlayingPlayers.h"
#include "NowPlayingScriptRunner.h"
#include "PlayerScriptMediaProviders.h"

#include <QHash>
#include <QMutex>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

namespace
{
// Answers scripts by their text, and records which ran and on which thread.
class FakeScriptRunner final : public MediaScriptRunner
{
public:
    [[nodiscard]] bool isRunning(const QString &bundleIdentifier) const override { return running.contains(bundleIdentifier); }
    // The path for calls on the main thread. A script without an answer gives an empty optional,
    // which is how a failed script looks to a provider. It is recorded either way.
    [[nodiscard]] std::optional<MediaScriptResult> execute(const QString &source) override
    {
        QMutexLocker lock(&mutex);
        executed.append(source);
        return answers.value(source);
    }
    // Recorded apart from execute, so a test can tell which path a provider took. The minimum
    // count is applied here to the stored answer, so a list that is too short counts as a failure.
    [[nodiscard]] std::optional<QStringList> stringListOffMain(const QString &source, int minimumCount) override
    {
        QMutexLocker lock(&mutex);
        offMain.append(source);
        // Noted under the lock as the worker runs through here; the test compares it with its own
        // thread.
        offMainThread = QThread::currentThread();
        return listOf(answers.value(source), minimumCount);
    }

    QSet<QString> running;
    // Keyed by the full script text, so a provider that asks with even slightly different text
    // gets nothing. An empty optional stored on purpose reads the same as a missing entry.
    QHash<QString, std::optional<MediaScriptResult>> answers;
    // Guards the answers and the records inside the two calls that run scripts. Tests fill the
    // fake before the provider is asked and read the records once the answer is in.
    QMutex mutex;
    QStringList executed;
    QStringList offMain;
    QThread *offMainThread = nullptr;
};

// An answer that is a list and carries no bytes; cover answers are built the other way round.
MediaScriptResult list(const QStringList &items)
{
    return MediaScriptResult{items, std::nullopt};
}

const QString musicId = QStringLiteral("com.apple.Music");
const QString spotifyId = QStringLiteral("com.spotify.client");
} // namespace

// Needed to use these types as data columns, which Qt Test stores as QVariant.
Q_DECLARE_METATYPE(std::optional<double>)
Q_DECLARE_METATYPE(std::optional<MediaScriptResult>)

// The player and browser sources over a runner whose answers a test sets.
class ScriptMediaProvidersTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void theScriptsAreTheFixedTexts();
    void aStatusAnswerBecomesASnapshot_data();
    void aStatusAnswerBecomesASnapshot();
    void aClosedPlayerCostsNoScript();
    void musicReadsItsCoverOncePerTrack();
    void transportRunsItsScriptAndNeverStartsAnything();
    void onlySpotifyIsAnsweredHere();
    void aMediaTabBecomesAPausedSession_data();
    void aMediaTabBecomesAPausedSession();
    void tabTitlesLoseTheSitesSuffixes_data();
    void tabTitlesLoseTheSitesSuffixes();
    void theSlowTabReadRunsOnTheWorkerAndAnswersOnTheMainThread();
    void browsersNeverRunHere();

private:
    // Shared by all tests and only advanced where a test calls runPending.
    ManualScheduler m_scheduler;
};

void ScriptMediaProvidersTest::theScriptsAreTheFixedTexts()
{
    // The five items come in a fixed order: state, title, artist, duration, position. The stopped
    // branch returns five as well, so the length of the list does not depend on the state. The
    // rows of aStatusAnswerBecomesASnapshot follow this order.
    QCOMPARE(MediaScripts::statusScript(QStringLiteral("Spotify")),
             QStringLiteral("tell application \"Spotify\"\n"
                            "    if player state is stopped then return {\"stopped\", \"\", \"\", \"0\", \"0\"}\n"
                            "    set trackName to name of current track\n"
                            "    set artistName to artist of current track\n"
                            "    set trackDuration to duration of current track\n"
                            "    set trackPosition to player position\n"
                            "    return {(player state as string), trackName, artistName, (trackDuration as string), "
                            "(trackPosition as string)}\n"
                            "end tell"));
    QCOMPARE(MediaScripts::transportScript(QStringLiteral("Music"), MediaCommand::previous),
             QStringLiteral("tell application \"Music\" to previous track"));
    QCOMPARE(MediaScripts::transportScript(QStringLiteral("Spotify"), MediaCommand::playPause),
             QStringLiteral("tell application \"Spotify\" to playpause"));
    QCOMPARE(MediaScripts::transportScript(QStringLiteral("Spotify"), MediaCommand::next),
             QStringLiteral("tell application \"Spotify\" to next track"));
    // Only there because a provider needs a runner; asking for the script text runs nothing.
    FakeScriptRunner runner;
    const QString safari = BrowserTabMediaProvider(BrowserTabMediaProvider::Browser::safari, runner, m_scheduler).tabScript();
    const QString edge = BrowserTabMediaProvider(BrowserTabMediaProvider::Browser::edge, runner, m_scheduler).tabScript();
    QVERIFY(safari.startsWith(QStringLiteral("tell application \"Safari\"\n    repeat with browserWindow in windows\n")));
    // Safari calls the title of a tab its name while Edge calls it title, so the scripts differ in
    // this word as well as in the application.
    QVERIFY(safari.contains(QStringLiteral("                return {name of browserTab, tabURL}\n")));
    QVERIFY(edge.startsWith(QStringLiteral("tell application \"Microsoft Edge\"\n")));
    QVERIFY(edge.contains(QStringLiteral("                return {title of browserTab, tabURL}\n")));
    // When no tab matches, the script still returns two items, both empty. The "no tab" row
    // further down feeds that answer to a provider.
    QVERIFY(edge.endsWith(QStringLiteral("    return {\"\", \"\"}\nend tell")));
}

void ScriptMediaProvidersTest::aStatusAnswerBecomesASnapshot_data()
{
    QTest::addColumn<bool>("spotify");
    QTest::addColumn<std::optional<MediaScriptResult>>("answer");
    QTest::addColumn<bool>("shown");
    QTest::addColumn<MediaPlaybackState>("state");
    QTest::addColumn<std::optional<double>>("duration");
    QTest::addColumn<std::optional<double>>("progress");
    using D = std::optional<double>;
    // For answers that give a session. The alias D lets a row write a plain number, or D() where
    // the value is missing.
    const auto row = [](const char *name, bool spotify, const QStringList &items, MediaPlaybackState state, D duration,
                        D progress) {
        QTest::newRow(name) << spotify << std::optional<MediaScriptResult>(list(items)) << true << state << duration << progress;
    };
    // Music gives its duration in seconds, so 215.5 passes through unchanged.
    row("music seconds", false, {"playing", "T", "A", "215.5", "12.25"}, MediaPlaybackState::playing, 215.5, 12.25);
    // Spotify gives its duration in milliseconds but its position in seconds: 500 becomes 0.5,
    // while 12.25 stays.
    row("spotify milliseconds", true, {"playing", "T", "A", "500", "12.25"}, MediaPlaybackState::playing, 0.5, 12.25);
    // The state is compared without regard to case. The 1000 milliseconds become 1 second.
    row("capitalised state", true, {"Playing", "T", "A", "1000", "1"}, MediaPlaybackState::playing, 1.0, 1.0);
    // A state that is neither playing nor stopped is shown as paused.
    row("fast forwarding", false, {"fast forwarding", "T", "A", "1", "1"}, MediaPlaybackState::paused, 1.0, 1.0);
    // A number has to fill the whole text. The blank in front costs the duration only: position
    // and session remain, and the next row shows the same for a blank behind.
    row("leading blank", false, {"paused", "T", "A", " 215", "3"}, MediaPlaybackState::paused, D(), 3.0);
    row("trailing blank", false, {"paused", "T", "A", "215", "3 "}, MediaPlaybackState::paused, 215.0, D());
    row("not numbers", false, {"paused", "T", "A", "long", ""}, MediaPlaybackState::paused, D(), D());
    // Items after the fifth are ignored, while the four in a row below are too few for any
    // session.
    row("extra items", false, {"paused", "T", "A", "2", "1", "more"}, MediaPlaybackState::paused, 2.0, 1.0);
    // State, duration and progress are mere fillers in these rows, as the test returns before
    // comparing them.
    const auto none = [](const char *name, bool spotify, const std::optional<MediaScriptResult> &answer) {
        QTest::newRow(name) << spotify << answer << false << MediaPlaybackState::paused << D() << D();
    };
    none("stopped", true, list({"stopped", "", "", "0", "0"}));
    none("four items", false, list({"playing", "T", "A", "1"}));
    // The answer has bytes but no list, which is the shape of a cover, not of a status.
    none("not a list", false, MediaScriptResult{std::nullopt, QByteArray("x")});
    none("failed", true, std::nullopt);
}

void ScriptMediaProvidersTest::aStatusAnswerBecomesASnapshot()
{
    QFETCH(bool, spotify);
    QFETCH(std::optional<MediaScriptResult>, answer);
    QFETCH(bool, shown);
    QFETCH(MediaPlaybackState, state);
    QFETCH(std::optional<double>, duration);
    QFETCH(std::optional<double>, progress);
    FakeScriptRunner runner;
    // Both players count as running, since a closed one would give no session before its script
    // was even asked for.
    runner.running = {musicId, spotifyId};
    const QString application = spotify ? QStringLiteral("Spotify") : QStringLiteral("Music");
    // Stored under the script of the expected application only, so a provider that asked for the
    // other one would find no answer.
    runner.answers.insert(MediaScripts::statusScript(application), answer);
    std::unique_ptr<PlayerScriptMediaProvider> provider;
    if (spotify)
        provider = std::make_unique<SpotifyMediaProvider>(runner, m_scheduler);
    else
        provider = std::make_unique<AppleMusicMediaProvider>(runner, m_scheduler);

    const std::optional<MediaSessionSnapshot> snapshot = provider->snapshot();
    QCOMPARE(snapshot.has_value(), shown);
    // Checked before the early return, so a failed or unusable answer has to leave the status at
    // Ready too.
    QCOMPARE(provider->status(), QStringLiteral("Ready"));
    if (!snapshot)
        return;
    QCOMPARE(snapshot->sourceIdentifier, spotify ? spotifyId : musicId);
    QCOMPARE(snapshot->sourceName, application);
    QCOMPARE(snapshot->title, QStringLiteral("T"));
    QCOMPARE(snapshot->artist, QStringLiteral("A"));
    QCOMPARE(snapshot->playbackState, state);
    QCOMPARE(snapshot->duration, duration);
    QCOMPARE(snapshot->progress, progress);
    QVERIFY(!snapshot->isFromEnhancedProvider);
    // No cover answer was stored, so Music also falls back to the icon here.
    QCOMPARE(snapshot->artworkSource, MediaArtworkSource::applicationIcon);
    // For these sources the application id is the same as the source identifier, unlike the
    // desktop entries of the system source.
    QCOMPARE(snapshot->sourceApplicationBundleID, std::optional<QString>(spotify ? spotifyId : musicId));
    QVERIFY(!snapshot->sourceProcessIdentifier);
}

void ScriptMediaProvidersTest::aClosedPlayerCostsNoScript()
{
    FakeScriptRunner runner;
    SpotifyMediaProvider spotify(runner, m_scheduler);
    AppleMusicMediaProvider music(runner, m_scheduler);
    QVERIFY(!spotify.isAvailable());
    QVERIFY(!spotify.snapshot());
    QVERIFY(!music.snapshot());
    // A running check has to come before the script. A provider that simply let the script fail
    // would also give no session, but would leave a record here.
    QVERIFY(runner.executed.isEmpty());

    // The provider made earlier sees the change, so it has to ask the runner anew each time rather
    // than keep the first answer.
    runner.running.insert(spotifyId);
    QVERIFY(spotify.isAvailable());
    QVERIFY(!music.isAvailable());
}

void ScriptMediaProvidersTest::musicReadsItsCoverOncePerTrack()
{
    FakeScriptRunner runner;
    runner.running = {musicId};
    QStringList status{"playing", "Song", "Band", "200", "1"};
    runner.answers.insert(MediaScripts::musicArtworkScript(), MediaScriptResult{std::nullopt, QByteArray("cover")});
    AppleMusicMediaProvider music(runner, m_scheduler);
    // Stores the current status list again before each read, so a change to an item of status
    // takes effect with the next call. Each call is a full snapshot and may run the cover script.
    const auto read = [&] {
        runner.answers.insert(MediaScripts::statusScript(QStringLiteral("Music")), list(status));
        return music.snapshot();
    };
    QCOMPARE(read()->artwork, std::optional<QByteArray>("cover"));
    QCOMPARE(read()->artworkSource, MediaArtworkSource::embedded);
    // Two reads of the same song have run the cover script once; the second took the cover kept
    // from the first.
    QCOMPARE(runner.executed.count(MediaScripts::musicArtworkScript()), 1);
    // The title stays the same and only the artist changes. That already makes another track, so
    // the count goes from 1 to 2.
    status[1] = QStringLiteral("Song");
    status[2] = QStringLiteral("Other band");
    QVERIFY(read());
    QCOMPARE(runner.executed.count(MediaScripts::musicArtworkScript()), 2);
    // No cover comes back: the application's icon stands in, and the miss is kept for the track.
    runner.answers.insert(MediaScripts::musicArtworkScript(), std::nullopt);
    status[1] = QStringLiteral("Next");
    QCOMPARE(read()->artworkSource, MediaArtworkSource::applicationIcon);
    QVERIFY(!read()->artwork);
    // Two reads of "Next" add one run, from 2 to 3. Without keeping the miss, each read of a track
    // without a cover would run the script again.
    QCOMPARE(runner.executed.count(MediaScripts::musicArtworkScript()), 3);
    // An answer larger than any cover is not kept.
    runner.answers.insert(MediaScripts::musicArtworkScript(),
                          MediaScriptResult{std::nullopt, QByteArray(AppleMusicMediaProvider::artworkLimit + 1, 'x')});
    // A new title is needed here, or the miss kept for "Next" would answer and the large cover
    // would never be asked for.
    status[1] = QStringLiteral("Huge");
    QVERIFY(!read()->artwork);
}

void ScriptMediaProvidersTest::transportRunsItsScriptAndNeverStartsAnything()
{
    // Nothing is marked as running in this test, which is what shows that a send does not check
    // for it.
    FakeScriptRunner runner;
    AppleMusicMediaProvider music(runner, m_scheduler);
    SpotifyMediaProvider spotify(runner, m_scheduler);
    // Sent whether or not the player runs: the runner decides, and starts nothing.
    QVERIFY(!music.send(MediaCommand::next));
    // The script ran although the send gave false; that false comes from the missing answer.
    QCOMPARE(runner.executed, QStringList{QStringLiteral("tell application \"Music\" to next track")});
    // A result with neither list nor bytes is still a result, and that is enough for a command to
    // count as done.
    runner.answers.insert(MediaScripts::transportScript(QStringLiteral("Spotify"), MediaCommand::previous), MediaScriptResult{});
    QVERIFY(spotify.send(MediaCommand::previous));
}

void ScriptMediaProvidersTest::onlySpotifyIsAnsweredHere()
{
    // Without Spotify among the players: Music does not exist, browsers cannot be scripted, Spotify is not running.
    MemoryLogSink log;
    FakeNowPlayingPlayers players(m_scheduler);
    // The real runner this time, over players that a test controls, in place of the fake that
    // answers by script text.
    NowPlayingScriptRunner runner(players);
    QVERIFY(!runner.isRunning(musicId));
    QVERIFY(!runner.isRunning(QStringLiteral("com.google.Chrome")));
    AppleMusicMediaProvider music(runner, m_scheduler);
    QVERIFY(!music.send(MediaCommand::playPause));
    // Serves only to supply a real tab script; the runner is asked directly below, once for each
    // of its two list paths.
    BrowserTabMediaProvider chrome(BrowserTabMediaProvider::Browser::chrome, runner, m_scheduler);
    QVERIFY(!runner.stringList(chrome.tabScript(), 2));
    QVERIFY(!runner.stringListOffMain(chrome.tabScript(), 2));
    const QList<LogRecord> records = log.records();
    // Three calls were refused above, the command and the two list reads, but only two records are
    // expected. A change in which refusals are logged shows here.
    QCOMPARE(records.size(), 2);
    for (const LogRecord &record : records)
        QVERIFY2(record.message.startsWith(QStringLiteral("Media Apple Event failed: ")), qPrintable(record.message));
}

void ScriptMediaProvidersTest::aMediaTabBecomesAPausedSession_data()
{
    // The answer column holds what the tab script returns: the title first, then the address.
    QTest::addColumn<QStringList>("answer");
    QTest::addColumn<bool>("shown");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("artist");
    QTest::newRow("video site with www.") << QStringList{"Talk - YouTube", "https://www.youtube.com/watch?v=1"} << true << "Talk"
                                          << "youtube.com";
    QTest::newRow("host without www.") << QStringList{"Set", "https://soundcloud.com/a"} << true << "Set" << "soundcloud.com";
    QTest::newRow("www. anywhere in the host") << QStringList{"Clip", "https://m.www.vimeo.com/1"} << true << "Clip"
                                               << "m.vimeo.com";
    QTest::newRow("no tab") << QStringList{"", ""} << false << "" << "";
    // The site is judged by the host alone. "youtube" in the path of another site does not count.
    QTest::newRow("not a media site") << QStringList{"News", "https://example.com/youtube"} << false << "" << "";
    // A file address has an empty host, so the name in its path is of no use.
    QTest::newRow("no host") << QStringList{"File", "file:///youtube.mp4"} << false << "" << "";
    // Blanks inside the host make the address invalid, and no session comes of it even though a
    // media site's name is in it.
    QTest::newRow("not an address") << QStringList{"Bad", "http://youtube. com/ x"} << false << "" << "";
    // Title and address are both needed, so a list of one item is treated like a failed script.
    QTest::newRow("one item") << QStringList{"Only"} << false << "" << "";
}

void ScriptMediaProvidersTest::aMediaTabBecomesAPausedSession()
{
    QFETCH(QStringList, answer);
    QFETCH(bool, shown);
    QFETCH(QString, title);
    QFETCH(QString, artist);
    FakeScriptRunner runner;
    runner.running = {QStringLiteral("com.google.Chrome")};
    BrowserTabMediaProvider chrome(BrowserTabMediaProvider::Browser::chrome, runner, m_scheduler);
    // The provider's own text is the key, so this test holds whatever the script says; its wording
    // is checked in theScriptsAreTheFixedTexts.
    runner.answers.insert(chrome.tabScript(), list(answer));
    const std::optional<MediaSessionSnapshot> snapshot = chrome.snapshot();
    QCOMPARE(snapshot.has_value(), shown);
    if (!snapshot)
        return;
    QCOMPARE(snapshot->title, title);
    QCOMPARE(snapshot->artist, artist);
    QCOMPARE(snapshot->sourceIdentifier, QStringLiteral("com.google.Chrome"));
    QCOMPARE(snapshot->sourceName, QStringLiteral("Chrome"));
    // The script returns a title and an address and nothing about playback, so a tab is shown as
    // paused, without duration or progress.
    QCOMPARE(snapshot->playbackState, MediaPlaybackState::paused);
    QVERIFY(!snapshot->duration && !snapshot->progress && !snapshot->artwork);
    QVERIFY(snapshot->isFromEnhancedProvider);
    QCOMPARE(snapshot->artworkSource, MediaArtworkSource::applicationIcon);
    QCOMPARE(snapshot->sourceApplicationBundleID, std::optional<QString>(QStringLiteral("com.google.Chrome")));
    // The browser is running and has a media tab, yet the command is refused: a tab can be shown
    // but not driven.
    QVERIFY(!chrome.send(MediaCommand::playPause));
}

void ScriptMediaProvidersTest::tabTitlesLoseTheSitesSuffixes_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("cleaned");
    QTest::newRow("youtube") << "Talk - YouTube" << "Talk";
    // Nothing is left once the suffix is gone, so the general title stands in, just as it does for
    // an empty one.
    QTest::newRow("only the suffix") << " - YouTube" << "Browser media";
    // The suffix is matched without regard to case and may be set off by a bar instead of a dash.
    QTest::newRow("lower case") << "Show | netflix" << "Show";
    // The text is removed wherever it stands, not only at the end: "A - YouTube B" loses " -
    // YouTube" and becomes "A B".
    QTest::newRow("in the middle") << "A - YouTube B" << "A B";
    // All occurrences go, not just the first.
    QTest::newRow("twice") << "A - Twitch - Twitch" << "A";
    // Only the suffix with its single leading blank is cut. One of the two blanks before the dash
    // stays, and so does the one in front of the title.
    QTest::newRow("nothing trimmed") << " Song  - SoundCloud" << " Song ";
    QTest::newRow("empty") << "" << "Browser media";
}

void ScriptMediaProvidersTest::tabTitlesLoseTheSitesSuffixes()
{
    QFETCH(QString, title);
    QFETCH(QString, cleaned);
    QCOMPARE(BrowserTabMediaProvider::cleanedTitle(title), cleaned);
}

void ScriptMediaProvidersTest::theSlowTabReadRunsOnTheWorkerAndAnswersOnTheMainThread()
{
    FakeScriptRunner runner;
    runner.running = {QStringLiteral("com.brave.Browser")};
    BrowserTabMediaProvider brave(BrowserTabMediaProvider::Browser::brave, runner, m_scheduler);
    runner.answers.insert(brave.tabScript(), list({"Live - Twitch", "https://www.twitch.tv/x"}));
    // A list rather than a single value, so that a second answer to the same request would show as
    // well.
    QList<std::optional<MediaSessionSnapshot>> answers;
    QThread *answeredOn = nullptr;
    // Returns before the answer is there. The callback writes to locals of this test, which stay
    // alive because the wait below does not leave the function.
    brave.slowSnapshot([&](std::optional<MediaSessionSnapshot> snapshot) {
        answers.append(snapshot);
        answeredOn = QThread::currentThread();
    });
    // The wait runs the event loop, which the worker's answer needs to get back to this thread.
    // Nobody advances the manual scheduler here.
    QTRY_COMPARE(answers.size(), 1);
    QVERIFY(answers.constFirst());
    QCOMPARE(answers.constFirst()->title, QStringLiteral("Live"));
    QCOMPARE(answers.constFirst()->artist, QStringLiteral("twitch.tv"));
    QCOMPARE(answeredOn, QThread::currentThread());
    // The null check keeps a worker that never ran from passing as another thread.
    QVERIFY(runner.offMainThread && runner.offMainThread != QThread::currentThread());
    // The main-thread runner was never asked.
    QVERIFY(runner.executed.isEmpty());
}

void ScriptMediaProvidersTest::browsersNeverRunHere()
{
    FakeScriptRunner runner;
    // No browser is marked as running, so each of the four has to answer without a script on
    // either path.
    for (const auto browser : {BrowserTabMediaProvider::Browser::safari, BrowserTabMediaProvider::Browser::chrome,
                               BrowserTabMediaProvider::Browser::brave, BrowserTabMediaProvider::Browser::edge}) {
        BrowserTabMediaProvider provider(browser, runner, m_scheduler);
        // Slow is a fixed trait of these sources, true even while the browser is closed.
        QVERIFY(provider.isSlow());
        QVERIFY(!provider.isAvailable());
        QVERIFY(!provider.snapshot());
        int answers = 0;
        provider.slowSnapshot([&](std::optional<MediaSessionSnapshot> snapshot) {
            // On failure this leaves only the lambda, before the count goes up, so the comparison
            // below fails too.
            QVERIFY(!snapshot);
            ++answers;
        });
        // Runs whatever the provider left with the scheduler, so the one answer has come by the
        // time it is counted. A closed browser still owes its caller that answer.
        m_scheduler.runPending();
        QCOMPARE(answers, 1);
    }
    QVERIFY(runner.executed.isEmpty());
    // Checked after all four browsers, so neither the direct reads nor the slow ones may have
    // reached the runner.
    QVERIFY(runner.offMain.isEmpty());
}

QTEST_GUILESS_MAIN(ScriptMediaProvidersTest)
#include "ScriptMediaProvidersTest.moc"
