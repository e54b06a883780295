// SPDX-License-Identifier: GPL-3.0-or-later
#include "MprisNowPlayingPlayers.h"

#include "nowplaying/MprisProperties_p.h"
#include "nowplaying/MprisReader_p.h"
#include "nowplaying/NowPlayingArtwork.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QLoggingCategory>
#include <QRunnable>
#include <QTimer>

Q_LOGGING_CATEGORY(lcNowPlaying, "tavikly.platform.nowplaying", QtInfoMsg)

namespace
{
using MprisProperties::playerPath;
using MprisProperties::propertiesInterface;
const QString busService = QStringLiteral("org.freedesktop.DBus");
const QString busPath = QStringLiteral("/org/freedesktop/DBus");
// Bounds what one hostile name costs in the set of players logged about.
constexpr qsizetype maxLoggedPlayers = 256;

QString commandName(NowPlayingPlayers::Command command)
{
    switch (command) {
    case NowPlayingPlayers::Command::playPause:
        return QStringLiteral("PlayPause");
    case NowPlayingPlayers::Command::next:
        return QStringLiteral("Next");
    case NowPlayingPlayers::Command::previous:
        return QStringLiteral("Previous");
    }
    return {};
}
} // namespace

MprisNowPlayingPlayers::MprisNowPlayingPlayers(const Scheduler &clock, QDBusConnection bus, QObject *parent)
    : NowPlayingPlayers(parent)
    , m_clock(clock)
    , m_bus(std::move(bus))
{
    // One cover at a time, on a thread of our own: a slow disk or a large picture holds up nobody else's work.
    m_artworkPool.setMaxThreadCount(1);
    if (!m_bus.isConnected()) {
        qCInfo(lcNowPlaying) << "no session bus: no media players";
        m_settled = true;
        return;
    }
    // What players send is read on a thread of our own: a hostile value costs this thread only its bounded result.
    m_reader = new MprisReader(m_bus, callTimeoutMs);
    m_reader->moveToThread(&m_readerThread);
    connect(&m_readerThread, &QThread::finished, m_reader, &QObject::deleteLater);
    connect(m_reader, &MprisReader::nameOwnerChanged, this, &MprisNowPlayingPlayers::handleNameOwnerChanged, Qt::QueuedConnection);
    connect(m_reader, &MprisReader::propertiesChanged, this, &MprisNowPlayingPlayers::handlePropertiesChanged,
            Qt::QueuedConnection);
    connect(m_reader, &MprisReader::seeked, this, &MprisNowPlayingPlayers::handleSeeked, Qt::QueuedConnection);
    connect(
        m_reader, &MprisReader::answered, this,
        [this](quint64 id, const MprisProperties::Values &values) { handleAnswer(id, &values, {}); }, Qt::QueuedConnection);
    connect(
        m_reader, &MprisReader::failed, this, [this](quint64 id, const QString &error) { handleAnswer(id, nullptr, error); },
        Qt::QueuedConnection);
    // Followed before the names are listed, so a player appearing in between is not missed.
    m_reader->follow();
    m_readerThread.setObjectName(QStringLiteral("MPRIS reader"));
    m_readerThread.start();
    // A player that never answers must not hold the first reading for long.
    QTimer::singleShot(settleLimitMs, this, &MprisNowPlayingPlayers::settle);
    listPresentPlayers();
}

MprisNowPlayingPlayers::~MprisNowPlayingPlayers()
{
    // The reader, its calls and what it queued for us go as its thread ends.
    m_readerThread.quit();
    m_readerThread.wait();
    m_artworkPool.clear();
    m_artworkPool.waitForDone();
}

QList<NowPlayingPlayer> MprisNowPlayingPlayers::players() const
{
    QList<NowPlayingPlayer> result;
    result.reserve(m_entries.size());
    for (const Entry &entry : m_entries)
        result.append(entry.player);
    return result;
}

bool MprisNowPlayingPlayers::send(const QString &busName, Command command)
{
    const auto found = m_entries.constFind(busName);
    if (found == m_entries.cend())
        return false;
    QDBusMessage call = QDBusMessage::createMethodCall(busName, playerPath, MprisProperties::playerInterface, commandName(command));
    call.setAutoStartService(false);
    watch(call, busName, found->generation, {}, {});
    return true;
}

