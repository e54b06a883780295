// SPDX-License-Identifier: GPL-3.0-or-later
#include "FakeMediaProvider.h"
#include "FakeNowPlayingPlayers.h"
#include "FakeSystemWorkspace.h"
#include "ManualScheduler.h"
#include "MediaService.h"
#include "SystemNowPlayingMediaProvider.h"

#include <QSignalSpy>
#include <QTest>

using namespace std::chrono_literals;

namespace
{
// Drives MediaService with fake sources and a clock moved by hand, and checks what it publishes,
// when it reads and which callbacks it makes. In all tests but one a Rig holds the service: a
// track() value is put into a fake's answer, a refresh or a step of the clock makes the service
// read it, and the result shows in the snapshot, the status, the read counters and the recorded
// callbacks. Fast fakes answer during the refresh; slow ones hold the request in pendingSlow until
// answerSlow() is called. Deferred work waits for runPending() or advance(), so reads can be
// counted exactly.
MediaSessionSnapshot track(const QString &source, const QString &title, MediaPlaybackState state = MediaPlaybackState::playing)
{
    MediaSessionSnapshot snapshot;
    snapshot.sourceIdentifier = source;
    snapshot.sourceName = source + QStringLiteral(" player");
    snapshot.title = title;
    snapshot.artist = QStringLiteral("Artist");
    snapshot.playbackState = state;
    snapshot.duration = 200;
    snapshot.progress = 10;
    return snapshot;
}

//! A service over the given fakes, its clock in the test's hand, recording what it tells the notch.
struct Rig {
    // The callbacks capture this, so a Rig has to stay where it was built for as long as its
    // service lives.
    explicit Rig(std::vector<FakeMediaProvider *> fakes = {})
    {
        // The default source is named "player", and tests that send commands must use that name in
        // track(), because a command goes to the source whose identifier the snapshot carries.
        if (fakes.empty())
            fakes = {new FakeMediaProvider(QStringLiteral("player"))};
        MediaService::Providers providers;
        // Each fake is handed over to the service, which owns it from here on; sources keeps plain
        // pointers so that a test can still change answers and read counters.
        for (FakeMediaProvider *fake : fakes) {
            sources.push_back(fake);
            providers.emplace_back(fake);
        }
        // The setting is looked up through the lambda when the service asks, so a test can switch
        // enhanced on after construction.
        service = std::make_unique<MediaService>(scheduler, std::move(providers), [this] { return enhanced; });
        // Runs for every publication, also when the value is the same as before, which is why
        // tests can count refreshes by the size of updates.
        service->onSnapshotUpdated = [this](const std::optional<MediaSessionSnapshot> &snapshot) {
            updates.append(snapshot);
            order.append(QStringLiteral("update"));
        };
        service->onPlayingItemChanged = [this](const MediaChangeEvent &event) { changes.append(event); };
    }

    FakeMediaProvider &source(size_t index = 0) { return *sources.at(index); }
    //! Reads of the first source, at each step of time.
    int reads() const { return sources.front()->reads; }

    // Declared before the service, which keeps using it, so it is destroyed after the service.
    ManualScheduler scheduler;
    bool enhanced = false;
    // Not owned: these pointers are valid as long as the service is.
    std::vector<FakeMediaProvider *> sources;
    std::unique_ptr<MediaService> service;
    QList<std::optional<MediaSessionSnapshot>> updates;
    QList<MediaChangeEvent> changes;
    // Names of callbacks in the order they came. The Rig writes "update"; single tests add
    // "change" or "send" to check what comes first.
    QStringList order;
};
} // namespace

// Lets the optional snapshot be a test column in theFirstTrackAfterNothingIsAChange_data().
Q_DECLARE_METATYPE(std::optional<MediaSessionSnapshot>)

// The media service over fake sources and the manual clock: what it publishes, when it reads,
// and what it tells the notch.
class MediaServiceTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void withNoSourceAvailableNothingPlays();
    void enhancedDetectionOffStillCopiesTheSystemStatus();
    void refreshesDuringARefreshJoinIntoOne();
    void theBestSourceIsPublishedWithItsStatus();
    void slowSourcesAreReadAtMostEveryFiveSeconds();
    void equalSlowResultsPublishNothing();
    void staleSlowResultsGoAfterTheNextGate();
    void aSlowSourceThatNeverAnswersIsPassedOver();
    void playingItemChanges();
    void aNewTrackIsPublishedBeforeItsCover();
    // Qt Test runs this slot first and then the slot of the same name without the suffix, once for
    // each row.
    void theFirstTrackAfterNothingIsAChange_data();
    void theFirstTrackAfterNothingIsAChange();
    void playPauseShowsAtOnceUntilThePlayerAgrees();
    void theOverrideExpiresAfterThreeQuarters();
    void commandsWithoutASourceSendNothing();
    void reconcileFollowsTheLatestCommand();
    void launchRecoveryAndItsReplacement();
    void observationTicks();
    void stopObservingDropsPendingAndRememberedRefreshes();
    void playerSignalsAreJoinedPerInterval();
    void theSameValueNotifiesNoObserver();
};

