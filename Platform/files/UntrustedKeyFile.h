// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <glib.h>

#include <memory>

/*!
 * \brief A desktop entry or other GLib key file the application did not write, read through
 * UntrustedFile within the desktop-entry bound. Used only inside the layers (GLib is theirs).
 */
namespace UntrustedKeyFile
{
struct Free {
    void operator()(GKeyFile *file) const { g_key_file_free(file); }
};
using Pointer = std::unique_ptr<GKeyFile, Free>;

//! The parsed file at \a path; none when it cannot be had, with the reason in \a reason (left
//! empty when nothing is at the path, the ordinary case that needs no report).
[[nodiscard]] Pointer read(const QString &path, QString *reason);

/*!
 * \brief The desktop entry at \a path as a key file of its leading [Desktop Entry] group alone,
 * and of that group only the keys named in \a keys (a localized key with the translations for the
 * current languages only).
 *
 * Reading stops at the first group that is not "Desktop Entry" (actions and anything else after
 * it cost nothing, however large); the file is still refused by size past
 * UntrustedFile::desktopEntryLimit. None when it cannot be had, with the reason in \a reason (left
 * empty when nothing is at the path). A file that does not begin with its [Desktop Entry] group,
 * or whose group holds a line that is no key, group or comment, is refused; the reason names the
 * line by number and never quotes the file.
 */
[[nodiscard]] Pointer readDesktopEntry(const QString &path, const QList<QByteArray> &keys, QString *reason);
} // namespace UntrustedKeyFile
