// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "MediaArtworkSource.h"
#include "MediaPlaybackState.h"
#include "MediaSessionIdentity.h"
#include "scheduler/Scheduler.h"

#include <QByteArray>
#include <QList>
#include <QMetaType>
#include <QSet>
#include <QString>
#include <QVariant>

#include <optional>

/*!
 * \brief One observation of one now-playing source, and the choice among several of them.
 *
 * Each source reports at most one snapshot per poll. The media service hands them all, in its
 * own order, to preferredSnapshot(), and passes the choice through continuing() before it
 * publishes it. Plain value: equal when every field is equal, so a not-a-number duration or
 * progress never equals anything. lastObservedAt is on the scheduler's monotonic clock and is
 * never stored. Nothing here touches the platform; every result is a new value.
 */
struct MediaSessionSnapshot {
    Q_GADGET
    Q_PROPERTY(QString sourceIdentifier MEMBER sourceIdentifier CONSTANT)
    Q_PROPERTY(QString sourceName MEMBER sourceName CONSTANT)
    Q_PROPERTY(QString title MEMBER title CONSTANT)
    Q_PROPERTY(QString artist MEMBER artist CONSTANT)
    Q_PROPERTY(QString playbackState READ playbackStateText CONSTANT)
    Q_PROPERTY(QVariant duration READ durationValue CONSTANT)
    Q_PROPERTY(QVariant progress READ progressValue CONSTANT)
    Q_PROPERTY(QVariant artwork READ artworkValue CONSTANT)
    Q_PROPERTY(bool isFromEnhancedProvider MEMBER isFromEnhancedProvider CONSTANT)
    Q_PROPERTY(QString artworkSource READ artworkSourceText CONSTANT)
    Q_PROPERTY(QVariant sourceApplicationBundleID READ sourceApplicationBundleIDValue CONSTANT)
    //! The application a cover without a picture shows the icon of: the player's desktop-file id, else its source.
    Q_PROPERTY(QString artworkApplication READ artworkApplication CONSTANT)
    Q_PROPERTY(QVariant sourceProcessIdentifier READ sourceProcessIdentifierValue CONSTANT)

public:
    //! The source identifier of the system now-playing source, which the selection prefers.
    static inline const QString systemSourceIdentifier = QStringLiteral("system.nowPlaying");

    QString sourceIdentifier;
    QString sourceName;
    QString title;
    QString artist;
    MediaPlaybackState playbackState = MediaPlaybackState::stopped;
    //! Seconds; absent when the source does not know the length.
    std::optional<double> duration;
    //! Seconds, valid at lastObservedAt; absent when the source does not know the position.
    std::optional<double> progress;
    //! Encoded cover image.
    std::optional<QByteArray> artwork;
    Scheduler::TimePoint lastObservedAt;
    //! True for the system source and browser tabs, false for the player scripts.
    bool isFromEnhancedProvider = false;
    MediaArtworkSource artworkSource = MediaArtworkSource::none;
    std::optional<QString> sourceApplicationBundleID;
    std::optional<qint32> sourceProcessIdentifier;

    bool operator==(const MediaSessionSnapshot &) const = default;

    /*!
     * \brief The track's identity: source, title and artist trimmed and lower-cased, the
     * duration rounded to whole seconds (halves away from zero).
     *
     * A duration that is not finite or lies beyond ±2^53 seconds counts as absent: it has no
     * meaningful whole-second value, and no source reports one in normal operation.
     */
    [[nodiscard]] MediaSessionIdentity identity() const;

    /*!
     * \brief The position reached at \a time: the progress plus the time since lastObservedAt
     * while playing, never below 0 and never past a known positive duration.
     */
    [[nodiscard]] std::optional<double> estimatedProgress(Scheduler::TimePoint time) const;

    /*!
     * \brief The session to show among \a snapshots, in the media service's order; nothing
     * for an empty list.
     *
     * Stale browser sessions are dropped first (relevantSnapshots()). Playing sessions are
     * preferred; among them the system source wins outright, otherwise the best
     * selectionScore(), the earlier one on a tie. Missing timing is then borrowed from a
     * companion session (mergingTiming()).
     */
    [[nodiscard]] static std::optional<MediaSessionSnapshot> preferredSnapshot(const QList<MediaSessionSnapshot> &snapshots);

    /*!
     * \brief This selection as it is published after \a previous, at \a now.
     *
     * While the same track keeps playing, a reading that lags the running estimate of
     * \a previous by more than a second gives way to the estimate, so the shown progress does
     * not jump back. lastObservedAt becomes \a now in every case.
     */
    [[nodiscard]] MediaSessionSnapshot continuing(const std::optional<MediaSessionSnapshot> &previous, Scheduler::TimePoint now) const;

    // The selection's steps, public so each can be checked on its own.

    /*!
     * \brief \a snapshots without paused or stopped browser sessions while no browser-tab
     * source reports anything: such a session is left over from a tab nobody watches.
     */
    [[nodiscard]] static QList<MediaSessionSnapshot> relevantSnapshots(const QList<MediaSessionSnapshot> &snapshots);
    //! 50 with a positive duration and a known progress, plus 10 with a non-empty title.
    [[nodiscard]] int selectionScore() const;
    /*!
     * \brief This session with the length and position of the first companion in
     * \a candidates that knows both: a session of the same application from another source,
     * or, for the system source, any other session.
     *
     * The companion's length replaces an absent or zero one; its position replaces the system
     * source's always and any other source's only when absent.
     */
    [[nodiscard]] MediaSessionSnapshot mergingTiming(const QList<MediaSessionSnapshot> &candidates) const;

    [[nodiscard]] QString playbackStateText() const { return rawValue(playbackState); }
    [[nodiscard]] QString artworkSourceText() const { return rawValue(artworkSource); }
    [[nodiscard]] QVariant durationValue() const { return duration ? QVariant(*duration) : QVariant(); }
    [[nodiscard]] QVariant progressValue() const { return progress ? QVariant(*progress) : QVariant(); }
    [[nodiscard]] QVariant artworkValue() const { return artwork ? QVariant(*artwork) : QVariant(); }
    [[nodiscard]] QVariant sourceApplicationBundleIDValue() const
    {
        return sourceApplicationBundleID ? QVariant(*sourceApplicationBundleID) : QVariant();
    }
    [[nodiscard]] QString artworkApplication() const { return sourceApplicationBundleID.value_or(sourceIdentifier); }
    [[nodiscard]] QVariant sourceProcessIdentifierValue() const
    {
        return sourceProcessIdentifier ? QVariant(*sourceProcessIdentifier) : QVariant();
    }
};

Q_DECLARE_METATYPE(MediaSessionSnapshot)

/*!
 * \brief The lower-case identifiers of the browsers: the four whose tabs are a media source, and
 * the others whose sessions the system source reports under their identifier.
 *
 * The browser-tab source reports under the browser's bundle identifier, so a snapshot's
 * lower-cased source identifier is in this set exactly when a tab reported it. The system
 * source gives a browser player's identifier (NowPlaying::browserIdentifier) as the snapshot's
 * application, so a paused browser session is known as one.
 */
[[nodiscard]] const QSet<QString> &browserBundleIdentifiers();

/*!
 * \brief \a seconds as minutes and two-digit seconds ("12:34", no hour field), rounded down
 * and never below 0:00; "--:--" for no value.
 *
 * A value that is not finite also gives "--:--"; one past the 64-bit range shows the largest
 * count instead of overflowing.
 */
[[nodiscard]] QString playbackTimeText(std::optional<double> seconds);