void MediaServiceTest::withNoSourceAvailableNothingPlays()
{
    // The second argument makes a fake slow: its reads are queued in pendingSlow instead of being
    // answered at once.
    Rig rig({new FakeMediaProvider(QStringLiteral("a")), new FakeMediaProvider(QStringLiteral("tabs"), true)});
    rig.source(0).available = false;
    rig.source(1).available = false;
    // An answer is ready, so an empty snapshot shows that availability is checked before reading,
    // not that there was nothing to read.
    rig.source(0).answer = track(QStringLiteral("a"), QStringLiteral("Hidden"));
    // The second round publishes the same nothing again: updates grows from 1 to 2 although
    // neither the snapshot nor the status has changed.
    for (int round = 1; round <= 2; ++round) {
        rig.service->refresh();
        QCOMPARE(rig.service->snapshot(), std::nullopt);
        QCOMPARE(rig.service->status(), QStringLiteral("Nothing playing"));
        QCOMPARE(rig.updates.size(), round);
        QCOMPARE(rig.updates.constLast(), std::nullopt);
    }
    QCOMPARE(rig.source(0).reads, 0);
    QVERIFY(rig.source(1).pendingSlow.isEmpty());
    QVERIFY(rig.changes.isEmpty());
}

void MediaServiceTest::enhancedDetectionOffStillCopiesTheSystemStatus()
{
    // The third argument marks the fake as the system source, the one that is read only while
    // enhanced detection is on.
    Rig rig({new FakeMediaProvider(QStringLiteral("system.nowPlaying"), false, true), new FakeMediaProvider(QStringLiteral("spotify"))});
    // The text before the first refresh, when no status has been copied from the source yet.
    QCOMPARE(rig.service->enhancedDetectionStatus(), QStringLiteral("System now playing has not been checked yet."));
    rig.source(0).answer = track(QStringLiteral("system.nowPlaying"), QStringLiteral("System"));
    rig.source(0).statusText = QStringLiteral("System now playing bridge timed out.");
    rig.service->refresh();
    // Not read while detection is off, yet its status text is copied all the same, so the user can
    // still be told about it.
    QCOMPARE(rig.source(0).reads, 0);
    QCOMPARE(rig.source(1).reads, 1);
    QCOMPARE(rig.service->enhancedDetectionStatus(), QStringLiteral("System now playing bridge timed out."));

    // Turned on, it is asked at the next refresh; the text shown is still the one from before it.
    rig.enhanced = true;
    rig.service->refresh();
    QCOMPARE(rig.source(0).reads, 1);
    // The other source has no answer, so the system track is the one published.
    QCOMPARE(rig.service->snapshot()->title, QStringLiteral("System"));
}

void MediaServiceTest::refreshesDuringARefreshJoinIntoOne()
{
    Rig rig;
    rig.source().answer = track(QStringLiteral("player"), QStringLiteral("Song"));
    rig.source().duringRead = [&rig] {
        // Disarmed first, or the joined read would ask again and leave another request pending
        // after each run.
        rig.source().duringRead = nullptr;
        for (int i = 0; i < 10; ++i)
            rig.service->refresh();
    };
    rig.service->refresh();
    // The ten calls return without reading: a refresh inside a refresh is remembered and not
    // nested.
    QCOMPARE(rig.reads(), 1);
    // Ten requests have become one task, and it runs on the next turn and not straight after the
    // first read.
    QCOMPARE(rig.scheduler.pendingCount(), 1);
    rig.scheduler.runPending();
    QCOMPARE(rig.reads(), 2);
    // Ten idle seconds bring no third read, so nothing was left over from the other nine requests.
    rig.scheduler.advance(10s);
    QCOMPARE(rig.reads(), 2);

    // Deferred requests made before the pending one runs join it as well.
    for (int i = 0; i < 10; ++i)
        rig.service->scheduleDeferredRefresh();
    // Deferred requests do not read on the spot, not even when no refresh is running.
    QCOMPARE(rig.reads(), 2);
    rig.scheduler.runPending();
    QCOMPARE(rig.reads(), 3);
}

