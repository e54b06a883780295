// SPDX-License-Identifier: GPL-3.0-or-later
#include "accessibility/ApplicationIcon.h"

#include "files/UntrustedFile.h"
#include "workspace/DesktopEntryCache.h"
#include "workspace/X11SystemWorkspace.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QIcon>

namespace ApplicationIcon
{
namespace
{
constexpr uint32_t largestSide = 1024;

const DesktopEntry *entryFor(const QString &wmClass, const QList<DesktopEntry> &entries)
{
    for (const DesktopEntry &entry : entries) {
        if (entry.startupWMClass == wmClass)
            return &entry;
    }
    for (const QString &name : {wmClass, wmClass.toLower()}) {
        const QString id = DesktopId::forBundleIdentifier(name);
        if (!DesktopId::isValid(id))
            continue;
        for (const DesktopEntry &entry : entries) {
            if (entry.id == id)
                return &entry;
        }
    }
    return nullptr;
}

DesktopEntryCache &entryCache()
{
    static DesktopEntryCache cache;
    return cache;
}

//! The entry's Icon, drawn from the icon theme or read from its path.
std::optional<QImage> iconOf(const DesktopEntry &entry, int preferred)
{
    if (!entry.icon)
        return std::nullopt;
    const QString &icon = *entry.icon;
    if (QFileInfo(icon).isAbsolute()) {
        const UntrustedFile::Contents contents = UntrustedFile::read(icon, fileLimit);
        QImage image;
        if (!contents.isRead() || !image.loadFromData(contents.bytes))
            return std::nullopt;
        return image.scaled(preferred, preferred, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }
    const QIcon themed = QIcon::fromTheme(icon);
    if (themed.isNull())
        return std::nullopt;
    const QImage image = themed.pixmap(preferred, preferred).toImage();
    return image.isNull() ? std::nullopt : std::optional(image);
}
} // namespace

std::optional<QImage> fromNetWmIcon(const std::vector<uint32_t> &values, int preferred)
{
    std::optional<std::pair<size_t, QSize>> best;
    size_t at = 0;
    while (values.size() - at >= 2) {
        const uint32_t width = values[at];
        const uint32_t height = values[at + 1];
        if (width == 0 || height == 0 || width > largestSide || height > largestSide)
            break;
        const size_t pixels = size_t(width) * height;
        if (pixels + 2 > values.size() - at)
            break;
        const QSize found{int(width), int(height)};
        const bool better = !best
            || (found.width() >= preferred ? (best->second.width() < preferred || found.width() < best->second.width())
                                           : (best->second.width() < preferred && found.width() > best->second.width()));
        if (better)
            best = std::pair<size_t, QSize>(at + 2, found);
        at += pixels + 2;
    }
    if (!best)
        return std::nullopt;
    QImage image(best->second, QImage::Format_ARGB32);
    const uint32_t *pixels = values.data() + best->first;
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<uint32_t *>(image.scanLine(y));
        std::copy(pixels + size_t(y) * size_t(image.width()), pixels + size_t(y + 1) * size_t(image.width()), line);
    }
    if (image.width() != preferred)
        image = image.scaled(preferred, preferred, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return image;
}

std::optional<QImage> fromDesktopEntry(const QString &wmClass, int preferred)
{
    if (wmClass.isEmpty() || !qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return std::nullopt;
    DesktopEntryCache &cache = entryCache();
    QList<DesktopEntry> entries;
    QSet<QString> seen;
    for (const QUrl &folder : X11SystemWorkspace::xdgApplicationFolders()) {
        const QDir dir(folder.toLocalFile());
        for (const QString &name : X11SystemWorkspace::desktopEntryNames(dir)) {
            if (seen.contains(name))
                continue;
            seen.insert(name);
            if (const auto entry = cache.entry(dir.filePath(name)); entry && !entry->deleted)
                entries.append(*entry);
        }
    }
    const DesktopEntry *entry = entryFor(wmClass, entries);
    return entry ? iconOf(*entry, preferred) : std::nullopt;
}

std::optional<QImage> fromDesktopId(const QString &desktopId, int preferred)
{
    if (!DesktopId::isValid(desktopId) || !qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return std::nullopt;
    // The first folder holding the id decides, as XDG looks ids up; a deleted entry hides the rest.
    for (const QUrl &folder : X11SystemWorkspace::xdgApplicationFolders()) {
        const QString path = QDir(folder.toLocalFile()).filePath(desktopId);
        if (!QFileInfo::exists(path))
            continue;
        const auto entry = entryCache().entry(path);
        if (!entry || entry->deleted)
            return std::nullopt;
        return iconOf(*entry, preferred);
    }
    return std::nullopt;
}
} // namespace ApplicationIcon
