// SPDX-License-Identifier: GPL-3.0-or-later
#include "NowPlayingPlayer.h"

#include "text/DisplayText.h"

#include <QHash>

#include <algorithm>
#include <chrono>
#include <cmath>

// Answers questions about players from what was last read of them, without contacting any player.
// The position is estimated by extending the last reading by the time since, and the player to
// show is picked by comparing status and then order numbers, which have to be set before the list
// is passed in. Two text helpers stand beside this: one maps a desktop entry to a browser
// identifier, the other hands text on for cleaning. Nothing here modifies a player.
std::optional<qint64> NowPlayingPlayer::estimatedPositionMicroseconds(Scheduler::TimePoint now) const
{
    if (!positionMicroseconds)
        return std::nullopt;
    double position = double(*positionMicroseconds);
    if (isPlaying() && now > positionReadAt) {
        const double elapsed = std::chrono::duration<double, std::micro>(now - positionReadAt).count();
        // Microseconds elapsed are scaled by the rate: 10000000 read two seconds ago at rate 1.5
        // gives 13000000, which a length of 12000000 then cuts to 12000000. A time before the
        // reading adds nothing, so the estimate does not run backwards.
        position += rate * elapsed;
    }
    // In double first: a hostile position near the 64-bit limit plus elapsed time must not overflow.
    const double upper = lengthMicroseconds && *lengthMicroseconds > 0 ? double(*lengthMicroseconds) : 0x1p62;
    position = std::clamp(position, 0.0, upper);
    return qint64(position);
}

std::optional<NowPlayingPlayer> NowPlayingPlayer::shown(const QList<NowPlayingPlayer> &players)
{
    // Points into the caller's list, which stays unchanged during the loop; the result is a copy,
    // so it may outlive the list.
    const NowPlayingPlayer *best = nullptr;
    for (const NowPlayingPlayer &player : players) {
        if (!player.isRead || player.status == Status::stopped)
            continue;
        if (!best) {
            best = &player;
            continue;
        }
        // Playing beats paused whatever the order numbers say: a player started as number 2 wins
        // over one paused and touched as number 9.
        if (player.isPlaying() != best->isPlaying()) {
            if (player.isPlaying())
                best = &player;
            continue;
        }
        // Both have the same playing state here, so one kind of number decides. The comparison is
        // strict, so on a tie the earlier one in the list stays.
        const bool later = player.isPlaying() ? player.startedOrder > best->startedOrder : player.touchedOrder > best->touchedOrder;
        if (later)
            best = &player;
    }
    return best ? std::optional<NowPlayingPlayer>(*best) : std::nullopt;
}

std::optional<QString> NowPlaying::browserIdentifier(const QString &desktopEntry)
{
    static const QHash<QString, QString> browsers{
        {QStringLiteral("chromium"), QStringLiteral("com.google.chrome")},
        {QStringLiteral("chromium-browser"), QStringLiteral("com.google.chrome")},
        {QStringLiteral("org.chromium.chromium"), QStringLiteral("com.google.chrome")},
        {QStringLiteral("google-chrome"), QStringLiteral("com.google.chrome")},
        {QStringLiteral("com.google.chrome"), QStringLiteral("com.google.chrome")},
        {QStringLiteral("brave-browser"), QStringLiteral("com.brave.browser")},
        {QStringLiteral("com.brave.browser"), QStringLiteral("com.brave.browser")},
        {QStringLiteral("microsoft-edge"), QStringLiteral("com.microsoft.edgemac")},
        {QStringLiteral("com.microsoft.edge"), QStringLiteral("com.microsoft.edgemac")},
        {QStringLiteral("firefox"), QStringLiteral("org.mozilla.firefox")},
        {QStringLiteral("firefox-esr"), QStringLiteral("org.mozilla.firefox")},
        {QStringLiteral("org.mozilla.firefox"), QStringLiteral("org.mozilla.firefox")},
        {QStringLiteral("vivaldi"), QStringLiteral("com.vivaldi.vivaldi")},
        {QStringLiteral("vivaldi-stable"), QStringLiteral("com.vivaldi.vivaldi")},
        {QStringLiteral("opera"), QStringLiteral("com.operasoftware.opera")},
        {QStringLiteral("epiphany"), QStringLiteral("org.gnome.epiphany")},
        {QStringLiteral("org.gnome.epiphany"), QStringLiteral("org.gnome.epiphany")},
    };
    // A desktop-file id is short; anything longer is no browser's and is not worth lower-casing.
    if (desktopEntry.size() > 64)
        return std::nullopt;
    // Lower-casing comes first so that the suffix matches in any case; the 8 below is its length.
    // "Firefox.desktop" becomes "firefox" and finds "org.mozilla.firefox".
    QString key = desktopEntry.toLower();
    if (key.endsWith(QLatin1String(".desktop")))
        key.chop(8);
    const auto found = browsers.constFind(key);
    return found == browsers.cend() ? std::nullopt : std::optional<QString>(*found);
}

QString NowPlaying::cleanText(const QString &text, qsizetype maxLength)
{
    return DisplayText::clean(text, maxLength);
}