void MediaServiceTest::theBestSourceIsPublishedWithItsStatus()
{
    Rig rig({new FakeMediaProvider(QStringLiteral("a")), new FakeMediaProvider(QStringLiteral("b"))});
    // The paused track belongs to the source listed first, so the result shows that playing counts
    // for more than the order of the sources.
    rig.source(0).answer = track(QStringLiteral("a"), QStringLiteral("Paused one"), MediaPlaybackState::paused);
    rig.source(1).answer = track(QStringLiteral("b"), QStringLiteral("Playing one"));
    // Connected before the first refresh, so going from nothing to a track counts as the one
    // change.
    QSignalSpy snapshotChanged(rig.service.get(), &MediaService::snapshotChanged);
    QSignalSpy statusChanged(rig.service.get(), &MediaService::statusChanged);
    rig.service->refresh();
    QCOMPARE(rig.service->snapshot()->title, QStringLiteral("Playing one"));
    // Title, middle dot, source name; track() builds that name as the identifier followed by
    // "player".
    QCOMPARE(rig.service->status(), QStringLiteral("Playing one \u00B7 b player"));
    QCOMPARE(rig.service->snapshotValue().value<MediaSessionSnapshot>().title, QStringLiteral("Playing one"));
    QCOMPARE(snapshotChanged.size(), 1);
    QCOMPARE(statusChanged.size(), 1);
}

void MediaServiceTest::slowSourcesAreReadAtMostEveryFiveSeconds()
{
    Rig rig({new FakeMediaProvider(QStringLiteral("player")), new FakeMediaProvider(QStringLiteral("tabs"), true)});
    FakeMediaProvider &tabs = rig.source(1);
    rig.service->refresh();
    QCOMPARE(tabs.pendingSlow.size(), 1);
    QCOMPARE(tabs.reads, 0);
    // The answer publishes by itself, without another refresh, and wins because the fast source
    // has nothing.
    tabs.answerSlow(track(QStringLiteral("tabs"), QStringLiteral("Tab"), MediaPlaybackState::paused));
    QCOMPARE(rig.service->snapshot()->title, QStringLiteral("Tab"));
    // One publication from the refresh, with nothing in it, and one from the slow answer.
    QCOMPARE(rig.updates.size(), 2);

    // At 3 s the gate is still closed, so the refresh reads the fast source and asks the slow one
    // nothing.
    rig.scheduler.advance(3s);
    rig.service->refresh();
    QVERIFY(tabs.pendingSlow.isEmpty());
    // Stored slow results join every publication.
    QCOMPARE(rig.service->snapshot()->title, QStringLiteral("Tab"));

    // Now 5 s after the first poll started, the gate opens and a new request is queued.
    rig.scheduler.advance(2s);
    rig.service->refresh();
    QCOMPARE(tabs.pendingSlow.size(), 1);
    // None starts while one is in flight.
    rig.scheduler.advance(2500ms);
    rig.service->refresh();
    // The request has been waiting for 2.5 s, less than the 3 s after which a silent source is
    // passed over, so it is still the same one.
    QCOMPARE(tabs.pendingSlow.size(), 1);
}

void MediaServiceTest::equalSlowResultsPublishNothing()
{
    Rig rig({new FakeMediaProvider(QStringLiteral("player")), new FakeMediaProvider(QStringLiteral("tabs"), true)});
    FakeMediaProvider &tabs = rig.source(1);
    const MediaSessionSnapshot tab = track(QStringLiteral("tabs"), QStringLiteral("Tab"), MediaPlaybackState::paused);
    rig.service->refresh();
    tabs.answerSlow(tab);
    QCOMPARE(rig.updates.size(), 2);
    rig.scheduler.advance(5s);
    rig.service->refresh();
    // The refresh itself publishes, using the stored tab; the count does not depend on whether
    // anything changed.
    QCOMPARE(rig.updates.size(), 3);
    tabs.answerSlow(tab);
    // An answer equal to the stored one adds no publication, so a poll that finds the same tab
    // causes no needless update.
    QCOMPARE(rig.updates.size(), 3);
    rig.scheduler.advance(5s);
    rig.service->refresh();
    tabs.answerSlow(std::nullopt);
    // Two more: the refresh at 10 s with the tab still stored, then the empty answer, which
    // differs from the stored one and clears it.
    QCOMPARE(rig.updates.size(), 5);
    QCOMPARE(rig.service->snapshot(), std::nullopt);
}

