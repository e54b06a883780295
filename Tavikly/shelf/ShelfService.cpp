// SPDX-License-Identifier: GPL-3.0-or-later
#include "ShelfService.h"

#include "ShelfLog.h"

#include "ClipboardItem.h"
#include "ClipboardKind.h"

#include "defaults/UserDefaults.h"
#include "text/Uuid.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <sys/stat.h>

#include <algorithm>
#include <limits>

Q_LOGGING_CATEGORY(lcShelf, "tavikly.shelf")

namespace
{
//! Whether \a a comes before \a b in shelf order.
bool precedes(const ShelfItem &a, const ShelfItem &b)
{
    if (a.isPinned != b.isPinned)
        return a.isPinned;
    if (a.isPinned)
        return a.pinOrder.value_or(0) > b.pinOrder.value_or(0);
    return a.createdAt > b.createdAt;
}

//! The last component of a cleaned absolute path; the root names itself.
QString lastPathComponent(const QString &path)
{
    return path == QLatin1String("/") ? path : QFileInfo(path).fileName();
}
} // namespace

ShelfService::ShelfService(UserDefaults &defaults, ClipboardHistory &clipboard, SystemWorkspace &workspace, Pasteboard &pasteboard,
                           SharingServices &sharing, WallClock wallClock, QObject *parent)
    : ShelfManaging(parent)
    , m_defaults(defaults)
    , m_clipboard(clipboard)
    , m_workspace(workspace)
    , m_pasteboard(pasteboard)
    , m_sharing(sharing)
    , m_wallClock(std::move(wallClock))
{
    load();
    pruneMissingItems();
}

ShelfService::~ShelfService() = default;

QDateTime ShelfService::now() const
{
    // Stored times keep milliseconds, so an item reads back equal to the one written.
    return m_wallClock ? m_wallClock().toUTC() : QDateTime::currentDateTimeUtc();
}

void ShelfService::load()
{
    const std::optional<DefaultsValue> stored = m_defaults.value(storageKey);
    if (!stored)
        return;
    const QByteArray *data = std::get_if<QByteArray>(&*stored);
    const auto readings = data ? ShelfItem::decodeList(*data, now()) : std::nullopt;
    QList<ShelfItem> items;
    bool skipped = !readings;
    if (!readings) {
        qCWarning(lcShelf) << "The stored shelf is not a JSON array; the shelf starts empty.";
    } else {
        for (qsizetype index = 0; index < readings->size(); ++index) {
            const ShelfItemReading &reading = readings->at(index);
            if (reading.item) {
                items.append(*reading.item);
            } else {
                skipped = true;
                qCWarning(lcShelf).noquote() << "Stored shelf item" << index << "skipped:" << reading.refusal;
            }
        }
    }
    // The next save writes only what was read, so what was not is kept aside first.
    if (skipped)
        m_defaults.setValue(unreadableKey, *stored);
    // A stored list longer than the shelf keeps (written elsewhere, or by hand) loses what a save
    // would cut, so the views never build thousands of tiles; what stays keeps its stored order,
    // and the next save writes it sorted.
    const QList<ShelfItem> kept = withinLimits(items);
    if (kept.size() < items.size()) {
        QSet<QUuid> keptIds;
        for (const ShelfItem &item : kept)
            keptIds.insert(item.id);
        items.removeIf([&keptIds](const ShelfItem &item) { return !keptIds.contains(item.id); });
    }
    setItems(std::move(items));
}

void ShelfService::setItems(QList<ShelfItem> items)
{
    if (items == m_items)
        return;
    m_items = std::move(items);
    Q_EMIT itemsChanged();
}

QList<ShelfItem> ShelfService::withinLimits(QList<ShelfItem> items)
{
    std::stable_sort(items.begin(), items.end(), precedes);
    QList<ShelfItem> kept;
    qsizetype unpinned = 0;
    for (const ShelfItem &item : std::as_const(items)) {
        if (item.isPinned || unpinned++ < unpinnedLimit)
            kept.append(item);
    }
    return kept;
}

void ShelfService::save(QList<ShelfItem> sorted)
{
    setItems(withinLimits(std::move(sorted)));
    store();
}

void ShelfService::store()
{
    const std::optional<QByteArray> encoded = ShelfItem::encodeList(m_items);
    if (!encoded) {
        qCWarning(lcShelf) << "The shelf cannot be written as JSON; the stored shelf is left as it was.";
        return;
    }
    m_defaults.setData(storageKey, *encoded);
}

