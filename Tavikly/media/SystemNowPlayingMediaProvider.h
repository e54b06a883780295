// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "MediaSessionProviding.h"
#include "scheduler/Scheduler.h"

#include <memory>

class NowPlayingPlayers;
class SystemWorkspace;
struct NowPlayingPlayer;

/*!
 * \brief What any MPRIS player plays, as the now-playing layer keeps it.
 *
 * A reading copies the shown player (the one playing that started last, else the paused one
 * touched last) from the layer's memory: no call, no wait. The cover comes with the player once
 * the layer has read it off the main thread; the layer's change signal brings the media service
 * back for it. The source's name is the running application's, else its desktop entry's Name,
 * else the player's own name (Identity), else its desktop-file id, else "Now Playing"; it is
 * looked up once per player.
 */
class SystemNowPlayingMediaProvider final : public MediaSessionProviding
{
public:
    static inline const QString initialStatus = QStringLiteral("System now playing has not been checked yet.");
    static inline const QString receivingMessage = QStringLiteral("System now playing bridge is receiving media.");
    static inline const QString noActiveMediaMessage = QStringLiteral("System now playing bridge found no active media.");

    SystemNowPlayingMediaProvider(NowPlayingPlayers &players, const SystemWorkspace &workspace, Scheduler &scheduler,
                                  QString status = initialStatus);
    ~SystemNowPlayingMediaProvider() override;

    [[nodiscard]] QString identifier() const override { return MediaSessionSnapshot::systemSourceIdentifier; }
    [[nodiscard]] QString sourceName() const override { return QStringLiteral("Now Playing"); }
    [[nodiscard]] bool requiresEnhancedDetection() const override { return true; }
    [[nodiscard]] QString status() const override { return m_lastDiagnosticStatus; }
    [[nodiscard]] bool isAvailable() const override { return true; }
    [[nodiscard]] bool isSlow() const override { return false; }
    [[nodiscard]] std::optional<MediaSessionSnapshot> snapshot() override;
    void slowSnapshot(SnapshotHandler done) override;
    //! To the player last shown; false when it has gone.
    bool send(MediaCommand command) override;

    //! The name shown for the player of desktop-file id \a bundleIdentifier, else \a identity.
    [[nodiscard]] QString resolveSourceName(const std::optional<QString> &bundleIdentifier, const QString &identity) const;
    //! The desktop-file id a player states ("mpv.desktop"), or none.
    [[nodiscard]] static std::optional<QString> desktopId(const NowPlayingPlayer &player);

private:
    NowPlayingPlayers &m_players;
    const SystemWorkspace &m_workspace;
    Scheduler &m_scheduler;
    QString m_lastDiagnosticStatus;
    //! The player the last reading showed, where commands go.
    QString m_shownBusName;
    //! The looked-up name, for the player and entry it was looked up for.
    QString m_nameKey;
    QString m_name;
    std::shared_ptr<int> m_alive = std::make_shared<int>();
};