void MediaServiceTest::staleSlowResultsGoAfterTheNextGate()
{
    Rig rig({new FakeMediaProvider(QStringLiteral("player")), new FakeMediaProvider(QStringLiteral("tabs"), true)});
    FakeMediaProvider &tabs = rig.source(1);
    rig.service->refresh();
    tabs.answerSlow(track(QStringLiteral("tabs"), QStringLiteral("Tab"), MediaPlaybackState::paused));
    // Changed after the answer was stored, so what follows depends on how long a stored result
    // outlives its source.
    tabs.available = false;

    // Before the gate the stored result stays; at the gate it still publishes once, then goes.
    rig.scheduler.advance(4s);
    rig.service->refresh();
    QCOMPARE(rig.service->snapshot()->title, QStringLiteral("Tab"));
    rig.scheduler.advance(1s);
    rig.service->refresh();
    QCOMPARE(rig.service->snapshot()->title, QStringLiteral("Tab"));
    // No time passes before this refresh. The one above reached the 5 s gate, and this is the
    // first publication after the tab was let go.
    rig.service->refresh();
    QCOMPARE(rig.service->snapshot(), std::nullopt);
}

void MediaServiceTest::aSlowSourceThatNeverAnswersIsPassedOver()
{
    Rig rig({new FakeMediaProvider(QStringLiteral("player")), new FakeMediaProvider(QStringLiteral("hung"), true),
             new FakeMediaProvider(QStringLiteral("tabs"), true)});
    FakeMediaProvider &hung = rig.source(1);
    FakeMediaProvider &tabs = rig.source(2);
    rig.service->refresh();
    QCOMPARE(hung.pendingSlow.size(), 1);
    // Slow sources are asked one after another, so the second waits until the first has answered
    // or run out of time.
    QCOMPARE(tabs.pendingSlow.size(), 0);
    // One millisecond short of the 3 s limit, and the next source has still not been asked.
    rig.scheduler.advance(2999ms);
    QCOMPARE(tabs.pendingSlow.size(), 0);
    rig.scheduler.advance(1ms);
    QCOMPARE(tabs.pendingSlow.size(), 1);
    tabs.answerSlow(track(QStringLiteral("tabs"), QStringLiteral("Tab"), MediaPlaybackState::paused));
    QCOMPARE(rig.service->snapshot()->title, QStringLiteral("Tab"));

    // A late answer changes nothing, and the next poll starts on time.
    hung.answerSlow(track(QStringLiteral("hung"), QStringLiteral("Late")));
    // The late track is playing and would win over the paused tab if it were accepted.
    QCOMPARE(rig.service->snapshot()->title, QStringLiteral("Tab"));
    // 3 s and 2 s make 5 s since the poll began: the gate counts from its start, not from its end,
    // so a hung source does not delay the next poll.
    rig.scheduler.advance(2s);
    rig.service->refresh();
    // The late answer emptied this queue, so the one request in it belongs to the new poll.
    QCOMPARE(hung.pendingSlow.size(), 1);
}

void MediaServiceTest::playingItemChanges()
{
    Rig rig({new FakeMediaProvider(QStringLiteral("a")), new FakeMediaProvider(QStringLiteral("b"))});
    FakeMediaProvider &a = rig.source(0);
    FakeMediaProvider &b = rig.source(1);
    // The track already playing at the first publication is the baseline.
    a.answer = track(QStringLiteral("a"), QStringLiteral("First"));
    rig.service->refresh();
    // The service may start in the middle of a song, and that song must not be announced as new.
    QVERIFY(rig.changes.isEmpty());

    a.answer = track(QStringLiteral("a"), QStringLiteral("Second"));
    rig.service->refresh();
    QCOMPARE(rig.changes.size(), 1);
    // The identity is computed from an equal track() value, so the test does not depend on how it
    // is made up.
    QCOMPARE(rig.changes.constLast().previousIdentity, track(QStringLiteral("a"), QStringLiteral("First")).identity());
    QCOMPARE(rig.changes.constLast().snapshot.title, QStringLiteral("Second"));

    // Pause and resume: no change.
    a.answer = track(QStringLiteral("a"), QStringLiteral("Second"), MediaPlaybackState::paused);
    rig.service->refresh();
    a.answer = track(QStringLiteral("a"), QStringLiteral("Second"));
    rig.service->refresh();
    // The paused state in between did not make the service forget the item, so resuming it is not
    // a change.
    QCOMPARE(rig.changes.size(), 1);

    // The same title from another source is another item.
    a.answer.reset();
    b.answer = track(QStringLiteral("b"), QStringLiteral("Second"));
    rig.service->refresh();
    QCOMPARE(rig.changes.size(), 2);
    // Both tracks have the same title and artist; the source is what tells them apart.
    QCOMPARE(rig.changes.constLast().previousIdentity, track(QStringLiteral("a"), QStringLiteral("Second")).identity());

    // Callbacks come in order: the change before the publication's update.
    rig.order.clear();
    // Replaces the Rig's recorder, so changes stays at 2 from here on while order gets both kinds
    // of entry.
    rig.service->onPlayingItemChanged = [&rig](const MediaChangeEvent &) { rig.order.append(QStringLiteral("change")); };
    b.answer = track(QStringLiteral("b"), QStringLiteral("Third"));
    rig.service->refresh();
    QCOMPARE(rig.order, QStringList({QStringLiteral("change"), QStringLiteral("update")}));
}

