// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "MediaSessionProviding.h"
#include "scheduler/Scheduler.h"

#include <memory>

class NowPlayingBridge;
class SystemWorkspace;
struct NowPlayingPayload;

/*!
 * \brief What any MPRIS player plays, read through the now-playing bridge.
 *
 * Each snapshot() runs the quick read without artwork. When the track (player, process, title,
 * artist, album) changes, the new track is reported at once without a cover, and the slower read
 * with the cover runs once for it on a later turn; a cover found is kept for that track and
 * announced through onChanged. The bridge's last message is the status the settings show. The
 * source's name is the running application's, else its desktop entry's Name, else the desktop id.
 */
class SystemNowPlayingMediaProvider final : public MediaSessionProviding
{
public:
    static inline const QString initialStatus = QStringLiteral("System now playing has not been checked yet.");
    //! The largest cover kept, decoded; a larger one reads as none.
    static constexpr qsizetype artworkLimit = 4 * 1024 * 1024;

    SystemNowPlayingMediaProvider(NowPlayingBridge &bridge, const SystemWorkspace &workspace, Scheduler &scheduler,
                                  QString status = initialStatus);
    ~SystemNowPlayingMediaProvider() override;

    [[nodiscard]] QString identifier() const override { return MediaSessionSnapshot::systemSourceIdentifier; }
    [[nodiscard]] QString sourceName() const override { return QStringLiteral("Now Playing"); }
    [[nodiscard]] bool requiresEnhancedDetection() const override { return true; }
    [[nodiscard]] QString status() const override { return m_lastDiagnosticStatus; }
    [[nodiscard]] bool isAvailable() const override;
    [[nodiscard]] bool isSlow() const override { return false; }
    [[nodiscard]] std::optional<MediaSessionSnapshot> snapshot() override;
    void slowSnapshot(SnapshotHandler done) override;
    //! previous 5, play/pause 2, next 4.
    bool send(MediaCommand command) override;

    //! The name shown for the player of \a bundleIdentifier (a desktop-file id) or \a processIdentifier.
    [[nodiscard]] QString resolveSourceName(const std::optional<QString> &bundleIdentifier,
                                            std::optional<qint64> processIdentifier) const;
    //! \a text as cover bytes: strict Base64 (no blanks or line breaks), within the bound; none otherwise.
    [[nodiscard]] static std::optional<QByteArray> decodeArtwork(const QString &text);
    //! Bundle id, process id, title, artist and album, joined by U+0000.
    [[nodiscard]] static QString trackKey(const NowPlayingPayload &payload);

private:
    void readArtwork();

    NowPlayingBridge &m_bridge;
    const SystemWorkspace &m_workspace;
    Scheduler &m_scheduler;
    std::optional<QString> m_lastTrackKey;
    std::optional<QByteArray> m_cachedArtwork;
    //! The cover read of the current track, until it has run.
    Scheduler::Handle m_artworkRead;
    QString m_lastDiagnosticStatus;
    // Lets a posted read know the provider is gone.
    std::shared_ptr<int> m_alive = std::make_shared<int>();
};