void MprisNowPlayingPlayers::listPresentPlayers()
{
    const QDBusMessage list = QDBusMessage::createMethodCall(busService, busPath, busService, QStringLiteral("ListNames"));
    auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(list, callTimeoutMs), this);
    m_startLookups = 1;
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *call) {
        call->deleteLater();
        const QDBusMessage reply = call->reply();
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
            qCInfo(lcNowPlaying) << "cannot list the bus's names:" << reply.errorMessage();
            startReadingEnded();
            return;
        }
        const QStringList names = reply.arguments().constFirst().toStringList();
        for (const QString &name : names) {
            if (!MprisProperties::isPlayerName(name) || m_entries.contains(name))
                continue;
            QDBusMessage owner = QDBusMessage::createMethodCall(busService, busPath, busService, QStringLiteral("GetNameOwner"));
            owner << name;
            auto *ownerWatcher = new QDBusPendingCallWatcher(m_bus.asyncCall(owner, callTimeoutMs), this);
            ++m_startLookups;
            connect(ownerWatcher, &QDBusPendingCallWatcher::finished, this, [this, name](QDBusPendingCallWatcher *ownerCall) {
                ownerCall->deleteLater();
                const QDBusMessage answer = ownerCall->reply();
                // NameOwnerChanged may have told of it meanwhile, and is newer.
                if (answer.type() == QDBusMessage::ReplyMessage && !answer.arguments().isEmpty() && !m_entries.contains(name)) {
                    appear(name, answer.arguments().constFirst().toString());
                    if (!m_settled && m_entries.contains(name))
                        m_startPlayers.insert(name);
                }
                startReadingEnded();
            });
        }
        startReadingEnded();
    });
}

void MprisNowPlayingPlayers::startReadingEnded()
{
    if (m_startLookups > 0)
        --m_startLookups;
    if (m_startLookups == 0 && m_startPlayers.isEmpty())
        settle();
}

void MprisNowPlayingPlayers::settle()
{
    if (m_settled)
        return;
    m_settled = true;
    m_startPlayers.clear();
    markChanged();
}

void MprisNowPlayingPlayers::handleNameOwnerChanged(const QString &name, const QString &oldOwner, const QString &newOwner)
{
    if (!oldOwner.isEmpty())
        vanish(name);
    if (!newOwner.isEmpty())
        appear(name, newOwner);
}

void MprisNowPlayingPlayers::appear(const QString &busName, const QString &owner)
{
    if (owner.isEmpty() || m_entries.contains(busName))
        return;
    if (m_entries.size() >= maxPlayers) {
        logOnce(busName, QStringLiteral("too many media players on the bus; this one is ignored"));
        return;
    }
    Entry entry;
    entry.player.busName = busName;
    entry.player.touchedOrder = m_nextOrder++;
    entry.owner = owner;
    entry.generation = m_nextGeneration++;
    m_entries.insert(busName, entry);
    m_namesByOwner.insert(owner, busName);
    readAll(busName, MprisProperties::rootInterface);
    readAll(busName, MprisProperties::playerInterface);
}

void MprisNowPlayingPlayers::vanish(const QString &busName)
{
    const auto found = m_entries.find(busName);
    if (found == m_entries.end())
        return;
    m_namesByOwner.remove(found->owner, busName);
    const bool wasRead = found->player.isRead;
    m_entries.erase(found);
    if (m_startPlayers.remove(busName))
        startReadingEnded();
    if (wasRead)
        markChanged();
}

void MprisNowPlayingPlayers::watch(const QDBusMessage &call, const QString &busName, quint64 generation, Answered answered,
                                   std::function<void(Entry &)> ended)
{
    const quint64 id = m_nextCall++;
    m_calls.insert(id, Call{busName, generation, std::move(answered), std::move(ended)});
    // Sent from the reader's thread, where its answer is read.
    QMetaObject::invokeMethod(
        m_reader, [reader = m_reader, id, call] { reader->ask(id, call); }, Qt::QueuedConnection);
}