void MediaServiceTest::aNewTrackIsPublishedBeforeItsCover()
{
    // The system source as the application makes it, over players the test sets.
    ManualScheduler scheduler;
    // The players, the workspace and the scheduler are passed by reference and are declared first
    // so that they outlive the service.
    FakeNowPlayingPlayers players(scheduler);
    FakeSystemWorkspace workspace;
    MediaService::Providers providers;
    providers.push_back(std::make_unique<SystemNowPlayingMediaProvider>(players, workspace, scheduler));
    // The players are passed a second time as the last argument, so that the service hears of
    // their changes as well as reading them through the provider.
    MediaService service(scheduler, std::move(providers), [] { return true; }, &players);
    QList<std::pair<QString, bool>> published;
    service.onSnapshotUpdated = [&](const std::optional<MediaSessionSnapshot> &snapshot) {
        published.append({snapshot ? snapshot->title : QString(), snapshot && snapshot->artwork});
    };
    QList<MediaChangeEvent> changes;
    service.onPlayingItemChanged = [&changes](const MediaChangeEvent &event) { changes.append(event); };

    NowPlayingPlayer player;
    player.busName = QStringLiteral("org.mpris.MediaPlayer2.tavik");
    player.title = QStringLiteral("First");
    player.artists = {QStringLiteral("Band")};
    player.status = NowPlayingPlayer::Status::playing;
    player.startedOrder = 1;
    players.setPlayer(player);
    service.setObservationMode(MediaObservationMode::ambient);
    scheduler.runPending();
    // One publication in total: the player set before observation began asked for nothing more.
    QCOMPARE(published, (QList<std::pair<QString, bool>>{{"First", false}}));

    // The next track is published on the next turn, without its cover; the cover, when the layer
    // has read it, publishes the same track again: neither a new playing item nor a second one.
    player.title = QStringLiteral("Second");
    players.setPlayer(player);
    // Runs what is due without moving the clock, so the new title is out before any time has
    // passed.
    scheduler.runPending();
    QCOMPARE(published.constLast(), std::make_pair(QStringLiteral("Second"), false));
    QCOMPARE(changes.size(), 1);
    // Lower case, though the title was set as "First": the identity does not keep the spelling
    // shown to the user.
    QCOMPARE(changes.constFirst().previousIdentity->title, QStringLiteral("first"));
    // Lets the interval opened by the title change run out; otherwise the cover would have to wait
    // for its end.
    scheduler.advance(MediaService::playerSignalInterval);
    // The test records only whether a cover is present, so a PNG signature with no picture after
    // it is enough. The length is given explicitly.
    player.artwork = QByteArray("\x89PNG\r\n\x1a\n", 8);
    players.setPlayer(player);
    scheduler.runPending();
    QCOMPARE(published.constLast(), std::make_pair(QStringLiteral("Second"), true));
    QCOMPARE(service.snapshot()->artworkSource, MediaArtworkSource::embedded);
    QCOMPARE(service.status(), QStringLiteral("Second \u00B7 Now Playing"));
    QCOMPARE(changes.size(), 1);

    // A change within the interval waits for its end; stopped, changes publish nothing.
    const qsizetype before = published.size();
    // Changed in the same instant the cover was published, so this change falls inside a running
    // interval.
    player.title = QStringLiteral("Third");
    players.setPlayer(player);
    scheduler.runPending();
    QCOMPARE(published.size(), before);
    scheduler.advance(MediaService::playerSignalInterval);
    // The cover is there at once because the player still carries the bytes set for the second
    // track.
    QCOMPARE(published.constLast(), std::make_pair(QStringLiteral("Third"), true));
    service.stopObserving();
    player.title = QStringLiteral("Fourth");
    players.setPlayer(player);
    // Long enough for both the end of the signal interval and several ticks, so neither of them
    // still reads after the stop.
    scheduler.advance(10s);
    QCOMPARE(published.constLast().first, QStringLiteral("Third"));
}

