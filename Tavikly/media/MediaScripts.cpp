// SPDX-License-Identifier: GPL-3.0-or-later
#include "MediaScripts.h"

// Builds the AppleScript texts for players and browsers; running them is left to a
// MediaScriptRunner. The same arguments always give the same text, which matters because a runner
// answers only the texts it knows, so a changed wording has to be matched there. Names are
// inserted without escaping.
QString MediaScripts::statusScript(const QString &application)
{
    // Both answers hold five texts in the same order: state, title, artist, duration, position. A
    // stopped player returns early with empty texts and "0", so its current track is not asked
    // for.
    return QStringLiteral("tell application \"%1\"\n"
                          "    if player state is stopped then return {\"stopped\", \"\", \"\", \"0\", \"0\"}\n"
                          "    set trackName to name of current track\n"
                          "    set artistName to artist of current track\n"
                          "    set trackDuration to duration of current track\n"
                          "    set trackPosition to player position\n"
                          "    return {(player state as string), trackName, artistName, (trackDuration as string), "
                          "(trackPosition as string)}\n"
                          "end tell")
        .arg(application);
}

QString MediaScripts::musicArtworkScript()
{
    // The try block turns a failed read, such as a track without artwork, into missing value
    // instead of a script error.
    return QStringLiteral("tell application \"Music\"\n"
                          "    try\n"
                          "        return data of artwork 1 of current track\n"
                          "    on error\n"
                          "        return missing value\n"
                          "    end try\n"
                          "end tell");
}

QString MediaScripts::transportScript(const QString &application, MediaCommand command)
{
    // Any command other than previous and playPause becomes "next track", including one added to
    // the enum later.
    const char *word = command == MediaCommand::previous ? "previous track"
        : command == MediaCommand::playPause             ? "playpause"
                                                         : "next track";
    return QStringLiteral("tell application \"%1\" to %2").arg(application, QLatin1String(word));
}

QString MediaScripts::tabScript(const QString &application, bool asksForName)
{
    // The first match in window and tab order ends the search. Without one the answer still has
    // two items, both empty, so a runner's count check passes and the empty address tells the
    // reader that nothing was found.
    return QStringLiteral("tell application \"%1\"\n"
                          "    repeat with browserWindow in windows\n"
                          "        repeat with browserTab in tabs of browserWindow\n"
                          "            set tabURL to URL of browserTab\n"
                          "            if tabURL contains \"youtube.\" or tabURL contains \"music.youtube.\" or tabURL contains "
                          "\"soundcloud.\" or tabURL contains \"twitch.\" or tabURL contains \"netflix.\" or tabURL contains "
                          "\"vimeo.\" then\n"
                          "                return {%2 of browserTab, tabURL}\n"
                          "            end if\n"
                          "        end repeat\n"
                          "    end repeat\n"
                          "    return {\"\", \"\"}\n"
                          "end tell")
        .arg(application, QLatin1String(asksForName ? "name" : "title"));
}
