// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <chrono>
#include <optional>

class ChildProcessRunner;

/*!
 * \brief The JSON object the now-playing bridge prints for the player it chose.
 *
 * Keys are the field names; other keys are ignored. A missing "playing" or "title", or any key
 * of the wrong JSON type, makes the whole object unreadable; a null counts as an absent key.
 */
struct NowPlayingPayload {
    std::optional<qint64> processIdentifier;
    //! The player's desktop-file id ("org.example.Player.desktop").
    std::optional<QString> bundleIdentifier;
    //! Stands in when bundleIdentifier is absent.
    std::optional<QString> parentApplicationBundleIdentifier;
    bool playing = false;
    QString title;
    std::optional<QString> artist;
    std::optional<QString> album;
    //! Seconds.
    std::optional<double> duration;
    //! Seconds.
    std::optional<double> elapsedTime;
    //! The cover image, Base64 without line breaks.
    std::optional<QString> artworkData;

    bool operator==(const NowPlayingPayload &) const = default;

    [[nodiscard]] static std::optional<NowPlayingPayload> decode(const QByteArray &json);
};

/*!
 * \brief The project's own now-playing bridge, tavik-nowplaying-bridge, run as a child process.
 *
 * The bridge reads the MPRIS players on the session bus (its source: bridge/). It lies beside
 * the running executable (tavikly-app), in the build tree and once installed; the folder is
 * given so tests can point elsewhere. Each fetch and send locates it again and runs one child,
 * on the calling (main) thread, bounded by its time-out. The result's message is the caller's
 * only diagnostic; nothing is thrown or logged here.
 */
class NowPlayingBridge
{
public:
    static constexpr const char *executableName = "tavik-nowplaying-bridge";
    static constexpr std::chrono::milliseconds artworkTimeout{1200};
    static constexpr std::chrono::milliseconds quickTimeout{450};
    static constexpr std::chrono::milliseconds sendTimeout{800};

    static inline const QString notBundledMessage = QStringLiteral("System now playing bridge is not bundled with Tavikly.");
    static inline const QString timedOutMessage = QStringLiteral("System now playing bridge timed out.");
    static inline const QString failedMessagePrefix = QStringLiteral("System now playing bridge failed: ");
    static inline const QString noMediaMessage = QStringLiteral("System now playing bridge returned no media.");
    static inline const QString noActiveMediaMessage = QStringLiteral("System now playing bridge found no active media.");
    static inline const QString receivingMessage = QStringLiteral("System now playing bridge is receiving media.");
    static inline const QString unreadableMessage = QStringLiteral("System now playing bridge returned unreadable metadata.");

    struct FetchResult {
        std::optional<NowPlayingPayload> payload;
        QString message;
    };

    //! \a folder holds the bridge; an empty or relative folder holds nothing.
    NowPlayingBridge(ChildProcessRunner &runner, QString folder);

    //! The folder of the running executable, where the bridge is built and installed.
    [[nodiscard]] static QString executableFolder();

    //! The bridge's absolute path when an executable regular file lies there.
    [[nodiscard]] std::optional<QString> locate() const;
    //! One read of what plays: "get --now", with "--no-artwork" for the quick read.
    [[nodiscard]] FetchResult fetch(bool includeArtwork);
    //! Sends transport code \a code ("send <code>"); true exactly when the bridge exited 0.
    bool send(qint32 code);

private:
    ChildProcessRunner &m_runner;
    QString m_folder;
};