void MediaServiceTest::theFirstTrackAfterNothingIsAChange_data()
{
    QTest::addColumn<std::optional<MediaSessionSnapshot>>("first");
    // An empty first publication, and in the next row a paused one: neither is a track that was
    // playing when the service started.
    QTest::newRow("nothing") << std::optional<MediaSessionSnapshot>();
    QTest::newRow("paused") << std::optional<MediaSessionSnapshot>(track(QStringLiteral("player"), QStringLiteral("Before"),
                                                                          MediaPlaybackState::paused));
}

void MediaServiceTest::theFirstTrackAfterNothingIsAChange()
{
    QFETCH(std::optional<MediaSessionSnapshot>, first);
    Rig rig;
    rig.source().answer = first;
    rig.service->refresh();
    rig.source().answer = track(QStringLiteral("player"), QStringLiteral("Now"));
    rig.service->refresh();
    // Unlike a track already playing at the first publication, which becomes the baseline, this
    // one is announced.
    QCOMPARE(rig.changes.size(), 1);
    // A paused first track is not reported as the previous item either, so both rows expect no
    // identity.
    QCOMPARE(rig.changes.constFirst().previousIdentity, std::nullopt);
}

void MediaServiceTest::playPauseShowsAtOnceUntilThePlayerAgrees()
{
    Rig rig;
    FakeMediaProvider &player = rig.source();
    player.answer = track(QStringLiteral("player"), QStringLiteral("Song"));
    rig.service->refresh();
    player.duringSend = [&rig] { rig.order.append(QStringLiteral("send")); };
    // Drops the entry of the refresh above, leaving what the command itself causes.
    rig.order.clear();
    rig.service->perform(MediaCommand::playPause);
    QCOMPARE(rig.service->snapshot()->playbackState, MediaPlaybackState::paused);
    // The flipped state is published before the command goes out, so the user does not wait for
    // the player to react.
    QCOMPARE(rig.order, QStringList({QStringLiteral("update"), QStringLiteral("send")}));
    QCOMPARE(player.sent, QList<MediaCommand>{MediaCommand::playPause});
    QCOMPARE(rig.service->status(), QStringLiteral("Song \u00B7 player player"));

    // The first follow-up still sees playing: the override holds.
    rig.scheduler.advance(250ms);
    // One read from the refresh and one from the follow-up 250 ms after the command.
    QCOMPARE(player.reads, 2);
    QCOMPARE(rig.service->snapshot()->playbackState, MediaPlaybackState::paused);

    // The player agrees: the override is gone at once, so playing shows again right after.
    player.answer->playbackState = MediaPlaybackState::paused;
    // Still at 250 ms, well before the override would expire at 750 ms, so it must be this
    // agreement that ends it.
    rig.service->refresh();
    player.answer->playbackState = MediaPlaybackState::playing;
    rig.service->refresh();
    // With the override still in force this would show paused.
    QCOMPARE(rig.service->snapshot()->playbackState, MediaPlaybackState::playing);

    // From stopped, play/pause shows playing.
    player.answer->playbackState = MediaPlaybackState::stopped;
    rig.service->refresh();
    rig.service->perform(MediaCommand::playPause);
    // Play/pause is not a plain swap of two states: stopped also turns into playing.
    QCOMPARE(rig.service->snapshot()->playbackState, MediaPlaybackState::playing);
}

void MediaServiceTest::theOverrideExpiresAfterThreeQuarters()
{
    // A source that ignores commands shows the flipped state until 0.75 s, then its own again.
    Rig rig;
    FakeMediaProvider &player = rig.source();
    player.answer = track(QStringLiteral("player"), QStringLiteral("Tab"), MediaPlaybackState::paused);
    rig.service->refresh();
    rig.service->perform(MediaCommand::playPause);
    rig.scheduler.advance(700ms);
    // The first refresh and the follow-ups at 250 ms and 700 ms; the last one still falls within
    // the override.
    QCOMPARE(player.reads, 3);
    QCOMPARE(rig.service->snapshot()->playbackState, MediaPlaybackState::playing);
    rig.scheduler.advance(50ms);
    // Exactly 750 ms after the command. No follow-up is due at that moment, so the test asks for
    // the read that shows the expiry.
    rig.service->refresh();
    QCOMPARE(rig.service->snapshot()->playbackState, MediaPlaybackState::paused);
}