QList<ShelfItem> ShelfService::add(const QList<QUrl> &urls)
{
    QList<ShelfItem> items = m_items;
    QList<ShelfItem> added;
    // The items already kept, by normalised path, so a drop of thousands of files looks each up once.
    QHash<QString, qsizetype> kept;
    for (qsizetype i = 0; i < items.size(); ++i)
        kept.insert(items.at(i).value.normalized(QString::NormalizationForm_C), i);
    QList<ShelfItem> fresh;
    QHash<QString, qsizetype> freshByPath;
    for (const QUrl &url : urls) {
        // Only the user's own files: another host's "file:" URL or another scheme names nothing here.
        if (!url.isLocalFile() || !url.host().isEmpty()) {
            qCInfo(lcShelf) << "Not a local file, so not put on the shelf:" << url.scheme();
            continue;
        }
        const QString given = url.toLocalFile();
        if (!given.startsWith(QLatin1Char('/')) || given.contains(QChar::Null)) {
            qCInfo(lcShelf) << "Not an absolute path, so not put on the shelf.";
            continue;
        }
        const QString path = QDir::cleanPath(given);
        const QFileInfo info(path);
        const bool isFolder = info.exists() ? info.isDir() : given.endsWith(QLatin1Char('/'));
        const QString normalized = path.normalized(QString::NormalizationForm_C);
        ShelfItem *existing = nullptr;
        if (const auto found = kept.constFind(normalized); found != kept.cend())
            existing = &items[*found];
        else if (const auto again = freshByPath.constFind(normalized); again != freshByPath.cend())
            existing = &fresh[*again];
        if (existing) {
            // Its kind, title and pin stay; it moves only when the save sorts.
            existing->createdAt = now();
            existing->availability = ShelfItemAvailability::available;
            added.append(*existing);
            continue;
        }
        ShelfItem item;
        item.id = QUuid::createUuid();
        item.kind = isFolder ? ShelfItemKind::folder : ShelfItemKind::file;
        item.title = lastPathComponent(path);
        item.value = path;
        item.createdAt = now();
        freshByPath.insert(normalized, fresh.size());
        fresh.append(item);
        added.append(item);
    }
    // The last added first, as one addition after another would have put them.
    std::reverse(fresh.begin(), fresh.end());
    save(fresh + items);
    return added;
}

bool ShelfService::add(const ClipboardItem &clipboardItem)
{
    ShelfItem item;
    item.id = QUuid::createUuid();
    item.kind = ShelfItemKind::clipboard;
    item.title = clipboardItemLabel(clipboardItem.preview, clipboardItem.kind);
    item.value = uuidText(clipboardItem.id);
    item.createdAt = now();
    QList<ShelfItem> items = m_items;
    items.prepend(item);
    save(std::move(items));
    return true;
}

void ShelfService::togglePin(const QUuid &id)
{
    QList<ShelfItem> items = m_items;
    const auto found = std::find_if(items.begin(), items.end(), [&id](const ShelfItem &item) { return item.id == id; });
    if (found == items.end())
        return;
    found->isPinned = !found->isPinned;
    if (found->isPinned) {
        std::optional<qint64> highest;
        for (const ShelfItem &item : std::as_const(items)) {
            if (item.pinOrder && (!highest || *item.pinOrder > *highest))
                highest = item.pinOrder;
        }
        // The highest order a stored list can hold stays the highest rather than wrapping to the lowest.
        found->pinOrder = !highest ? 1 : *highest == std::numeric_limits<qint64>::max() ? *highest : *highest + 1;
    } else {
        found->pinOrder.reset();
    }
    save(std::move(items));
}

void ShelfService::remove(const QUuid &id)
{
    QList<ShelfItem> items = m_items;
    items.removeIf([&id](const ShelfItem &item) { return item.id == id; });
    save(std::move(items));
}

void ShelfService::pruneMissingItems()
{
    QList<ShelfItem> present;
    for (const ShelfItem &item : std::as_const(m_items)) {
        const bool isFileItem = item.kind == ShelfItemKind::file || item.kind == ShelfItemKind::folder;
        if (!isFileItem || resolvedURL(item))
            present.append(item);
    }
    if (present.size() != m_items.size())
        save(std::move(present));
}

std::optional<QUrl> ShelfService::resolvedURL(const ShelfItem &item) const
{
    if (item.kind != ShelfItemKind::file && item.kind != ShelfItemKind::folder)
        return std::nullopt;
    // A stored value is outside input: only an absolute path is looked at, never one relative
    // to wherever the process runs.
    if (!item.value.startsWith(QLatin1Char('/')) || item.value.contains(QChar::Null))
        return std::nullopt;
    struct stat status {};
    if (::stat(QFile::encodeName(item.value).constData(), &status) != 0)
        return std::nullopt;
    if (!S_ISREG(status.st_mode) && !S_ISDIR(status.st_mode))
        return std::nullopt;
    return QUrl::fromLocalFile(item.value);
}

#include "moc_ShelfService.cpp"