void MprisNowPlayingPlayers::handleAnswer(quint64 id, const MprisProperties::Values *values, const QString &error)
{
    const auto found = m_calls.constFind(id);
    if (found == m_calls.cend())
        return;
    const Call call = *found;
    m_calls.erase(found);
    // An answer of an earlier appearance, or of a player gone since, changes nothing.
    Entry *current = entry(call.busName, call.generation);
    if (!current)
        return;
    if (!values)
        logOnce(call.busName, QStringLiteral("a call to it failed: %1").arg(error));
    else if (call.answered)
        call.answered(*current, *values);
    if (call.ended && (current = entry(call.busName, call.generation)))
        call.ended(*current);
}

void MprisNowPlayingPlayers::readAll(const QString &busName, const QString &interfaceName)
{
    const auto found = m_entries.find(busName);
    if (found == m_entries.end())
        return;
    const bool root = interfaceName == MprisProperties::rootInterface;
    Reading &reading = root ? found->root : found->playerProperties;
    // One reading at a time: what is asked meanwhile is asked once more after it.
    if (reading.inFlight) {
        reading.again = true;
        return;
    }
    reading.inFlight = true;
    QDBusMessage call = QDBusMessage::createMethodCall(found->owner, playerPath, propertiesInterface, QStringLiteral("GetAll"));
    call << interfaceName;
    call.setAutoStartService(false);
    watch(
        call, busName, found->generation,
        [this, root](Entry &entry, const MprisProperties::Values &values) {
            if (!values.isDictionary) {
                logOnce(entry.player.busName, QStringLiteral("its properties are not a dictionary"));
                return;
            }
            apply(entry, values);
            if (!root && !entry.player.isRead) {
                entry.player.isRead = true;
                markChanged();
            }
        },
        [this, busName, root](Entry &entry) {
            Reading &done = root ? entry.root : entry.playerProperties;
            done.inFlight = false;
            if (!root && m_startPlayers.remove(busName))
                startReadingEnded();
            if (done.again) {
                done.again = false;
                readAll(busName, root ? MprisProperties::rootInterface : MprisProperties::playerInterface);
            }
        });
}

void MprisNowPlayingPlayers::readPosition(const QString &busName)
{
    const auto found = m_entries.find(busName);
    if (found == m_entries.end())
        return;
    if (found->position.inFlight) {
        found->position.again = true;
        return;
    }
    found->position.inFlight = true;
    QDBusMessage call = QDBusMessage::createMethodCall(found->owner, playerPath, propertiesInterface, QStringLiteral("Get"));
    call << MprisProperties::playerInterface << QStringLiteral("Position");
    call.setAutoStartService(false);
    watch(
        call, busName, found->generation, [this](Entry &entry, const MprisProperties::Values &values) { apply(entry, values); },
        [this, busName](Entry &entry) {
            entry.position.inFlight = false;
            if (entry.position.again) {
                entry.position.again = false;
                readPosition(busName);
            }
        });
}

void MprisNowPlayingPlayers::handlePropertiesChanged(const QString &sender, const MprisProperties::Values &values, bool invalidates)
{
    const QStringList names = m_namesByOwner.values(sender);
    for (const QString &busName : names) {
        const auto found = m_entries.find(busName);
        if (found == m_entries.end())
            continue;
        if (!values.isDictionary) {
            logOnce(busName, QStringLiteral("it announces changes that are not a dictionary"));
            continue;
        }
        apply(*found, values);
        // A property announced without its value, or a player not read yet, is read once more.
        if (invalidates || (values.interfaceName == MprisProperties::playerInterface && !found->player.isRead))
            readAll(busName, values.interfaceName);
    }
}

void MprisNowPlayingPlayers::handleSeeked(const QString &sender, const MprisProperties::Values &values)
{
    const QStringList names = m_namesByOwner.values(sender);
    for (const QString &busName : names) {
        const auto found = m_entries.find(busName);
        if (found != m_entries.end())
            apply(*found, values);
    }
}