void MediaServiceTest::commandsWithoutASourceSendNothing()
{
    Rig rig({new FakeMediaProvider(QStringLiteral("a"))});
    // Nothing has been published yet, so there is no source to send the command to.
    rig.service->perform(MediaCommand::next);
    // The snapshot names the source "gone" while the one fake is called "a", so the command finds
    // no match.
    MediaSessionSnapshot other = track(QStringLiteral("gone"), QStringLiteral("Other"));
    rig.source().answer = other;
    rig.service->refresh();
    rig.service->perform(MediaCommand::playPause);
    QVERIFY(rig.source().sent.isEmpty());
    // Without a receiver the state is not flipped either; it would show a pause that no player was
    // asked for.
    QCOMPARE(rig.service->snapshot()->playbackState, MediaPlaybackState::playing);
    // No follow-up reads are planned for a command that was not sent.
    QCOMPARE(rig.scheduler.pendingCount(), 0);
}

void MediaServiceTest::reconcileFollowsTheLatestCommand()
{
    Rig rig;
    FakeMediaProvider &player = rig.source();
    player.answer = track(QStringLiteral("player"), QStringLiteral("Song"));
    rig.service->refresh();
    const int updates = rig.updates.size();
    rig.service->perform(MediaCommand::next);
    // Skipping changes nothing on show until a read brings the new track, unlike play/pause.
    QCOMPARE(rig.updates.size(), updates);
    QCOMPARE(player.reads, 1);
    rig.scheduler.advance(100ms);
    rig.service->perform(MediaCommand::previous);
    QCOMPARE(player.sent, QList<MediaCommand>({MediaCommand::next, MediaCommand::previous}));

    // Turns a time counted from the second command, sent at 100 ms, into the step still to go: for
    // 250ms after 249ms the clock moves by 1 ms.
    const auto readsAt = [&rig, &player](std::chrono::milliseconds sinceSecond) {
        rig.scheduler.advance(100ms + sinceSecond - rig.scheduler.elapsed());
        return player.reads;
    };
    // The first command's follow-up was due 250 ms after it, which is 150 ms after the second; one
    // read here shows it was replaced.
    QCOMPARE(readsAt(249ms), 1);
    QCOMPARE(readsAt(250ms), 2);
    QCOMPARE(readsAt(699ms), 2);
    QCOMPARE(readsAt(700ms), 3);
    // Two follow-ups per command and no more, even seconds later.
    QCOMPARE(readsAt(5000ms), 3);
}

void MediaServiceTest::launchRecoveryAndItsReplacement()
{
    Rig rig;
    rig.service->scheduleLaunchRecovery();
    rig.scheduler.runPending();
    // The first of the recovery reads is due at once.
    QCOMPARE(rig.reads(), 1);
    rig.scheduler.advance(300ms);
    // The second call wins: its requests come at 0, 0.5, 2 and 5 s from it, the first's never.
    rig.service->scheduleLaunchRecovery();
    QList<int> readsAt;
    // The first call's next read would fall 200 ms after the second call. The count is still 2 at
    // 499 ms, so it was dropped.
    for (const auto step : {0ms, 499ms, 500ms, 1999ms, 2000ms, 4999ms, 5000ms, 9000ms}) {
        rig.scheduler.advance(300ms + step - rig.scheduler.elapsed());
        readsAt.append(rig.reads());
    }
    QCOMPARE(readsAt, QList<int>({2, 2, 3, 3, 4, 4, 5, 5}));

    rig.service->scheduleLaunchRecovery();
    rig.scheduler.advance(600ms);
    // Two more since the third call: one at once and one after 500 ms.
    QCOMPARE(rig.reads(), 7);
    rig.service->cancelLaunchRecovery();
    // The reads due at 2 s and 5 s would fall within this wait, so the count shows that cancelling
    // removes them.
    rig.scheduler.advance(10s);
    QCOMPARE(rig.reads(), 7);
}

