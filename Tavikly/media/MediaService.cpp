// SPDX-License-Identifier: GPL-3.0-or-later
#include "MediaService.h"

#include "BrowserTabMediaProvider.h"
#include "PlayerScriptMediaProviders.h"
#include "SystemNowPlayingMediaProvider.h"
#include "nowplaying/NowPlayingPlayers.h"

#include <QPointer>

//! One slow poll: the sources to ask, in order, and what they answered so far.
struct MediaService::SlowPoll {
    // Borrowed pointers: m_providers owns the sources, and the service adds and removes none after
    // construction.
    std::vector<MediaSessionProviding *> providers;
    size_t next = 0;
    // A source that had nothing or missed its deadline leaves no entry, so this can be shorter
    // than providers.
    QList<MediaSessionSnapshot> results;
};

MediaService::Providers MediaService::defaultProviders(const SourceBackends &backends)
{
    Providers providers;
    providers.push_back(std::make_unique<SystemNowPlayingMediaProvider>(backends.players, backends.workspace, backends.scheduler));
    providers.push_back(std::make_unique<AppleMusicMediaProvider>(backends.scripts, backends.scheduler));
    providers.push_back(std::make_unique<SpotifyMediaProvider>(backends.scripts, backends.scheduler));
    for (const auto browser : {BrowserTabMediaProvider::Browser::safari, BrowserTabMediaProvider::Browser::chrome,
                               BrowserTabMediaProvider::Browser::brave, BrowserTabMediaProvider::Browser::edge})
        providers.push_back(std::make_unique<BrowserTabMediaProvider>(browser, backends.scripts, backends.scheduler));
    return providers;
}

MediaService::MediaService(Scheduler &scheduler, Providers providers, EnhancedDetectionProvider enhancedDetectionEnabled,
                           NowPlayingPlayers *players, QObject *parent)
    : MediaControlling(parent)
    , m_scheduler(scheduler)
    , m_providers(std::move(providers))
    , m_players(players)
    , m_enhancedDetectionEnabled(std::move(enhancedDetectionEnabled))
{
    // The layer keeps what the players say whether or not anyone looks; the service follows it
    // only while observing (handlePlayerSignal ignores it when stopped).
    if (players) {
        // The waiting refresh is scheduled whatever the mode, since someone asked for it.
        // handlePlayerSignal comes second, so a request it makes at once joins the deferred
        // refresh already pending.
        connect(players, &NowPlayingPlayers::playersChanged, this, [this] {
            if (m_refreshWaitingForPlayers && m_players->hasSettled()) {
                m_refreshWaitingForPlayers = false;
                scheduleDeferredRefresh();
            }
            handlePlayerSignal();
        });
    }
    // A source with more to show than its last reading is read anew through the usual path, so
    // the same track publishes again with it. Like a player's change, only while observing:
    // stopped, nothing is read but on request.
    for (const auto &provider : m_providers) {
        provider->onChanged = [self = QPointer<MediaService>(this)] {
            if (self && self->m_observationMode != MediaObservationMode::stopped)
                self->scheduleDeferredRefresh();
        };
    }
}

// A slow read's deadline has no slot in this list; its callback ends at the null check in
// askNextSlowProvider instead.
MediaService::~MediaService()
{
    // Scheduled steps hold the service weakly, but the scheduler may outlive it: stop them here.
    for (Scheduler::Handle *task : {&m_updateTask, &m_reconcileTask, &m_launchRecoveryTask, &m_deferredRefreshTask, &m_playerSignalTask})
        task->cancel();
}

// --- Refresh and publication ---