void MprisNowPlayingPlayers::apply(Entry &entry, const MprisProperties::Values &values)
{
    NowPlayingPlayer &player = entry.player;
    const Scheduler::TimePoint now = m_clock.now();
    // Rebased first, so a change of status or rate counts from now and never rewrites the past.
    if (const std::optional<qint64> position = player.estimatedPositionMicroseconds(now)) {
        player.positionMicroseconds = position;
        player.positionReadAt = now;
    }
    const bool wasPlaying = player.isPlaying();
    MprisProperties::Outcome outcome;
    MprisProperties::apply(player, values, now, outcome);
    if (!outcome.problems.isEmpty())
        logOnce(player.busName, outcome.problems.join(QStringLiteral("; ")));
    if (outcome.statusChanged && player.isPlaying() != wasPlaying) {
        player.touchedOrder = m_nextOrder++;
        if (player.isPlaying())
            player.startedOrder = player.touchedOrder;
    }
    if (outcome.trackChanged && !values.hasPosition) {
        // A new track starts over; the player says where exactly.
        player.positionMicroseconds = 0;
        player.positionReadAt = now;
        if (player.isRead)
            readPosition(player.busName);
    }
    if (outcome.trackChanged && !player.artworkReadFrom.isEmpty()) {
        // The last track's cover is not this one's: none until this one's is read.
        player.artwork.reset();
        entry.artworkStale = true;
    }
    if (player.artUrl != player.artworkReadFrom || entry.artworkStale)
        readArtwork(entry);
    if (outcome.changed && (player.isRead || values.interfaceName == MprisProperties::rootInterface))
        markChanged();
}

void MprisNowPlayingPlayers::readArtwork(Entry &entry)
{
    NowPlayingPlayer &player = entry.player;
    if (entry.artworkInFlight)
        return; // Read again once the running read ends, if the address still differs or went stale.
    entry.artworkStale = false;
    if (player.artUrl.isEmpty() || !NowPlayingArtwork::localPath(player.artUrl)) {
        // Nothing to read: no address, or one we do not fetch (http and the like).
        player.artwork.reset();
        player.artworkReadFrom = player.artUrl;
        return;
    }
    entry.artworkInFlight = true;
    const QString busName = player.busName;
    const quint64 generation = entry.generation;
    const QString url = player.artUrl;
    m_artworkPool.start(QRunnable::create([this, busName, generation, url] {
        const NowPlayingArtwork::Result result = NowPlayingArtwork::read(url);
        // Queued to the main thread; the destructor waits for this runnable, so `this` is alive.
        QMetaObject::invokeMethod(
            this, [this, busName, generation, url, result] { artworkRead(busName, generation, url, result.png, result.reason); },
            Qt::QueuedConnection);
    }));
}

void MprisNowPlayingPlayers::artworkRead(const QString &busName, quint64 generation, const QString &url,
                                         const std::optional<QByteArray> &png, const QString &reason)
{
    Entry *current = entry(busName, generation);
    if (!current)
        return;
    current->artworkInFlight = false;
    NowPlayingPlayer &player = current->player;
    if (player.artUrl != url || current->artworkStale) {
        readArtwork(*current);
        return;
    }
    if (!png && !reason.isEmpty())
        logOnce(busName, QStringLiteral("its cover is skipped: %1").arg(reason));
    player.artwork = png;
    player.artworkReadFrom = url;
    if (player.isRead)
        markChanged();
}

MprisNowPlayingPlayers::Entry *MprisNowPlayingPlayers::entry(const QString &busName, quint64 generation)
{
    const auto found = m_entries.find(busName);
    return found != m_entries.end() && found->generation == generation ? &*found : nullptr;
}

void MprisNowPlayingPlayers::logOnce(const QString &busName, const QString &what)
{
    if (m_logged.contains(busName) || m_logged.size() >= maxLoggedPlayers)
        return;
    m_logged.insert(busName);
    qCWarning(lcNowPlaying).noquote() << "media player" << busName << "misbehaves, logged once:" << what;
}

void MprisNowPlayingPlayers::markChanged()
{
    // However many signals one turn of the event loop brings, they make one notification.
    if (m_changePending)
        return;
    m_changePending = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_changePending = false;
            Q_EMIT playersChanged();
        },
        Qt::QueuedConnection);
}

#include "moc_MprisNowPlayingPlayers.cpp"
