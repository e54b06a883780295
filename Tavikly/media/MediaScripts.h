// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "MediaCommand.h"

#include <QString>

/*!
 * \brief The fixed script texts the player and browser sources hand to the script runner.
 *
 * Constants with a fixed application name only: no text from outside is ever put into one.
 * The runner recognises a script by its text (NowPlayingScriptRunner).
 */
namespace MediaScripts
{
//! Player state, track name, artist, duration and position of \a application ("Music", "Spotify").
[[nodiscard]] QString statusScript(const QString &application);
//! The current track's cover in Music.
[[nodiscard]] QString musicArtworkScript();
//! One transport command to \a application.
[[nodiscard]] QString transportScript(const QString &application, MediaCommand command);
//! The first tab of \a application on a media site: its title and address. Safari asks for the
//! tab's "name", the others for its "title".
[[nodiscard]] QString tabScript(const QString &application, bool asksForName);
} // namespace MediaScripts