void MediaService::refresh()
{
    // Publishing emits signals and calls onSnapshotUpdated synchronously, so a listener can call
    // back into refresh. However many such calls come, the flag turns them into one later run.
    if (m_isRefreshing) {
        m_refreshRequestedWhileRefreshing = true;
        return;
    }
    // Nothing is read or published yet; the playersChanged handler in the constructor picks the
    // flag up once the layer has settled.
    if (m_players && !m_players->hasSettled()) {
        m_refreshWaitingForPlayers = true;
        return;
    }
    // From here on each path must reach finishRefresh: with the flag left set, later refreshes
    // would only be remembered and never run.
    m_isRefreshing = true;

    // The system source's text from its previous read, before anything is asked.
    for (const auto &provider : m_providers) {
        // Searched among all sources rather than the available ones, so the text is updated even
        // while enhanced detection is off.
        if (provider->identifier() == MediaSessionSnapshot::systemSourceIdentifier) {
            setEnhancedDetectionStatus(provider->status());
            break;
        }
    }

    QList<MediaSessionSnapshot> fast;
    for (MediaSessionProviding *provider : availableProviders()) {
        if (provider->isSlow())
            continue;
        if (std::optional<MediaSessionSnapshot> read = provider->snapshot())
            fast.append(std::move(*read));
    }
    // Kept so that finishSlowPoll can publish new slow answers beside these readings without
    // asking the quick sources again.
    m_lastFastSnapshots = fast;
    publish(m_lastFastSnapshots + m_lastSlowSnapshots);
    // Comes after the publication, so quick results never wait for a browser; new slow answers
    // bring a publication of their own.
    scheduleSlowRefreshIfNeeded();
    finishRefresh();
}

// The remembered request is posted, not called directly, so a listener that asks again on each
// publication cannot nest refreshes on the stack.
void MediaService::finishRefresh()
{
    m_isRefreshing = false;
    if (m_refreshRequestedWhileRefreshing) {
        m_refreshRequestedWhileRefreshing = false;
        scheduleDeferredRefresh();
    }
}

// Filters in two passes, so a source the setting forbids is not even asked whether it is
// available. Without a setting callback, enhanced detection counts as off.
std::vector<MediaSessionProviding *> MediaService::availableProviders() const
{
    std::vector<MediaSessionProviding *> allowed;
    for (const auto &provider : m_providers) {
        if (!provider->requiresEnhancedDetection() || (m_enhancedDetectionEnabled && m_enhancedDetectionEnabled()))
            allowed.push_back(provider.get());
    }
    std::vector<MediaSessionProviding *> available;
    for (MediaSessionProviding *provider : allowed) {
        if (provider->isAvailable())
            available.push_back(provider);
    }
    return available;
}

void MediaService::publish(const QList<MediaSessionSnapshot> &candidates)
{
    const std::optional<MediaSessionSnapshot> chosen = MediaSessionSnapshot::preferredSnapshot(candidates);
    if (!chosen) {
        setSnapshot(std::nullopt);
        setStatus(nothingPlayingStatus);
        // An empty first publication is a baseline too: a track that starts afterwards is reported
        // as a change, with no previous identity.
        if (!m_hasEstablishedPlayingBaseline) {
            m_hasEstablishedPlayingBaseline = true;
            m_lastPlayingIdentity.reset();
        }
    } else {
        const MediaSessionSnapshot overridden = applyPlaybackOverride(*chosen, chosen->playbackState);
        // continuing() is given the snapshot published before, so this must run before setSnapshot
        // replaces it.
        const MediaSessionSnapshot result = overridden.continuing(m_snapshot, m_scheduler.now());
        setSnapshot(result);
        setStatus(result.title + QStringLiteral(" \u00B7 ") + result.sourceName);
        // Runs after setSnapshot, so a listener told of a new item already finds it in snapshot().
        trackPlayingItem(result);
    }
    // Called on each publication, even an unchanged one, whereas snapshotChanged is emitted only
    // on a difference.
    if (onSnapshotUpdated)
        onSnapshotUpdated(m_snapshot);
}

// Keeps showing the state a play/pause command asked for while the player lags. Pausing at 1000 ms
// sets the override until 1750 ms: a read at 1250 ms that still says playing is shown as paused,
// while one at 1750 ms is shown as read, because the end itself counts as expired.
MediaSessionSnapshot MediaService::applyPlaybackOverride(MediaSessionSnapshot snapshot, MediaPlaybackState observed)
{
    if (!m_playbackOverride)
        return snapshot;
    if (!m_playbackOverrideUntil || m_scheduler.now() >= *m_playbackOverrideUntil) {
        clearPlaybackOverride();
        return snapshot;
    }
    if (*m_playbackOverride != observed) {
        snapshot.playbackState = *m_playbackOverride;
        return snapshot;
    }
    // The player has caught up with the command.
    clearPlaybackOverride();
    return snapshot;
}

