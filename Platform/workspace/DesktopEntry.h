// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "workspace/SystemWorkspace.h"

#include <QString>

#include <optional>

/*!
 * \brief What the application side needs of one desktop entry file.
 *
 * Read with GLib's key-file parser and checked with GIO's desktop-app parser, so an entry is
 * taken as an application exactly when GIO could launch it.
 */
struct DesktopEntry {
    QString path;
    //! The file name, which is the desktop-file id.
    QString id;
    //! Name in the current locale; none when absent or empty.
    std::optional<QString> name;
    std::optional<QString> startupWMClass;
    //! Icon: a theme icon name or an absolute path; none when absent or empty.
    std::optional<QString> icon;
    //! Hidden=true: the entry is deleted at this level.
    bool deleted = false;
    //! NoDisplay=true: an application kept out of application lists.
    bool noDisplay = false;

    /*!
     * \brief Reads the entry at \a path.
     *
     * Only the leading "Desktop Entry" group is read, and of it only the keys used here and by GIO's
     * check (UntrustedKeyFile::readDesktopEntry). None when the file name is not a valid desktop
     * id; when the file is not a regular file, is larger than UntrustedFile::desktopEntryLimit,
     * does not begin with its "Desktop Entry" group or holds a malformed line in it (each logged
     * once per file; the file is read without blocking, see UntrustedFile); or
     * when it is not a launchable application (another Type, or its program is missing). A deleted entry is returned whatever else it
     * holds, as it only ever hides other entries.
     */
    [[nodiscard]] static std::optional<DesktopEntry> read(const QString &path);

    //! This entry as an installed application bundle.
    [[nodiscard]] ApplicationBundle bundle() const;
};