void MediaServiceTest::observationTicks()
{
    Rig rig;
    QSignalSpy modeChanged(rig.service.get(), &MediaService::observationModeChanged);
    rig.service->setObservationMode(MediaObservationMode::ambient);
    // Setting the mode it already has neither signals nor asks for another read, as the counts
    // below show.
    rig.service->setObservationMode(MediaObservationMode::ambient);
    QCOMPARE(rig.service->observationMode(), MediaObservationMode::ambient);
    QCOMPARE(rig.service->observationModeRawValue(), QStringLiteral("ambient"));
    QCOMPARE(modeChanged.size(), 1);
    rig.scheduler.runPending();
    QCOMPARE(rig.reads(), 1);
    // One millisecond short of the ambient tick of 2 s.
    rig.scheduler.advance(1999ms);
    QCOMPARE(rig.reads(), 1);
    rig.scheduler.advance(1ms);
    QCOMPARE(rig.reads(), 2);
    rig.scheduler.advance(2s);
    QCOMPARE(rig.reads(), 3);

    // To visible: one request at once, then every second from the switch.
    rig.scheduler.advance(500ms);
    rig.service->setObservationMode(MediaObservationMode::visible);
    rig.service->setObservationMode(MediaObservationMode::visible);
    rig.scheduler.runPending();
    QCOMPARE(rig.reads(), 4);
    // 5.5 s on the clock: one second after the switch at 4.5 s.
    rig.scheduler.advance(1s);
    QCOMPARE(rig.reads(), 5);
    rig.scheduler.advance(1s);
    // The old ambient tick would have come at 6 s and made this 7, so the switch replaced it.
    QCOMPARE(rig.reads(), 6);
    QCOMPARE(modeChanged.size(), 2);
}

void MediaServiceTest::stopObservingDropsPendingAndRememberedRefreshes()
{
    Rig rig;
    rig.service->setObservationMode(MediaObservationMode::visible);
    // The request made by the mode change is still pending here, and stopping takes it away before
    // it can run.
    rig.service->stopObserving();
    QCOMPARE(rig.service->observationMode(), MediaObservationMode::stopped);
    rig.scheduler.advance(10s);
    QCOMPARE(rig.reads(), 0);

    // A refresh already running finishes, but what was asked for during it is dropped.
    rig.source().duringRead = [&rig] {
        rig.source().duringRead = nullptr;
        rig.service->refresh();
        // The order matters: the request is made first, then the stop has to forget it.
        rig.service->stopObserving();
    };
    // An explicit refresh reads even though observation is stopped; stopping ends what the service
    // starts by itself.
    rig.service->refresh();
    rig.scheduler.advance(10s);
    QCOMPARE(rig.reads(), 1);
    // The read that was under way still publishes its result.
    QCOMPARE(rig.updates.size(), 1);

    // Player signals ask for nothing while stopped.
    rig.service->handlePlayerSignal();
    rig.scheduler.advance(1s);
    QCOMPARE(rig.reads(), 1);
}

void MediaServiceTest::playerSignalsAreJoinedPerInterval()
{
    Rig rig;
    rig.service->setObservationMode(MediaObservationMode::ambient);
    rig.scheduler.runPending();
    QCOMPARE(rig.reads(), 1);

    // 50 signals over one second: a request at the first, then one at the end of each interval.
    for (int i = 0; i < 50; ++i) {
        // A signal comes every 20 ms, from 0 to 980 ms, so several of them fall into one interval.
        rig.service->handlePlayerSignal();
        rig.scheduler.advance(20ms);
    }
    // Stops at 1.5 s, before the ambient tick at 2 s could add a read of its own.
    rig.scheduler.advance(500ms);
    // One read from the mode change, one from the first signal, and one for each interval within
    // the second: with 50 ms that is 2 + 20 = 22.
    QCOMPARE(rig.reads(), 2 + 1000 / int(MediaService::playerSignalInterval.count()));
    // The tick at 2 s joins nothing pending and reads once more; quiet signals stay quiet.
    rig.scheduler.advance(1s);
    QCOMPARE(rig.reads(), 3 + 1000 / int(MediaService::playerSignalInterval.count()));
}

void MediaServiceTest::theSameValueNotifiesNoObserver()
{
    Rig rig;
    rig.source().answer = track(QStringLiteral("player"), QStringLiteral("Song"));
    rig.service->refresh();
    // Connected after the first refresh, so they count what the second, identical one causes.
    QSignalSpy snapshotChanged(rig.service.get(), &MediaService::snapshotChanged);
    QSignalSpy statusChanged(rig.service.get(), &MediaService::statusChanged);
    QSignalSpy detectionChanged(rig.service.get(), &MediaService::enhancedDetectionStatusChanged);
    rig.service->refresh();
    QCOMPARE(snapshotChanged.size(), 0);
    QCOMPARE(statusChanged.size(), 0);
    QCOMPARE(detectionChanged.size(), 0);
    // The callback still ran for both refreshes: signals report changes, the callback reports
    // publications.
    QCOMPARE(rig.updates.size(), 2);
}

// Runs on a QCoreApplication, so no display is needed. Time passes by the manual clock alone, and
// no test here waits in real time.
QTEST_GUILESS_MAIN(MediaServiceTest)
#include "MediaServiceTest.moc"