void MediaService::clearPlaybackOverride()
{
    m_playbackOverride.reset();
    m_playbackOverrideUntil.reset();
}

// Reports a change only when a playing item differs from the last playing one. Track A, a pause,
// then A again gives no event; B after that gives one with A as previous, and going back to A
// gives another.
void MediaService::trackPlayingItem(const MediaSessionSnapshot &published)
{
    if (published.playbackState != MediaPlaybackState::playing) {
        // Pausing keeps the last identity, so resuming the same track is no change.
        if (!m_hasEstablishedPlayingBaseline) {
            m_hasEstablishedPlayingBaseline = true;
            m_lastPlayingIdentity.reset();
        }
        return;
    }
    const MediaSessionIdentity identity = published.identity();
    if (!m_hasEstablishedPlayingBaseline) {
        // What already plays at the first publication is the baseline, not a change.
        m_hasEstablishedPlayingBaseline = true;
        m_lastPlayingIdentity = identity;
        return;
    }
    if (m_lastPlayingIdentity == identity)
        return;
    const std::optional<MediaSessionIdentity> previous = m_lastPlayingIdentity;
    // Stored before the callback, so a publication caused by the listener does not report the same
    // item twice. The old identity is copied first because the event carries it.
    m_lastPlayingIdentity = identity;
    if (onPlayingItemChanged)
        onPlayingItemChanged(MediaChangeEvent{previous, published});
}

// --- Slow poll ---

void MediaService::scheduleSlowRefreshIfNeeded()
{
    // One poll at a time: a poll that runs longer than the interval delays the next one rather
    // than overlapping it.
    if (m_slowPoll)
        return;
    const Scheduler::TimePoint now = m_scheduler.now();
    // Measured from start to start, and looked at only during a refresh. After a poll at 0 s,
    // refreshes at 2, 4 and 6 s start the next one at 6 s.
    if (m_lastSlowRefreshAt && now - *m_lastSlowRefreshAt < slowPollInterval)
        return;
    auto poll = std::make_shared<SlowPoll>();
    for (MediaSessionProviding *provider : availableProviders()) {
        if (provider->isSlow())
            poll->providers.push_back(provider);
    }
    // The start time is left alone here, so the next refresh looks again at once and a browser
    // opened meanwhile need not wait out a new interval.
    if (poll->providers.empty()) {
        // Dropped without publishing: the next refresh publishes without them.
        m_lastSlowSnapshots.clear();
        return;
    }
    m_lastSlowRefreshAt = now;
    // Must be set before the first source is asked, because answers are accepted only for the poll
    // held here.
    m_slowPoll = poll;
    askNextSlowProvider(poll);
}

// Asks one source, then calls itself from the answer until the list is used up. Sources run one
// after another, so four silent ones make a poll last up to 4 × 3 = 12 s.
void MediaService::askNextSlowProvider(const std::shared_ptr<SlowPoll> &poll)
{
    if (poll->next >= poll->providers.size()) {
        finishSlowPoll(poll);
        return;
    }
    MediaSessionProviding *provider = poll->providers[poll->next++];
    // Whichever comes first, the answer or the deadline, goes on to the next source; a source
    // that never answers cannot hold up later polls.
    auto answered = std::make_shared<bool>(false);
    // Created empty so that proceed can capture it before the task exists; the handle is filled in
    // below.
    auto deadline = std::make_shared<Scheduler::Handle>();
    QPointer<MediaService> self(this);
    const auto proceed = [self, poll, answered, deadline](std::optional<MediaSessionSnapshot> read) {
        // The copies of proceed share this flag, so an answer arriving after the deadline is
        // dropped and the poll never advances twice for one source.
        if (*answered)
            return;
        *answered = true;
        deadline->cancel();
        // The poll may outlive the service, so self is tested before any member is touched.
        if (!self || self->m_slowPoll != poll)
            return;
        if (read)
            poll->results.append(std::move(*read));
        self->askNextSlowProvider(poll);
    };
    *deadline = m_scheduler.after(slowReadDeadline, [proceed] { proceed(std::nullopt); });
    // Asked only once the deadline is set, so that even a very quick answer finds a task to
    // cancel.
    provider->slowSnapshot(proceed);
}

