// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "MediaSessionProviding.h"

#include <memory>

class MediaScriptRunner;
class Scheduler;

/*!
 * \brief A music player read and driven through one status script and its transport scripts.
 *
 * Nothing is read while the player does not run; a stopped player, a short answer or an empty
 * track name gives no snapshot, and a number that does not read gives none for that field only.
 */
class PlayerScriptMediaProvider : public MediaSessionProviding
{
public:
    [[nodiscard]] QString identifier() const override { return m_identifier; }
    [[nodiscard]] QString sourceName() const override { return m_sourceName; }
    [[nodiscard]] bool requiresEnhancedDetection() const override { return false; }
    [[nodiscard]] QString status() const override { return QStringLiteral("Ready"); }
    [[nodiscard]] bool isAvailable() const override;
    [[nodiscard]] bool isSlow() const override { return false; }
    [[nodiscard]] std::optional<MediaSessionSnapshot> snapshot() override;
    void slowSnapshot(SnapshotHandler done) override;
    //! Runs the transport script even when the player is not running; the runner starts nothing.
    bool send(MediaCommand command) override;

    //! \a text as a number when the whole text is one, without blanks around it.
    [[nodiscard]] static std::optional<double> number(const QString &text);

protected:
    PlayerScriptMediaProvider(MediaScriptRunner &runner, Scheduler &scheduler, QString identifier, QString sourceName,
                              QString application, double durationScale);
    //! The cover for the snapshot about to be made of \a title and \a artist.
    virtual std::optional<QByteArray> artworkFor(const QString &title, const QString &artist);
    [[nodiscard]] virtual MediaArtworkSource artworkSource(const std::optional<QByteArray> &artwork) const;

    MediaScriptRunner &m_runner;

private:
    Scheduler &m_scheduler;
    QString m_identifier;
    QString m_sourceName;
    QString m_application;
    double m_durationScale;
    std::shared_ptr<int> m_alive = std::make_shared<int>();
};

/*!
 * \brief Music, which does not exist on Linux: never running, so it reads nothing; kept so the
 * sources stay as designed. Its cover is read once per title and artist.
 */
class AppleMusicMediaProvider final : public PlayerScriptMediaProvider
{
public:
    //! The largest cover kept; a larger answer reads as none.
    static constexpr qsizetype artworkLimit = 4 * 1024 * 1024;

    AppleMusicMediaProvider(MediaScriptRunner &runner, Scheduler &scheduler);

protected:
    std::optional<QByteArray> artworkFor(const QString &title, const QString &artist) override;
    [[nodiscard]] MediaArtworkSource artworkSource(const std::optional<QByteArray> &artwork) const override;

private:
    std::optional<QString> m_cachedTrackKey;
    std::optional<QByteArray> m_cachedArtwork;
};

//! Spotify over MPRIS (NowPlayingScriptRunner); its durations arrive in milliseconds.
class SpotifyMediaProvider final : public PlayerScriptMediaProvider
{
public:
    SpotifyMediaProvider(MediaScriptRunner &runner, Scheduler &scheduler);
};
