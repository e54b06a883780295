// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ManualScheduler.h"
#include "nowplaying/NowPlayingPlayers.h"

#include <QHash>
#include <QList>
#include <QPair>

#include <algorithm>

/*!
 * \brief Players a test sets by hand, on a manual clock, recording the commands sent to them.
 *
 * Each change notifies at once (a test needs no event loop); setPlaying() keeps the orders a real
 * layer keeps, so the player touched last is the one shown.
 */
class FakeNowPlayingPlayers final : public NowPlayingPlayers
{
public:
    explicit FakeNowPlayingPlayers(const Scheduler &clock, QObject *parent = nullptr)
        : NowPlayingPlayers(parent)
        , m_clock(clock)
    {
    }

    [[nodiscard]] QList<NowPlayingPlayer> players() const override { return m_players.values(); }
    [[nodiscard]] Scheduler::TimePoint now() const override { return m_clock.now(); }
    bool send(const QString &busName, Command command) override
    {
        if (!m_players.contains(busName))
            return false;
        m_sent.append({busName, command});
        return true;
    }

    //! Adds \a player or replaces the one of its bus name; a new one counts as touched now.
    void setPlayer(NowPlayingPlayer player)
    {
        player.isRead = true;
        if (!m_players.contains(player.busName) && player.touchedOrder == 0)
            player.touchedOrder = m_nextOrder++;
        // Orders handed in stay older than any change made here later.
        m_nextOrder = std::max({m_nextOrder, player.touchedOrder + 1, player.startedOrder + 1});
        m_players.insert(player.busName, player);
        Q_EMIT playersChanged();
    }
    //! Sets the status of the player \a busName as a real player's change would, position kept.
    void setStatus(const QString &busName, NowPlayingPlayer::Status status)
    {
        const auto found = m_players.find(busName);
        if (found == m_players.end() || found->status == status)
            return;
        const bool wasPlaying = found->isPlaying();
        found->positionMicroseconds = found->estimatedPositionMicroseconds(m_clock.now());
        found->positionReadAt = m_clock.now();
        found->status = status;
        if (found->isPlaying() != wasPlaying) {
            found->touchedOrder = m_nextOrder++;
            if (found->isPlaying())
                found->startedOrder = found->touchedOrder;
        }
        Q_EMIT playersChanged();
    }
    void removePlayer(const QString &busName)
    {
        if (m_players.remove(busName))
            Q_EMIT playersChanged();
    }

    [[nodiscard]] const QList<QPair<QString, Command>> &sent() const { return m_sent; }

private:
    const Scheduler &m_clock;
    QHash<QString, NowPlayingPlayer> m_players;
    QList<QPair<QString, Command>> m_sent;
    quint64 m_nextOrder = 1;
};
