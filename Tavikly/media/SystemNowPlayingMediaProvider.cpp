// SPDX-License-Identifier: GPL-3.0-or-later
#include "SystemNowPlayingMediaProvider.h"

#include "nowplaying/NowPlayingPlayers.h"
#include "workspace/SystemWorkspace.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>

#include <algorithm>

// Makes a media snapshot of whichever player NowPlayingPlayers currently shows, and sends commands
// back to that same player. Each titled snapshot stores the player's bus name, and send uses it,
// so a command sent before the first such snapshot fails. The display name is costly to find and
// is cached beside it. The status text given here lasts until the first snapshot replaces it.
SystemNowPlayingMediaProvider::SystemNowPlayingMediaProvider(NowPlayingPlayers &players, const SystemWorkspace &workspace,
                                                             Scheduler &scheduler, QString status)
    : m_players(players)
    , m_workspace(workspace)
    , m_scheduler(scheduler)
    , m_lastDiagnosticStatus(std::move(status))
{
}

SystemNowPlayingMediaProvider::~SystemNowPlayingMediaProvider() = default;

std::optional<QString> SystemNowPlayingMediaProvider::desktopId(const NowPlayingPlayer &player)
{
    if (player.desktopEntry.isEmpty())
        return std::nullopt;
    // The id is later joined to folder paths as a file name, so one that is not valid is dropped
    // here.
    const QString id = DesktopId::forBundleIdentifier(player.desktopEntry);
    return DesktopId::isValid(id) ? std::optional<QString>(id) : std::nullopt;
}

std::optional<MediaSessionSnapshot> SystemNowPlayingMediaProvider::snapshot()
{
    const std::optional<NowPlayingPlayer> shown = m_players.shownPlayer();
    // Set before the title is tested, so a player without a title gives no snapshot but still
    // reports that media is being received.
    m_lastDiagnosticStatus = shown ? receivingMessage : noActiveMediaMessage;
    if (!shown || shown->title.isEmpty())
        return std::nullopt;
    // Reached only with a titled player. When nothing is shown later, the last name stays, and
    // send still goes to that player.
    m_shownBusName = shown->busName;

    const std::optional<QString> id = desktopId(*shown);
    // Looking a name up asks the display server and may read a desktop entry: once per player.
    const QString nameKey = shown->busName + QChar(u'\0') + id.value_or(QString()) + QChar(u'\0') + shown->identity;
    if (nameKey != m_nameKey) {
        m_nameKey = nameKey;
        m_name = resolveSourceName(id, shown->identity);
    }

    // One reading of the clock serves both the estimated position and lastObservedAt, so the
    // progress belongs to exactly the moment it is stamped with.
    const Scheduler::TimePoint now = m_players.now();
    MediaSessionSnapshot snapshot;
    snapshot.sourceIdentifier = identifier();
    snapshot.sourceName = m_name;
    snapshot.title = shown->title;
    // Without artists the album fills the artist field, so the line is empty only when both are
    // missing.
    snapshot.artist = shown->artists.isEmpty() ? shown->album : shown->artists.join(QStringLiteral(", "));
    snapshot.playbackState = shown->isPlaying() ? MediaPlaybackState::playing : MediaPlaybackState::paused;
    // A length of zero or less counts as unknown and leaves duration unset; 215000000 microseconds
    // gives 215 seconds.
    if (shown->lengthMicroseconds && *shown->lengthMicroseconds > 0)
        snapshot.duration = double(*shown->lengthMicroseconds) / 1e6;
    if (const std::optional<qint64> position = shown->estimatedPositionMicroseconds(now))
        snapshot.progress = double(*position) / 1e6;
    snapshot.artwork = shown->artwork;
    snapshot.lastObservedAt = now;
    snapshot.isFromEnhancedProvider = true;
    snapshot.artworkSource = shown->artwork ? MediaArtworkSource::embedded : MediaArtworkSource::system;
    // A browser's session is known by the browser's own identifier, as its tabs report, so a
    // paused one left behind can be told and a tab's timing matched; any other player by its entry.
    const std::optional<QString> browser = NowPlaying::browserIdentifier(shown->desktopEntry);
    snapshot.sourceApplicationBundleID = browser ? browser : id;
    return snapshot;
}

void SystemNowPlayingMediaProvider::slowSnapshot(SnapshotHandler done)
{
    // The task may run after this object is gone. It then skips snapshot, which would use this,
    // and still calls done with nothing.
    m_scheduler.post([this, alive = std::weak_ptr<int>(m_alive), done = std::move(done)] {
        done(alive.expired() ? std::nullopt : snapshot());
    });
}

bool SystemNowPlayingMediaProvider::send(MediaCommand command)
{
    // Whatever is neither previous nor playPause is sent as next, so a new MediaCommand value
    // would need its own case here.
    const NowPlayingPlayers::Command sent = command == MediaCommand::previous ? NowPlayingPlayers::Command::previous
        : command == MediaCommand::playPause                                 ? NowPlayingPlayers::Command::playPause
                                                                              : NowPlayingPlayers::Command::next;
    return !m_shownBusName.isEmpty() && m_players.send(m_shownBusName, sent);
}

// Tries the names in order: the running application's localized name, the display name of its
// desktop entry, the identity the player gave, then the bare id. Without an id only the identity
// is left, and the provider's own name after that.
QString SystemNowPlayingMediaProvider::resolveSourceName(const std::optional<QString> &bundleIdentifier, const QString &identity) const
{
    if (bundleIdentifier) {
        const QList<WorkspaceApplication> running = m_workspace.runningApplications();
        const auto first = std::find_if(running.cbegin(), running.cend(), [&](const WorkspaceApplication &application) {
            return application.bundleIdentifier == *bundleIdentifier;
        });
        // Only the first running match is looked at; if its name is missing or empty, the search
        // goes on with the desktop entry.
        if (first != running.cend() && first->localizedName && !first->localizedName->isEmpty())
            return *first->localizedName;
        // A player owning its bus name runs even without a window: its entry's Name, from the
        // first application folder that holds the id.
        for (const QUrl &folder : DesktopId::isValid(*bundleIdentifier) ? m_workspace.applicationFolders() : QList<QUrl>()) {
            const QString path = QDir(folder.toLocalFile()).filePath(*bundleIdentifier);
            if (!QFileInfo::exists(path))
                continue;
            if (const auto bundle = m_workspace.openBundle(QUrl::fromLocalFile(path)); bundle && bundle->displayName)
                return *bundle->displayName;
            // The first folder that holds the entry decides, even when no name could be read from
            // it. Going on would let an entry in a later folder override it.
            break;
        }
        return identity.isEmpty() ? *bundleIdentifier : identity;
    }
    return identity.isEmpty() ? sourceName() : identity;
}
