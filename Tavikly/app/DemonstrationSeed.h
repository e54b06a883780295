// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

class ClipboardHistory;
class ShelfManaging;
class WorkspaceSeeding;

/*!
 * \brief The demonstration data of "--seed-marketing-screenshots": every page, the notch and the
 * shelf get something to show. Every step ignores its own failure and the next one runs.
 */
namespace DemonstrationSeed
{
//! Clears the clipboard history and fills it, puts files written into \a folder on the shelf, and
//! makes a workspace when there is none.
void seed(ClipboardHistory &clipboard, WorkspaceSeeding &workspaces, ShelfManaging &shelf, const QString &folder);
//! A picture for the clipboard when the bundled one cannot be read; empty without a GUI application.
[[nodiscard]] QByteArray makeImage();
//! A private folder of the user's for the demonstration files.
[[nodiscard]] QString defaultFolder();
} // namespace DemonstrationSeed
