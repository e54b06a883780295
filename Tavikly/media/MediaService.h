// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "MediaControlling.h"
#include "MediaSessionProviding.h"
#include "nowplaying/NowPlayingPlayers.h"
#include "scheduler/Scheduler.h"

#include <QObject>
#include <QPointer>
#include <QVariant>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class MediaScriptRunner;
class SystemWorkspace;

/*!
 * \brief What is playing now, for the notch's media page and pop-up: the best of the
 * now-playing sources, published as one snapshot and one status line.
 *
 * A refresh asks the quick sources in turn on the main thread and publishes before it returns;
 * the slow sources (browser tabs) are read apart, at most every 5 s, each within 3 s, and their
 * last answers join every publication. A refresh asked for during one runs once afterwards, and
 * every timed request (ticks, follow-ups of a command, launch recovery, player signals) goes
 * through one deferred refresh, so requests that meet cause one read.
 *
 * While observing, the service also follows the players' own changes (given the now-playing
 * layer), at most one refresh request per 50 ms: reading the layer costs no I/O, so a change is
 * published on the next turn of the event loop, and a player flooding the bus costs at most 20
 * publications a second. A source that has more to show than its last reading asks for one
 * deferred refresh the same way. Until the layer has heard from the players present at its start
 * (at most half a second), a refresh waits and runs once it has: what already plays then is the
 * first publication's baseline, never a change.
 *
 * Every delay is a Scheduler task in its own slot. The scheduler's monotonic clock stops while
 * the computer is suspended, so after a resume a tick may come up to one interval late.
 * Main thread only.
 */
class MediaService : public MediaControlling
{
    Q_OBJECT
    Q_PROPERTY(QString enhancedDetectionStatus READ enhancedDetectionStatus NOTIFY enhancedDetectionStatusChanged)
    Q_PROPERTY(QString observationMode READ observationModeRawValue NOTIFY observationModeChanged)

public:
    using EnhancedDetectionProvider = std::function<bool()>;
    using Providers = std::vector<std::unique_ptr<MediaSessionProviding>>;

    static inline const QString uncheckedDetectionStatus = QStringLiteral("System now playing has not been checked yet.");

    static constexpr std::chrono::milliseconds visibleTickInterval{1000};
    static constexpr std::chrono::milliseconds ambientTickInterval{2000};
    static constexpr std::chrono::milliseconds slowPollInterval{5000};
    //! A slow source that has not answered by then counts as having nothing.
    static constexpr std::chrono::milliseconds slowReadDeadline{3000};
    static constexpr std::chrono::milliseconds playbackOverrideDuration{750};
    static constexpr std::chrono::milliseconds firstReconcileDelay{250};
    static constexpr std::chrono::milliseconds secondReconcileDelay{450};
    //! Launch recovery: a request at once, then after each of these.
    static constexpr std::chrono::milliseconds launchRecoveryDelays[] = {std::chrono::milliseconds(500),
                                                                         std::chrono::milliseconds(1500),
                                                                         std::chrono::milliseconds(3000)};
    //! Player changes cause at most one refresh request per this span.
    static constexpr std::chrono::milliseconds playerSignalInterval{50};

    //! What the default sources read through; owned by the caller, outliving the service.
    struct SourceBackends {
        NowPlayingPlayers &players;
        const SystemWorkspace &workspace;
        MediaScriptRunner &scripts;
        Scheduler &scheduler;
    };
    /*!
     * \brief The sources in the order they are asked: the system now-playing source, Music,
     * Spotify, then the tabs of four browsers.
     */
    [[nodiscard]] static Providers defaultProviders(const SourceBackends &backends);

    /*!
     * \brief A service over \a providers, asked in that order; \a players (may be null, must
     * outlive the service) tells of players' changes, followed while observing. Nothing is asked
     * and nothing starts here.
     */
    MediaService(Scheduler &scheduler, Providers providers, EnhancedDetectionProvider enhancedDetectionEnabled,
                 NowPlayingPlayers *players = nullptr, QObject *parent = nullptr);
    ~MediaService() override;

    [[nodiscard]] const EnhancedDetectionProvider &enhancedDetectionEnabled() const { return m_enhancedDetectionEnabled; }
    [[nodiscard]] const Providers &providers() const { return m_providers; }

