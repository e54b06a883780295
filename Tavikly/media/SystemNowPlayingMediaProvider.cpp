// SPDX-License-Identifier: GPL-3.0-or-later
#include "SystemNowPlayingMediaProvider.h"

#include "NowPlayingBridge.h"
#include "scheduler/Scheduler.h"
#include "workspace/SystemWorkspace.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>

#include <algorithm>
#include <limits>

namespace
{
std::optional<QString> payloadBundle(const NowPlayingPayload &payload)
{
    return payload.bundleIdentifier ? payload.bundleIdentifier : payload.parentApplicationBundleIdentifier;
}

// A process id only when it is one: at least 1 and within 32 bits.
std::optional<qint32> processId(std::optional<qint64> pid)
{
    if (!pid || *pid < 1 || *pid > std::numeric_limits<qint32>::max())
        return std::nullopt;
    return qint32(*pid);
}
} // namespace

SystemNowPlayingMediaProvider::SystemNowPlayingMediaProvider(NowPlayingBridge &bridge, const SystemWorkspace &workspace,
                                                             Scheduler &scheduler, QString status)
    : m_bridge(bridge)
    , m_workspace(workspace)
    , m_scheduler(scheduler)
    , m_lastDiagnosticStatus(std::move(status))
{
}

SystemNowPlayingMediaProvider::~SystemNowPlayingMediaProvider()
{
    m_artworkRead.cancel();
}

bool SystemNowPlayingMediaProvider::isAvailable() const
{
    return m_bridge.locate().has_value();
}

QString SystemNowPlayingMediaProvider::trackKey(const NowPlayingPayload &payload)
{
    const QChar separator(u'\0');
    return payloadBundle(payload).value_or(QString()) + separator + QString::number(payload.processIdentifier.value_or(0))
        + separator + payload.title + separator + payload.artist.value_or(QString()) + separator
        + payload.album.value_or(QString());
}

std::optional<QByteArray> SystemNowPlayingMediaProvider::decodeArtwork(const QString &text)
{
    // Checked before decoding: a text past the bound is not decoded at all.
    if (text.size() > (artworkLimit + 2) / 3 * 4 || text.size() % 4 != 0)
        return std::nullopt;
    auto decoded = QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.size() > artworkLimit)
        return std::nullopt;
    return decoded.decoded;
}

std::optional<MediaSessionSnapshot> SystemNowPlayingMediaProvider::snapshot()
{
    if (!m_bridge.locate()) {
        m_lastDiagnosticStatus = NowPlayingBridge::notBundledMessage;
        return std::nullopt;
    }
    const NowPlayingBridge::FetchResult result = m_bridge.fetch(false);
    m_lastDiagnosticStatus = result.message;
    if (!result.payload || result.payload->title.isEmpty())
        return std::nullopt;
    const NowPlayingPayload &payload = *result.payload;

    const QString key = trackKey(payload);
    if (m_lastTrackKey != key) {
        m_lastTrackKey = key;
        // The new track is shown now; its cover, the slow read, follows on a later turn. Once per
        // track: a failed cover read is not repeated while the key stays.
        m_cachedArtwork.reset();
        m_artworkRead.cancel();
        m_artworkRead = m_scheduler.post([this] { readArtwork(); });
    }

    MediaSessionSnapshot snapshot;
    snapshot.sourceIdentifier = identifier();
    snapshot.sourceName = resolveSourceName(payloadBundle(payload), payload.processIdentifier);
    snapshot.title = payload.title;
    snapshot.artist = payload.artist.value_or(payload.album.value_or(QString()));
    snapshot.playbackState = payload.playing ? MediaPlaybackState::playing : MediaPlaybackState::paused;
    snapshot.duration = payload.duration;
    snapshot.progress = payload.elapsedTime;
    snapshot.artwork = m_cachedArtwork;
    snapshot.lastObservedAt = m_scheduler.now();
    snapshot.isFromEnhancedProvider = true;
    snapshot.artworkSource = m_cachedArtwork ? MediaArtworkSource::embedded : MediaArtworkSource::system;
    snapshot.sourceApplicationBundleID = payloadBundle(payload);
    snapshot.sourceProcessIdentifier = processId(payload.processIdentifier);
    return snapshot;
}

void SystemNowPlayingMediaProvider::readArtwork()
{
    const NowPlayingBridge::FetchResult read = m_bridge.fetch(true);
    // The player may have moved on since the track was reported: a cover counts only for the
    // track it was read with, and a newer track's own read follows its report.
    if (!read.payload || trackKey(*read.payload) != m_lastTrackKey)
        return;
    m_cachedArtwork = read.payload->artworkData ? decodeArtwork(*read.payload->artworkData) : std::nullopt;
    if (m_cachedArtwork && onChanged)
        onChanged();
}

void SystemNowPlayingMediaProvider::slowSnapshot(SnapshotHandler done)
{
    m_scheduler.post([this, alive = std::weak_ptr<int>(m_alive), done = std::move(done)] {
        done(alive.expired() ? std::nullopt : snapshot());
    });
}

bool SystemNowPlayingMediaProvider::send(MediaCommand command)
{
    if (!m_bridge.locate())
        return false;
    const qint32 code = command == MediaCommand::previous ? 5 : command == MediaCommand::playPause ? 2 : 4;
    return m_bridge.send(code);
}

QString SystemNowPlayingMediaProvider::resolveSourceName(const std::optional<QString> &bundleIdentifier,
                                                         std::optional<qint64> processIdentifier) const
{
    if (bundleIdentifier) {
        const QList<WorkspaceApplication> running = m_workspace.runningApplications();
        const auto first = std::find_if(running.cbegin(), running.cend(), [&](const WorkspaceApplication &application) {
            return application.bundleIdentifier == *bundleIdentifier;
        });
        if (first != running.cend() && first->localizedName && !first->localizedName->isEmpty())
            return *first->localizedName;
        // A player owning its bus name runs even without a window: its entry's Name, from the
        // first application folder that holds the id.
        if (DesktopId::isValid(*bundleIdentifier)) {
            for (const QUrl &folder : m_workspace.applicationFolders()) {
                const QString path = QDir(folder.toLocalFile()).filePath(*bundleIdentifier);
                if (!QFileInfo::exists(path))
                    continue;
                if (const auto bundle = m_workspace.openBundle(QUrl::fromLocalFile(path)); bundle && bundle->displayName)
                    return *bundle->displayName;
                break;
            }
        }
        return *bundleIdentifier;
    }
    if (const std::optional<qint32> pid = processId(processIdentifier)) {
        for (const WorkspaceApplication &application : m_workspace.runningApplications()) {
            if (application.processIdentifier == *pid && application.localizedName && !application.localizedName->isEmpty())
                return *application.localizedName;
        }
    }
    return sourceName();
}
