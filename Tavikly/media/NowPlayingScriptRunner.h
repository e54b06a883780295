// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "MediaScriptRunner.h"

class NowPlayingPlayers;

/*!
 * \brief The player scripts answered from the now-playing layer's players.
 *
 * Spotify's status and transport scripts are answered for org.mpris.MediaPlayer2.spotify, in
 * the scripts' own units (duration in milliseconds, position in seconds, the state in lower
 * case; a stopped player gives the stopped list). Spotify runs while the layer knows that
 * player. The status is read from memory and a command is sent without waiting, so no script
 * holds the main thread. Music never runs here, and browsers have no tab scripting, so every
 * other script fails (and is logged). Nothing is ever started to answer.
 */
class NowPlayingScriptRunner final : public MediaScriptRunner
{
public:
    static inline const QString spotifyIdentifier = QStringLiteral("com.spotify.client");
    static inline const QString spotifyBusName = QStringLiteral("org.mpris.MediaPlayer2.spotify");

    explicit NowPlayingScriptRunner(NowPlayingPlayers &players);

    [[nodiscard]] bool isRunning(const QString &bundleIdentifier) const override;
    [[nodiscard]] std::optional<MediaScriptResult> execute(const QString &source) override;
    //! Only the browsers' tab scripts come here, off the main thread; no application answers them.
    [[nodiscard]] std::optional<QStringList> stringListOffMain(const QString &source, int minimumCount) override;

private:
    //! The answer, or none with the reason in \a failure.
    [[nodiscard]] std::optional<MediaScriptResult> answer(const QString &source, QString &failure) const;

    NowPlayingPlayers &m_players;
};