void MediaService::finishSlowPoll(const std::shared_ptr<SlowPoll> &poll)
{
    // Released before publishing, so a later refresh can start a new poll. The argument stays
    // valid because callers pass their own shared pointer, not this member.
    m_slowPoll.reset();
    // Unchanged answers cause no publication; the last one already included them.
    if (poll->results == m_lastSlowSnapshots)
        return;
    m_lastSlowSnapshots = poll->results;
    publish(m_lastFastSnapshots + m_lastSlowSnapshots);
}

// --- Deferred refresh ---

void MediaService::scheduleDeferredRefresh()
{
    if (m_deferredRefreshTask.isPending())
        return;
    m_deferredRefreshTask = m_scheduler.post([self = QPointer<MediaService>(this)] {
        if (!self)
            return;
        // Emptied before the refresh, so a request made while it runs finds a free slot and can
        // post the next one.
        self->m_deferredRefreshTask = Scheduler::Handle();
        self->refresh();
    });
}

// --- Observation ---

void MediaService::setObservationMode(MediaObservationMode mode)
{
    // Asking for stopped again passes this check, as no tick is pending then, and has no further
    // effect.
    if (mode == m_observationMode && m_updateTask.isPending())
        return;
    m_updateTask.cancel();
    m_updateTask = Scheduler::Handle();
    setObservationModeValue(mode);
    // Stopping this way ends the ticks only; stopObserving also drops requests already pending.
    if (mode == MediaObservationMode::stopped)
        return;
    scheduleDeferredRefresh();
    scheduleTick(mode == MediaObservationMode::visible ? Scheduler::Duration(visibleTickInterval)
                                                       : Scheduler::Duration(ambientTickInterval));
}

void MediaService::scheduleTick(Scheduler::Duration interval)
{
    // Counted from the end of the previous step. The clock stops during a suspend, so the first
    // tick after a resume may come up to one interval late; the next tick catches up.
    m_updateTask = m_scheduler.after(interval, [self = QPointer<MediaService>(this), interval] {
        if (!self)
            return;
        // Each tick is a single task that arms the next with the same interval, so a mode change
        // has to cancel the slot before starting another chain.
        self->scheduleTick(interval);
        self->scheduleDeferredRefresh();
    });
}

// Launch recovery, the follow-ups of a command and a slow poll in flight are left running, so a
// read or a publication can still come after this.
void MediaService::stopObserving()
{
    m_updateTask.cancel();
    m_updateTask = Scheduler::Handle();
    m_deferredRefreshTask.cancel();
    m_deferredRefreshTask = Scheduler::Handle();
    m_playerSignalTask.cancel();
    m_playerSignalTask = Scheduler::Handle();
    m_refreshRequestedWhileRefreshing = false;
    m_refreshWaitingForPlayers = false;
    setObservationModeValue(MediaObservationMode::stopped);
}

void MediaService::handlePlayerSignal()
{
    // A pending task already stands for any signal that arrives before it fires.
    if (m_observationMode == MediaObservationMode::stopped || m_playerSignalTask.isPending())
        return;
    const Scheduler::TimePoint now = m_scheduler.now();
    // The first signal after a quiet span is answered at once. With signals at 0, 10 and 30 ms,
    // the first asks now, the second sets a task for 0 + 50 - 10 = 40 ms later, and the third is
    // covered by that task.
    if (!m_lastPlayerSignalRequestAt || now - *m_lastPlayerSignalRequestAt >= playerSignalInterval) {
        m_lastPlayerSignalRequestAt = now;
        scheduleDeferredRefresh();
        return;
    }
    // Later signals within the span join one request at its end.
    m_playerSignalTask = m_scheduler.after(*m_lastPlayerSignalRequestAt + playerSignalInterval - now,
                                           [self = QPointer<MediaService>(this)] {
        if (!self)
            return;
        self->m_playerSignalTask = Scheduler::Handle();
        // The next span counts from this request, which keeps the limit during a steady stream of
        // signals.
        self->m_lastPlayerSignalRequestAt = self->m_scheduler.now();
        self->scheduleDeferredRefresh();
    });
}

// --- Launch recovery ---

