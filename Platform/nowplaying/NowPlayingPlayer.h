// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "scheduler/Scheduler.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

/*!
 * \brief What one media player on the session bus (org.mpris.MediaPlayer2.*) last said about
 * itself, bounded and cleaned, with the time its position was read.
 *
 * Plain value: the now-playing layer hands out copies, so reading it costs no I/O. Texts are cut
 * to maxTextLength characters with control characters removed; at most maxArtists artists are
 * kept. Times are on the layer's monotonic clock (Scheduler::Clock) and are never stored.
 */
struct NowPlayingPlayer {
    enum class Status { stopped, paused, playing };

    //! Longest text kept of a title, artist, album, identity or address.
    static constexpr qsizetype maxTextLength = 512;
    static constexpr qsizetype maxArtists = 16;

    //! The well-known name, "org.mpris.MediaPlayer2.<player>".
    QString busName;
    QString identity;
    //! The player's desktop-file id without ".desktop", as it states it ("firefox-esr").
    QString desktopEntry;
    Status status = Status::stopped;

    QString title;
    QStringList artists;
    QString album;
    //! Absent when the player does not say.
    std::optional<qint64> lengthMicroseconds;
    //! mpris:artUrl as the player gives it (any scheme); artwork is read only from local files.
    QString artUrl;
    QString trackId;

    double rate = 1.0;
    //! The position read at positionReadAt; absent until the player answered.
    std::optional<qint64> positionMicroseconds;
    Scheduler::TimePoint positionReadAt;

    bool canControl = false;
    bool canPlay = false;
    bool canPause = false;
    bool canGoNext = false;
    bool canGoPrevious = false;

    //! The cover of artUrl, re-encoded as PNG and at most coverSide pixels a side; absent when there is none.
    std::optional<QByteArray> artwork;
    //! The artUrl that artwork answers for: equal to artUrl once its reading ended, read or refused.
    QString artworkReadFrom;

    /*!
     * \brief Order of the last change to Playing (higher is later); 0 when never seen playing.
     */
    quint64 startedOrder = 0;
    /*!
     * \brief Order of the last time the user's hand showed: the player appeared, or started or
     * stopped playing (higher is later). Among paused players the highest wins.
     */
    quint64 touchedOrder = 0;
    //! Whether the player answered its first reading; a player that never answers is never shown.
    bool isRead = false;

    bool operator==(const NowPlayingPlayer &) const = default;

    [[nodiscard]] bool isPlaying() const { return status == Status::playing; }

    /*!
     * \brief The position at \a now: the read position plus rate × the time since it was read
     * while playing, clamped to [0, length] when the length is known; absent when never read.
     */
    [[nodiscard]] std::optional<qint64> estimatedPositionMicroseconds(Scheduler::TimePoint now) const;

    /*!
     * \brief The player to show among \a players: a playing one, the most recently started first,
     * else the paused one touched last; never one not yet read nor a stopped one.
     */
    [[nodiscard]] static std::optional<NowPlayingPlayer> shown(const QList<NowPlayingPlayer> &players);
};

namespace NowPlaying
{
/*!
 * \brief The lower-case browser identifier the media model uses for a player whose DesktopEntry
 * is \a desktopEntry (with or without ".desktop", any case); none for a player not a browser.
 *
 * Chromium and Chrome are "com.google.chrome", Brave "com.brave.browser", Edge
 * "com.microsoft.edgemac"; Firefox, Vivaldi, Opera and Epiphany have identifiers of their own
 * ("org.mozilla.firefox", "com.vivaldi.vivaldi", "com.operasoftware.opera", "org.gnome.epiphany").
 */
[[nodiscard]] std::optional<QString> browserIdentifier(const QString &desktopEntry);

/*!
 * \brief \a text fit to show: C0 and C1 control characters and DEL dropped (line breaks and tabs
 * become a space), lone surrogates dropped, cut to \a maxLength characters without splitting a
 * pair. Cost bounded by \a maxLength whatever the length of \a text.
 */
[[nodiscard]] QString cleanText(const QString &text, qsizetype maxLength = NowPlayingPlayer::maxTextLength);
} // namespace NowPlaying
