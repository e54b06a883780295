// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "nowplaying/NowPlayingPlayers.h"

#include <QDBusConnection>
#include <QHash>
#include <QMultiHash>
#include <QSet>
#include <QThread>
#include <QThreadPool>

#include <functional>

class MprisReader;
class QDBusMessage;
namespace MprisProperties
{
struct Values;
}

/*!
 * \brief The MPRIS players of a session bus, followed in process from their own signals.
 *
 * Each org.mpris.MediaPlayer2.* name is read once with GetAll (both interfaces) when it appears,
 * or at start for names already present; after that NameOwnerChanged, PropertiesChanged (its
 * values used as they come; invalidated ones read again with one GetAll) and Seeked keep it
 * current. A signal is matched to its player by the sender's unique name. Nothing is polled and
 * every call is asynchronous, so a player that hangs, floods or lies costs the main thread
 * nothing but bounded work: texts are cut, at most maxPlayers players are kept, and each player's
 * first problem is logged once (category "tavikly.platform.nowplaying").
 *
 * What the players send is heard and read on a thread of the layer's own (MprisReader), where
 * its texts are cut, and reaches the main thread queued, in the order the bus delivered it, as
 * values already small; covers are read on another (NowPlayingArtwork). Both threads end with
 * the layer. Positions are timed on \a clock, which must outlive the layer. Main thread only.
 */
class MprisNowPlayingPlayers final : public NowPlayingPlayers
{
    Q_OBJECT

public:
    //! More players than this on one bus is an attack, not a desktop; the rest are ignored.
    static constexpr int maxPlayers = 64;
    //! How long a player may take to answer a reading before it counts as not answering.
    static constexpr int callTimeoutMs = 5000;
    //! The longest the players present at start may take to be heard from before the layer settles without them.
    static constexpr int settleLimitMs = 500;

    explicit MprisNowPlayingPlayers(const Scheduler &clock, QDBusConnection bus = QDBusConnection::sessionBus(),
                                    QObject *parent = nullptr);
    //! Ends the reading thread and waits for a cover being read, which is bounded in size and allocation.
    ~MprisNowPlayingPlayers() override;

    [[nodiscard]] QList<NowPlayingPlayer> players() const override;
    [[nodiscard]] bool hasSettled() const override { return m_settled; }
    [[nodiscard]] Scheduler::TimePoint now() const override { return m_clock.now(); }
    bool send(const QString &busName, Command command) override;

private:
    struct Reading {
        bool inFlight = false;
        bool again = false;
    };
    struct Entry {
        NowPlayingPlayer player;
        QString owner;
        //! Tells this appearance's answers from those of an earlier one under the same name.
        quint64 generation = 0;
        Reading root;
        Reading playerProperties;
        Reading position;
        bool artworkInFlight = false;
        //! A new track came: its cover is read again even from the same address, which some players reuse.
        bool artworkStale = false;
    };

    using Answered = std::function<void(Entry &, const MprisProperties::Values &)>;
    //! A call sent through the reader, until it is answered or fails.
    struct Call {
        QString busName;
        quint64 generation = 0;
        Answered answered;
        std::function<void(Entry &)> ended;
    };

    void handleNameOwnerChanged(const QString &name, const QString &oldOwner, const QString &newOwner);
    void handlePropertiesChanged(const QString &sender, const MprisProperties::Values &values, bool invalidates);
    void handleSeeked(const QString &sender, const MprisProperties::Values &values);
    void handleAnswer(quint64 id, const MprisProperties::Values *values, const QString &error);
    void listPresentPlayers();
    void appear(const QString &busName, const QString &owner);
    void vanish(const QString &busName);
    void readAll(const QString &busName, const QString &interfaceName);
    void readPosition(const QString &busName);
    void watch(const QDBusMessage &call, const QString &busName, quint64 generation, Answered answered,
               std::function<void(Entry &)> ended);
    void apply(Entry &entry, const MprisProperties::Values &values);
    void readArtwork(Entry &entry);
    void artworkRead(const QString &busName, quint64 generation, const QString &url, const std::optional<QByteArray> &png,
                     const QString &reason);
    [[nodiscard]] Entry *entry(const QString &busName, quint64 generation);
    void logOnce(const QString &busName, const QString &what);
    void markChanged();
    //! One of the start's readings ended; settles once none is left.
    void startReadingEnded();
    void settle();

    const Scheduler &m_clock;
    QDBusConnection m_bus;
    QHash<QString, Entry> m_entries;
    QMultiHash<QString, QString> m_namesByOwner;
    quint64 m_nextGeneration = 1;
    quint64 m_nextOrder = 1;
    QSet<QString> m_logged;
    bool m_changePending = false;
    bool m_settled = false;
    //! The start's listing and owner lookups still out.
    int m_startLookups = 0;
    //! Players present at start whose first reading is still out.
    QSet<QString> m_startPlayers;
    QThreadPool m_artworkPool;
    QThread m_readerThread;
    //! Lives on m_readerThread, and is deleted as it ends; none without a bus.
    MprisReader *m_reader = nullptr;
    QHash<quint64, Call> m_calls;
    quint64 m_nextCall = 1;
};
