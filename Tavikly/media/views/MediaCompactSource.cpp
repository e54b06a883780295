// SPDX-License-Identifier: GPL-3.0-or-later
#include "MediaCompactSource.h"

#include "MediaChangeEvent.h"
#include "MediaCommand.h"
#include "MediaControlling.h"

namespace
{
// Every value other than visible maps to ambient, so this source can lower the service's
// observation but never switch it off.
MediaObservationMode observationMode(NotchObservation observation)
{
    return observation == NotchObservation::visible ? MediaObservationMode::visible : MediaObservationMode::ambient;
}
} // namespace

MediaCompactSource::MediaCompactSource(MediaControlling &media, QObject *parent)
    : NotchCompactSource(parent)
    , m_media(&media)
{
    connect(&media, &MediaControlling::snapshotChanged, this, &MediaCompactSource::updateVisible);
    // The signal reports only later changes, so this first read picks up a track that the service
    // already has.
    updateVisible();
}

MediaCompactSource::~MediaCompactSource() = default;

QVariant MediaCompactSource::snapshotValue() const
{
    return m_visible ? QVariant::fromValue(*m_visible) : QVariant();
}

bool MediaCompactSource::isPlaying() const
{
    return m_visible && m_visible->playbackState == MediaPlaybackState::playing;
}

QString MediaCompactSource::identity() const
{
    return m_visible ? m_visible->identity().key() : QString();
}

QString MediaCompactSource::identityOf(const QVariant &snapshot) const
{
    return snapshot.canConvert<MediaSessionSnapshot>() ? snapshot.value<MediaSessionSnapshot>().identity().key() : QString();
}

QString MediaCompactSource::emptyText() const
{
    return MediaControlling::nothingPlayingStatus;
}

void MediaCompactSource::setObservation(NotchObservation observation)
{
    // m_media is a QPointer and turns null when the service is destroyed; from then on this call,
    // refresh and the primary action do nothing.
    if (m_media)
        m_media->setObservationMode(observationMode(observation));
}

void MediaCompactSource::refresh()
{
    if (m_media)
        m_media->refresh();
}

void MediaCompactSource::performPrimaryAction()
{
    if (m_media)
        m_media->perform(MediaCommand::playPause);
}

// Judges the announced track against m_latest, not m_visible. Say track A was announced without a
// cover: if the newest snapshot is A paused, the result is withdraw, although A still counts as
// content; if it is B playing, swap; if it is A playing with a cover, replace; if only A's
// progress moved, an empty revision.
NotchAnnouncementRevision MediaCompactSource::revise(const QVariant &announced) const
{
    using Kind = NotchAnnouncementRevision::Kind;
    if (!m_latest || m_latest->playbackState != MediaPlaybackState::playing)
        return {Kind::withdraw, {}};
    if (!announced.canConvert<MediaSessionSnapshot>())
        return {};
    const MediaSessionSnapshot shown = announced.value<MediaSessionSnapshot>();
    // The same track with new progress leaves the announcement as it is.
    if (m_latest->identity() != shown.identity())
        return {Kind::swap, QVariant::fromValue(*m_latest)};
    // A newest snapshot without artwork never takes away a cover already shown, and an equal cover
    // causes no replacement.
    if (m_latest->artwork && m_latest->artwork != shown.artwork) {
        // A new track's cover is read after the track itself: the announcement takes it when it comes.
        MediaSessionSnapshot withCover = shown;
        // Only the two artwork fields are taken over; everything else, such as the playback state,
        // stays as it was announced.
        withCover.artwork = m_latest->artwork;
        withCover.artworkSource = m_latest->artworkSource;
        return {Kind::replace, QVariant::fromValue(withCover)};
    }
    return {};
}

void MediaCompactSource::handlePlayingItemChanged(const MediaChangeEvent &event)
{
    if (event.snapshot.playbackState == MediaPlaybackState::playing)
        Q_EMIT announcementRequested(QVariant::fromValue(event.snapshot));
}

void MediaCompactSource::handleSnapshotUpdated(const std::optional<MediaSessionSnapshot> &snapshot)
{
    // Stored before the signal, so a listener that calls revise from updated is already judged
    // against this snapshot.
    m_latest = snapshot;
    Q_EMIT updated();
}

void MediaCompactSource::updateVisible()
{
    std::optional<MediaSessionSnapshot> visible;
    if (m_media) {
        const std::optional<MediaSessionSnapshot> &snapshot = m_media->snapshot();
        // A stopped player is treated like no snapshot, while a paused one stays visible.
        if (snapshot && snapshot->playbackState != MediaPlaybackState::stopped)
            visible = snapshot;
    }
    // Compares whole snapshots, so going from stopped to no snapshot emits nothing: both sides are
    // empty.
    if (visible == m_visible)
        return;
    // Set before the signal, because the properties it notifies read m_visible.
    m_visible = std::move(visible);
    Q_EMIT contentChanged();
}

#include "moc_MediaCompactSource.cpp"
