// SPDX-License-Identifier: GPL-3.0-or-later
#include "PlayerScriptMediaProviders.h"

#include "MediaScriptRunner.h"
#include "MediaScripts.h"
#include "scheduler/Scheduler.h"

// Turns a player's status script into a media snapshot and media commands into transport scripts,
// all through a MediaScriptRunner. A snapshot first asks whether the player runs, then reads five
// strings, and calls the virtual artwork methods last, which is where Music differs from the plain
// case. The duration scale brings each player's unit to seconds. The runner and scheduler are held
// by reference and must outlive the provider.
PlayerScriptMediaProvider::PlayerScriptMediaProvider(MediaScriptRunner &runner, Scheduler &scheduler, QString identifier,
                                                     QString sourceName, QString application, double durationScale)
    : m_runner(runner)
    , m_scheduler(scheduler)
    , m_identifier(std::move(identifier))
    , m_sourceName(std::move(sourceName))
    , m_application(std::move(application))
    , m_durationScale(durationScale)
{
}

bool PlayerScriptMediaProvider::isAvailable() const
{
    return m_runner.isRunning(m_identifier);
}

std::optional<double> PlayerScriptMediaProvider::number(const QString &text)
{
    if (text.isEmpty() || text.front().isSpace() || text.back().isSpace())
        return std::nullopt;
    bool ok = false;
    const double value = text.toDouble(&ok);
    return ok ? std::optional<double>(value) : std::nullopt;
}

std::optional<QByteArray> PlayerScriptMediaProvider::artworkFor(const QString &, const QString &)
{
    return std::nullopt;
}

MediaArtworkSource PlayerScriptMediaProvider::artworkSource(const std::optional<QByteArray> &) const
{
    return MediaArtworkSource::applicationIcon;
}

std::optional<MediaSessionSnapshot> PlayerScriptMediaProvider::snapshot()
{
    // A closed player costs no script.
    if (!m_runner.isRunning(m_identifier))
        return std::nullopt;
    // Five is the minimum count asked for, and the at(0) to at(4) reads below depend on it.
    const std::optional<QStringList> items = m_runner.stringList(MediaScripts::statusScript(m_application), 5);
    // A stopped player's list has an empty title and leaves here, so it is not mistaken for a
    // paused one further down.
    if (!items || items->at(1).isEmpty())
        return std::nullopt;

    MediaSessionSnapshot snapshot;
    snapshot.sourceIdentifier = m_identifier;
    snapshot.sourceName = m_sourceName;
    snapshot.title = items->at(1);
    snapshot.artist = items->at(2);
    snapshot.playbackState = items->at(0).contains(QLatin1String("playing"), Qt::CaseInsensitive) ? MediaPlaybackState::playing
                                                                                                  : MediaPlaybackState::paused;
    // Spotify's "215000" times 0.001 gives 215 seconds. Progress is not scaled, because the
    // position already arrives in seconds.
    if (const std::optional<double> duration = number(items->at(3)))
        snapshot.duration = *duration * m_durationScale;
    snapshot.progress = number(items->at(4));
    // Needs the title and artist set above, and artworkSource in turn needs the cover found here.
    snapshot.artwork = artworkFor(snapshot.title, snapshot.artist);
    snapshot.lastObservedAt = m_scheduler.now();
    snapshot.isFromEnhancedProvider = false;
    snapshot.artworkSource = artworkSource(snapshot.artwork);
    snapshot.sourceApplicationBundleID = m_identifier;
    return snapshot;
}

void PlayerScriptMediaProvider::slowSnapshot(SnapshotHandler done)
{
    // The provider may be destroyed before the posted task runs. The weak pointer reveals that,
    // and this is then not used; done is still called, with no snapshot, so the caller is not left
    // waiting.
    m_scheduler.post([this, alive = std::weak_ptr<int>(m_alive), done = std::move(done)] {
        done(alive.expired() ? std::nullopt : snapshot());
    });
}

bool PlayerScriptMediaProvider::send(MediaCommand command)
{
    // A transport script returns no data, so having a result at all is the sign of success.
    return m_runner.execute(MediaScripts::transportScript(m_application, command)).has_value();
}

AppleMusicMediaProvider::AppleMusicMediaProvider(MediaScriptRunner &runner, Scheduler &scheduler)
    : PlayerScriptMediaProvider(runner, scheduler, QStringLiteral("com.apple.Music"), QStringLiteral("Music"),
                                QStringLiteral("Music"), 1.0)
{
}

std::optional<QByteArray> AppleMusicMediaProvider::artworkFor(const QString &title, const QString &artist)
{
    // The null character keeps the two parts apart: without it "ab" by "c" and "a" by "bc" would
    // share one key and one cover.
    const QString key = title + QChar(u'\0') + artist;
    if (m_cachedTrackKey != key) {
        // Stored before the script runs, so a failed or oversized cover is remembered as none and
        // not asked for again until the track changes.
        m_cachedTrackKey = key;
        const std::optional<MediaScriptResult> result = m_runner.execute(MediaScripts::musicArtworkScript());
        m_cachedArtwork = result ? result->data : std::nullopt;
        // Kept as it came, but never more than a cover could be.
        if (m_cachedArtwork && m_cachedArtwork->size() > artworkLimit)
            m_cachedArtwork.reset();
    }
    return m_cachedArtwork;
}

MediaArtworkSource AppleMusicMediaProvider::artworkSource(const std::optional<QByteArray> &artwork) const
{
    return artwork ? MediaArtworkSource::embedded : MediaArtworkSource::applicationIcon;
}

// The scale of 0.001 turns the milliseconds of the status script into seconds.
SpotifyMediaProvider::SpotifyMediaProvider(MediaScriptRunner &runner, Scheduler &scheduler)
    : PlayerScriptMediaProvider(runner, scheduler, QStringLiteral("com.spotify.client"), QStringLiteral("Spotify"),
                                QStringLiteral("Spotify"), 0.001)
{
}