void MediaService::scheduleLaunchRecovery()
{
    m_launchRecoveryTask.cancel();
    scheduleDeferredRefresh();
    scheduleLaunchRecoveryStep(0);
}

// Each step arms the next, so the delays add up: 500, then 500 + 1500 = 2000, then 2000 + 3000 =
// 5000 ms. Index 3 is past the end and stops the chain.
void MediaService::scheduleLaunchRecoveryStep(size_t index)
{
    if (index >= std::size(launchRecoveryDelays))
        return;
    m_launchRecoveryTask = m_scheduler.after(launchRecoveryDelays[index], [self = QPointer<MediaService>(this), index] {
        if (!self)
            return;
        self->scheduleLaunchRecoveryStep(index + 1);
        self->scheduleDeferredRefresh();
    });
}

void MediaService::cancelLaunchRecovery()
{
    // A deferred refresh that a step has already posted still runs.
    m_launchRecoveryTask.cancel();
    m_launchRecoveryTask = Scheduler::Handle();
}

// --- Transport ---

void MediaService::perform(MediaCommand command)
{
    if (!m_snapshot)
        return;
    MediaSessionProviding *source = nullptr;
    // The owner is looked up among all sources, whether or not it is available at this moment.
    for (const auto &provider : m_providers) {
        if (provider->identifier() == m_snapshot->sourceIdentifier) {
            source = provider.get();
            break;
        }
    }
    if (!source)
        return;
    // Other commands change nothing on screen until a later read shows their effect.
    if (command == MediaCommand::playPause) {
        // Shown at once; the refreshes that follow keep it until the player agrees or 0.75 s pass.
        const MediaPlaybackState forced = m_snapshot->playbackState == MediaPlaybackState::playing ? MediaPlaybackState::paused
                                                                                                   : MediaPlaybackState::playing;
        m_playbackOverride = forced;
        // The follow-up refreshes come at 250 and 700 ms, both inside these 750 ms, so a slow
        // player does not make the button flicker back.
        m_playbackOverrideUntil = m_scheduler.now() + playbackOverrideDuration;
        MediaSessionSnapshot shown = *m_snapshot;
        shown.playbackState = forced;
        setSnapshot(shown);
        if (onSnapshotUpdated)
            onSnapshotUpdated(m_snapshot);
    }
    // A command that fails is corrected by the refreshes that follow.
    source->send(command);
    scheduleReconcile();
}

// A newer command restarts the follow-ups: one sent 100 ms after another moves them to 350 and 800
// ms, counted from the first.
void MediaService::scheduleReconcile()
{
    m_reconcileTask.cancel();
    m_reconcileTask = m_scheduler.after(firstReconcileDelay, [self = QPointer<MediaService>(this)] {
        if (!self)
            return;
        self->scheduleDeferredRefresh();
        // Uses the same slot as the first step, so one cancel ends the sequence at either stage.
        self->m_reconcileTask = self->m_scheduler.after(secondReconcileDelay, [self] {
            if (self)
                self->scheduleDeferredRefresh();
        });
    });
}

// --- Observed values ---

void MediaService::setSnapshot(const std::optional<MediaSessionSnapshot> &snapshot)
{
    // Ticks publish again and again; this check keeps listeners from being woken when nothing
    // differs.
    if (m_snapshot == snapshot)
        return;
    // Assigned before the signal, so slots that read the property get the new value. The setters
    // below keep the same order.
    m_snapshot = snapshot;
    Q_EMIT snapshotChanged();
}

void MediaService::setStatus(const QString &status)
{
    if (m_status == status)
        return;
    m_status = status;
    Q_EMIT statusChanged();
}

void MediaService::setEnhancedDetectionStatus(const QString &status)
{
    if (m_enhancedDetectionStatus == status)
        return;
    m_enhancedDetectionStatus = status;
    Q_EMIT enhancedDetectionStatusChanged();
}

// Changes only the published value; the callers start and cancel the tasks that belong to a mode.
void MediaService::setObservationModeValue(MediaObservationMode mode)
{
    if (m_observationMode == mode)
        return;
    m_observationMode = mode;
    Q_EMIT observationModeChanged();
}

#include "moc_MediaService.cpp"
