// SPDX-License-Identifier: GPL-3.0-or-later
#include "workspace/DesktopEntryCache.h"

#include <QFile>

#include <sys/stat.h>

namespace
{
qint64 nanoseconds(const timespec &time)
{
    return qint64(time.tv_sec) * 1000000000 + time.tv_nsec;
}
} // namespace

std::optional<DesktopEntry> DesktopEntryCache::entry(const QString &path)
{
    // Taken before the read, so a change during the read shows as a change at the next look.
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0) {
        m_kept.remove(path);
        return DesktopEntry::read(path);
    }
    const FileStamp stamp{quint64(info.st_dev), quint64(info.st_ino), qint64(info.st_size), nanoseconds(info.st_mtim),
                          nanoseconds(info.st_ctim)};
    if (const auto kept = m_kept.constFind(path); kept != m_kept.cend() && kept->stamp == stamp)
        return kept->entry;
    std::optional<DesktopEntry> entry = DesktopEntry::read(path);
    m_kept.insert(path, Kept{stamp, entry});
    return entry;
}
