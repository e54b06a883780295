// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "MediaScriptRunner.h"

#include <QDBusConnection>

#include <chrono>

/*!
 * \brief The player scripts answered over MPRIS on the session bus.
 *
 * Spotify's status and transport scripts go to org.mpris.MediaPlayer2.spotify, answered in the
 * scripts' own units (duration in milliseconds, position in seconds, the state in lower case;
 * a stopped player gives the stopped list). Spotify runs while that name has an owner. Music
 * never runs here, and browsers have no tab scripting, so every other script fails (and is
 * logged). No call may start a player: calls never auto-start a service, and each is bounded.
 */
class MprisScriptRunner final : public MediaScriptRunner
{
public:
    static constexpr std::chrono::milliseconds callTimeout{300};
    static inline const QString spotifyIdentifier = QStringLiteral("com.spotify.client");
    static inline const QString spotifyBusName = QStringLiteral("org.mpris.MediaPlayer2.spotify");

    explicit MprisScriptRunner(QDBusConnection bus = QDBusConnection::sessionBus());

    [[nodiscard]] bool isRunning(const QString &bundleIdentifier) const override;
    [[nodiscard]] std::optional<MediaScriptResult> execute(const QString &source) override;
    [[nodiscard]] std::optional<QStringList> stringListOffMain(const QString &source, int minimumCount) override;

private:
    //! The answer, or none with the reason in \a failure.
    [[nodiscard]] std::optional<MediaScriptResult> answer(const QString &source, QString &failure) const;

    QDBusConnection m_bus;
};
