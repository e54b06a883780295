// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

/*!
 * \brief Files that hold the user's data: private folders, private files, atomic replacement.
 *
 * Folders are created 0700 and files 0600, so nothing the application keeps is readable by
 * other users, and a crash mid-write never leaves a half-written file in place.
 */
namespace PrivateFiles
{
//! Creates \a path (and missing parents) if needed; folders it creates are 0700.
bool ensureDirectory(const QString &path, QString *error = nullptr);

//! Replaces \a path with \a contents in one rename; the file is 0600.
bool writeAtomically(const QString &path, const QByteArray &contents, QString *error = nullptr);

//! writeAtomically, but where \a path is a link to a regular file, that file is replaced and
//! the link stays (a file the user keeps elsewhere and links into place).
bool writeAtomicallyThroughLink(const QString &path, const QByteArray &contents, QString *error = nullptr);

/*!
 * \brief Renames \a path beside itself with \a tag and a number that makes the name unused.
 *
 * Returns the new path, or an empty string when the rename failed. Used to keep a file the
 * application cannot read out of harm's way instead of overwriting it.
 */
QString moveAside(const QString &path, const QString &tag);
} // namespace PrivateFiles
