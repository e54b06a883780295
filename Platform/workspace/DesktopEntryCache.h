// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "workspace/DesktopEntry.h"

#include <QHash>
#include <QString>

#include <optional>

/*!
 * \brief Desktop entries read once and kept until their file changes.
 *
 * The command list is rebuilt before every command, and with it every application entry is
 * looked at; reading and parsing them all each time costs more than the command. An entry is
 * kept with what its file looked like when it was read (device, inode, size, modification and
 * change times, through a symbolic link), and read again only when one of those differs. What
 * could not be read is kept the same way, so a broken file is not opened again either.
 *
 * Whether an entry's program is installed is decided when the entry is read; a program
 * installed later counts once the entry's file changes. Main thread only.
 */
class DesktopEntryCache
{
public:
    //! The entry at \a path as DesktopEntry::read gives it, from the cache while its file is unchanged.
    [[nodiscard]] std::optional<DesktopEntry> entry(const QString &path);

private:
    struct FileStamp {
        quint64 device = 0;
        quint64 inode = 0;
        qint64 size = 0;
        qint64 modified = 0;
        qint64 changed = 0;

        bool operator==(const FileStamp &) const = default;
    };
    struct Kept {
        FileStamp stamp;
        std::optional<DesktopEntry> entry;
    };

    QHash<QString, Kept> m_kept;
};
