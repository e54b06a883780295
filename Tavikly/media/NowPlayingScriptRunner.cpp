// SPDX-License-Identifier: GPL-3.0-or-later
#include "NowPlayingScriptRunner.h"

#include "MediaScripts.h"
#include "log/Log.h"
#include "nowplaying/NowPlayingPlayers.h"

namespace
{
// Answers the Spotify status and transport scripts from what NowPlayingPlayers already holds,
// making no D-Bus call of its own. The script text is matched whole against what MediaScripts
// builds; execute passes it to answer and logs the reason when there is none. A status becomes
// five strings in a fixed order: state, title, artist, duration, position.
const QString spotifyApplication = QStringLiteral("Spotify");

// A microsecond count in the script's unit; "" when the player does not say.
QString scaled(std::optional<qint64> microseconds, double divisor)
{
    // A known zero gives "0" and an unknown value gives "", so the reader can tell them apart.
    // Fifteen digits keep long durations out of exponent form.
    return microseconds ? QString::number(double(*microseconds) / divisor, 'g', 15) : QString();
}
} // namespace

NowPlayingScriptRunner::NowPlayingScriptRunner(NowPlayingPlayers &players)
    : m_players(players)
{
}

bool NowPlayingScriptRunner::isRunning(const QString &bundleIdentifier) const
{
    return bundleIdentifier == spotifyIdentifier && m_players.player(spotifyBusName).has_value();
}

std::optional<MediaScriptResult> NowPlayingScriptRunner::execute(const QString &source)
{
    QString failure;
    std::optional<MediaScriptResult> result = answer(source, failure);
    if (!result)
        Logger::write(LogMessages::mediaAppleEventFailed, {failure});
    return result;
}

// Returns without touching m_players, so the player state is not read from whichever thread calls
// this.
std::optional<QStringList> NowPlayingScriptRunner::stringListOffMain(const QString &, int)
{
    return std::nullopt;
}

std::optional<MediaScriptResult> NowPlayingScriptRunner::answer(const QString &source, QString &failure) const
{
    if (source == MediaScripts::statusScript(spotifyApplication)) {
        const std::optional<NowPlayingPlayer> player = m_players.player(spotifyBusName);
        // A player can be known before its properties are read. isRunning is already true for it
        // then, so a true there does not promise a status here.
        if (!player || !player->isRead) {
            failure = QStringLiteral("Spotify: it is not running");
            return std::nullopt;
        }
        // The title is left empty on purpose of the list's shape: all five items must be there
        // even when nothing plays.
        if (player->status == NowPlayingPlayer::Status::stopped)
            return MediaScriptResult{QStringList{QStringLiteral("stopped"), {}, {}, QStringLiteral("0"), QStringLiteral("0")}, {}};
        // Stopped is handled above, so whatever is not playing counts as paused. The position is
        // estimated for the players' own current time; 90500000 microseconds gives "90.5".
        return MediaScriptResult{QStringList{player->isPlaying() ? QStringLiteral("playing") : QStringLiteral("paused"),
                                             player->title, player->artists.join(QStringLiteral(", ")),
                                             scaled(player->lengthMicroseconds, 1e3),
                                             scaled(player->estimatedPositionMicroseconds(m_players.now()), 1e6)},
                                 {}};
    }
    // Pairs each script command with the player layer's own command, since the two are separate
    // enumerations.
    for (const auto &[command, sent] : {std::pair{MediaCommand::previous, NowPlayingPlayers::Command::previous},
                                        std::pair{MediaCommand::playPause, NowPlayingPlayers::Command::playPause},
                                        std::pair{MediaCommand::next, NowPlayingPlayers::Command::next}}) {
        if (source != MediaScripts::transportScript(spotifyApplication, command))
            continue;
        // Success means only that the command was handed over. It does not show that the player
        // acted on it.
        if (!m_players.send(spotifyBusName, sent)) {
            failure = QStringLiteral("Spotify: it is not running");
            return std::nullopt;
        }
        return MediaScriptResult{};
    }
    // Music does not exist here and browsers offer no tab scripting.
    failure = QStringLiteral("no application on this system answers this script: %1").arg(source.section(u'\n', 0, 0));
    return std::nullopt;
}