    [[nodiscard]] const std::optional<MediaSessionSnapshot> &snapshot() const override { return m_snapshot; }
    [[nodiscard]] QString status() const override { return m_status; }
    [[nodiscard]] QString enhancedDetectionStatus() const { return m_enhancedDetectionStatus; }
    [[nodiscard]] MediaObservationMode observationMode() const { return m_observationMode; }
    [[nodiscard]] QString observationModeRawValue() const { return rawValue(m_observationMode); }

    //! Reads the quick sources and publishes now; during a running refresh, or before the layer has settled, asks for one more after it.
    Q_INVOKABLE void refresh() override;
    //! Runs one refresh after the work already queued, joining a pending one.
    void scheduleDeferredRefresh();

    //! Ticks every 1 s (visible) or 2 s (ambient), with one refresh request now; the same mode again does nothing.
    void setObservationMode(MediaObservationMode mode) override;
    //! Ends the ticks and the player signals, drops a pending or remembered refresh; mode stopped.
    void stopObserving();
    //! Refresh requests now and 0.5, 2 and 5 s from now, replacing an earlier schedule.
    void scheduleLaunchRecovery();
    //! Ends the launch recovery schedule, if one runs.
    void cancelLaunchRecovery();
    //! Sends \a command to the source of the published snapshot; play/pause shows at once.
    void perform(MediaCommand command) override;

    //! A player announced a change; answered with a refresh request, at most one per 50 ms.
    void handlePlayerSignal();

Q_SIGNALS:
    void enhancedDetectionStatusChanged();
    void observationModeChanged();

private:
    struct SlowPoll;

    [[nodiscard]] std::vector<MediaSessionProviding *> availableProviders() const;
    void publish(const QList<MediaSessionSnapshot> &candidates);
    [[nodiscard]] MediaSessionSnapshot applyPlaybackOverride(MediaSessionSnapshot snapshot, MediaPlaybackState observed);
    void trackPlayingItem(const MediaSessionSnapshot &published);
    void scheduleSlowRefreshIfNeeded();
    void askNextSlowProvider(const std::shared_ptr<SlowPoll> &poll);
    void finishSlowPoll(const std::shared_ptr<SlowPoll> &poll);
    void finishRefresh();
    void scheduleTick(Scheduler::Duration interval);
    void scheduleReconcile();
    void scheduleLaunchRecoveryStep(size_t index);
    void clearPlaybackOverride();

    void setSnapshot(const std::optional<MediaSessionSnapshot> &snapshot);
    void setStatus(const QString &status);
    void setEnhancedDetectionStatus(const QString &status);
    void setObservationModeValue(MediaObservationMode mode);

    Scheduler &m_scheduler;
    Providers m_providers;
    QPointer<NowPlayingPlayers> m_players;
    //! A refresh asked for before the layer settled.
    bool m_refreshWaitingForPlayers = false;
    EnhancedDetectionProvider m_enhancedDetectionEnabled;

    Scheduler::Handle m_updateTask;
    bool m_hasEstablishedPlayingBaseline = false;
    std::optional<MediaSessionIdentity> m_lastPlayingIdentity;
    std::optional<MediaPlaybackState> m_playbackOverride;
    std::optional<Scheduler::TimePoint> m_playbackOverrideUntil;
    Scheduler::Handle m_reconcileTask;
    Scheduler::Handle m_launchRecoveryTask;
    Scheduler::Handle m_deferredRefreshTask;
    bool m_isRefreshing = false;
    bool m_refreshRequestedWhileRefreshing = false;
    //! The slow poll in flight, or none.
    std::shared_ptr<SlowPoll> m_slowPoll;
    //! When the last slow poll started; none is the distant past.
    std::optional<Scheduler::TimePoint> m_lastSlowRefreshAt;
    QList<MediaSessionSnapshot> m_lastFastSnapshots;
    QList<MediaSessionSnapshot> m_lastSlowSnapshots;
    Scheduler::Handle m_playerSignalTask;
    std::optional<Scheduler::TimePoint> m_lastPlayerSignalRequestAt;

    QString m_status = nothingPlayingStatus;
    std::optional<MediaSessionSnapshot> m_snapshot;
    QString m_enhancedDetectionStatus = uncheckedDetectionStatus;
    MediaObservationMode m_observationMode = MediaObservationMode::stopped;
};
