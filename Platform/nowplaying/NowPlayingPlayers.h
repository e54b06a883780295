// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "nowplaying/NowPlayingPlayer.h"

#include <QList>
#include <QObject>

#include <optional>

/*!
 * \brief The media players of the session and what each last said, kept up to date by the
 * players themselves: reading it does no I/O and never waits.
 *
 * playersChanged() fires once per turn of the event loop at most, however many changes arrived
 * in it. Commands are sent and never awaited. Main thread only.
 */
class NowPlayingPlayers : public QObject
{
    Q_OBJECT

public:
    enum class Command { playPause, next, previous };

    using QObject::QObject;

    //! Every player known now, in no particular order; one that has not answered yet is there, not read (isRead).
    [[nodiscard]] virtual QList<NowPlayingPlayer> players() const = 0;
    //! The player named \a busName, or none.
    [[nodiscard]] std::optional<NowPlayingPlayer> player(const QString &busName) const
    {
        for (const NowPlayingPlayer &candidate : players())
            if (candidate.busName == busName)
                return candidate;
        return std::nullopt;
    }
    //! The player to show: NowPlayingPlayer::shown() of players().
    [[nodiscard]] std::optional<NowPlayingPlayer> shownPlayer() const { return NowPlayingPlayer::shown(players()); }
    /*!
     * \brief Whether the players present when the layer started have been heard from (or given
     * up on): until then, no player may only mean none has answered yet.
     */
    [[nodiscard]] virtual bool hasSettled() const { return true; }
    //! The monotonic clock the players' positions were read on, for their estimates.
    [[nodiscard]] virtual Scheduler::TimePoint now() const = 0;

    /*!
     * \brief Sends \a command to the player named \a busName, without waiting for it; false (and
     * nothing sent) when no such player is known.
     */
    virtual bool send(const QString &busName, Command command) = 0;

Q_SIGNALS:
    //! Some player appeared, changed or vanished, or the layer settled.
    void playersChanged();
};
