// SPDX-License-Identifier: GPL-3.0-or-later
#include "TrayPageModel.h"

#include "DestructiveMenuStyle.h"
#include "ShelfManaging.h"
#include "ShelfMenuPopup.h"
#include "ShelfPageModel.h"
#include "ShelfThumbnailProvider.h"
#include "TrayPageServices.h"

#include <QFileInfo>
#include <QLocale>
#include <QMenu>
#include <QQuickWindow>
#include <QSet>

#include <algorithm>
#include <functional>

namespace
{
// The one text form of an id, used by IdRole, the selection and the lookups alike. They compare it
// as a plain case-sensitive string, so the same id in lower case or with braces matches no row.
QString idText(const QUuid &id)
{
    return id.toString(QUuid::WithoutBraces).toUpper();
}
} // namespace

TrayPageModel::TrayPageModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

// Swaps the services and the shelf behind the model, then rebuilds the rows. The shelf is taken
// from the services once, here. A null argument leaves no shelf, so update() removes all the rows.
void TrayPageModel::setServices(TrayPageServices *services)
{
    if (m_services == services)
        return;
    // Both old connections are cut while the members still point at the old objects. After the
    // assignments below, signals from the previous shelf would keep calling update().
    if (m_services)
        disconnect(m_services, nullptr, this, nullptr);
    if (m_shelf)
        disconnect(m_shelf, nullptr, this, nullptr);
    m_services = services;
    m_shelf = services ? services->shelf() : nullptr;
    if (m_services)
        connect(m_services, &TrayPageServices::highlightedDropTargetChanged, this, &TrayPageModel::highlightedDropTargetChanged);
    if (m_shelf)
        connect(m_shelf, &ShelfManaging::itemsChanged, this, [this] { update(false); });
    // Counts as a first reading, so a selection handed in before the services keeps its ids
    // instead of being pruned against the rows there were until now.
    update(true);
    // Emitted after update(), so a handler that reads the count or the rows already sees the new
    // shelf.
    Q_EMIT servicesChanged();
    Q_EMIT highlightedDropTargetChanged();
}

ShelfManaging *TrayPageModel::shelf() const
{
    return m_shelf;
}

void TrayPageModel::setSelection(const QStringList &selection)
{
    if (m_selection == selection)
        return;
    // The count is taken as an argument, before the new selection is stored, so it still describes
    // the old one.
    setSelectionNotifying(selection, selectedCount());
}

// Stores the selection and emits only the signals that apply. The caller passes the earlier count
// because update() has already changed the rows by now and it could no longer be worked out here.
// Going from picking A to picking B, both on the shelf, emits selectionChanged() but not
// selectedCountChanged(), as the count stays 1.
void TrayPageModel::setSelectionNotifying(const QStringList &selection, int previousCount)
{
    const bool changed = m_selection != selection;
    m_selection = selection;
    if (changed) {
        // Without rows the last index would be -1, which names no valid range.
        if (!m_rows.empty())
            Q_EMIT dataChanged(index(0), index(int(m_rows.size()) - 1), {SelectedRole});
        Q_EMIT selectionChanged();
    }
    if (selectedCount() != previousCount)
        Q_EMIT selectedCountChanged();
}

// Counts rows rather than selection entries, so unknown or repeated ids add nothing: with rows A
// and B, a selection of A, A and Z gives 1.
int TrayPageModel::selectedCount() const
{
    return int(std::count_if(m_rows.begin(), m_rows.end(), [this](const Row &row) { return m_selection.contains(idText(row.item.id)); }));
}

QString TrayPageModel::highlightedDropTarget() const
{
    return m_services ? m_services->highlightedDropTarget() : QString();
}

// Resolves the item's file anew at each call. An item that resolves to no file keeps its row, with
// an empty url and an empty thumbnail source.
TrayPageModel::Row TrayPageModel::makeRow(const ShelfItem &item) const
{
    const std::optional<QUrl> url = m_shelf ? m_shelf->resolvedURL(item) : std::nullopt;
    // Encoded, as a dragged URI list carries it.
    return {item, url ? url->toString(QUrl::FullyEncoded) : QString(), url ? ShelfThumbnailProvider::imageSource(*url) : QString()};
}

// The rows follow the shelf by removals, moves and insertions, so a tile whose item stays keeps
// its delegate (and what it read when shown) however the shelf reorders.
void TrayPageModel::update(bool firstReading)
{
    const QList<ShelfItem> items = m_shelf ? m_shelf->items() : QList<ShelfItem>();
    const int previousCount = count();
    // Taken before any row changes, since selectedCount() reads the rows. It is what the count is
    // compared with at the end.
    const int previousSelected = selectedCount();
    QStringList previousIds;
    for (const Row &row : m_rows)
        previousIds << idText(row.item.id);

    QSet<QUuid> ids;
    for (const ShelfItem &item : items)
        ids.insert(item.id);
    // Goes from the back so that removing a row does not shift the indexes still to be visited.
    for (int i = int(m_rows.size()) - 1; i >= 0; --i) {
        if (!ids.contains(m_rows[size_t(i)].item.id)) {
            beginRemoveRows({}, i, i);
            m_rows.erase(m_rows.begin() + i);
            endRemoveRows();
        }
    }
    // Before step i, rows 0 to i-1 already match the items. With rows A, B, C and items C, A, D,
    // the removal leaves A, C; C then moves to 0, A already stands at 1, and D is inserted at 2.
    for (int i = 0; i < int(items.size()); ++i) {
        const ShelfItem &item = items[i];
        if (i < int(m_rows.size()) && m_rows[size_t(i)].item.id == item.id)
            continue;
        // The search starts at i because the rows before it are settled. Row i itself did not
        // match, so a hit lies further down and each move goes upwards; for such a move the
        // destination given to beginMoveRows() is also the final index.
        const auto found = std::find_if(m_rows.begin() + i, m_rows.end(), [&item](const Row &row) { return row.item.id == item.id; });
        if (found != m_rows.end()) {
            const int from = int(found - m_rows.begin());
            beginMoveRows({}, from, from, {}, i);
            // The row is moved out before erase(), which invalidates the iterator and everything
            // after it; the insertion point is therefore computed afresh.
            Row moved = std::move(*found);
            m_rows.erase(found);
            m_rows.insert(m_rows.begin() + i, std::move(moved));
            endMoveRows();
        } else {
            // Its file is looked up with every other row's below.
            beginInsertRows({}, i, i);
            m_rows.insert(m_rows.begin() + i, Row{item, {}, {}});
            endInsertRows();
        }
    }
    // Every kept row takes the item's fields and where its file is now.
    for (size_t i = 0; i < m_rows.size(); ++i)
        m_rows[i] = makeRow(items[qsizetype(i)]);
    if (!m_rows.empty())
        Q_EMIT dataChanged(index(0), index(int(m_rows.size()) - 1));

    if (count() != previousCount)
        Q_EMIT countChanged();

    QStringList currentIds;
    for (const Row &row : m_rows)
        currentIds << idText(row.item.id);
    // A change of order alone also gets here, but then ids still on the shelf are all kept and in
    // the order they were picked.
    if (!firstReading && currentIds != previousIds) {
        QStringList kept;
        for (const QString &id : std::as_const(m_selection)) {
            if (currentIds.contains(id))
                kept << id;
        }
        // Passes the count from before the rows changed; asking now would already count the new
        // rows and hide the difference.
        setSelectionNotifying(kept, previousSelected);
    } else if (selectedCount() != previousSelected) {
        // Reached when the selection itself stays but its matches change, as on a first reading
        // that brings in rows for ids picked beforehand.
        Q_EMIT selectedCountChanged();
    }
}

// A flat list: rows have no children, so a valid parent has none.
int TrayPageModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant TrayPageModel::data(const QModelIndex &index, int role) const
{
    // An invalid index has row -1 and is turned away here too, before the cast to size_t could
    // make it a huge number.
    if (index.parent().isValid() || index.row() < 0 || size_t(index.row()) >= m_rows.size())
        return {};
    const Row &row = m_rows[size_t(index.row())];
    switch (role) {
    case IdRole:
        return idText(row.item.id);
    case KindRole:
        return rawValue(row.item.kind);
    case TitleRole:
    case Qt::DisplayRole:
        return row.item.title;
    case ValueRole:
        return row.item.value;
    case UrlRole:
        return row.url;
    case ThumbnailSourceRole:
        return row.thumbnailSource;
    case PinnedRole:
        return row.item.isPinned;
    case SelectedRole:
        return m_selection.contains(idText(row.item.id));
    default:
        return {};
    }
}

QHash<int, QByteArray> TrayPageModel::roleNames() const
{
    return {
        {IdRole, "itemId"}, {KindRole, "kind"},   {TitleRole, "title"},           {ValueRole, "value"},
        {UrlRole, "url"},   {ThumbnailSourceRole, "thumbnailSource"}, {PinnedRole, "pinned"}, {SelectedRole, "selected"},
    };
}

// Works on the URL's text alone, without touching the disk. The extension wins over the kind and
// is what follows the last dot, so "archive.tar.gz" gives "GZ". Without one, a clipboard item gets
// the label shared with ShelfPageModel.
QString TrayPageModel::detailText(const QUrl &url, const QString &kind, const QString &sizeText)
{
    QString label;
    if (const QString suffix = url.isEmpty() ? QString() : QFileInfo(url.path()).suffix(); !suffix.isEmpty())
        label = suffix.toUpper();
    else
        label = kind == QLatin1String("folder")      ? QStringLiteral("Folder")
                : kind == QLatin1String("clipboard") ? ShelfPageModel::clipboardKindLabel
                                                     : QStringLiteral("File");
    return sizeText.isEmpty() ? label : label + QStringLiteral(" \u00B7 ") + sizeText;
}

QString TrayPageModel::fileSizeText(const QUrl &url)
{
    if (url.isEmpty() || !url.isLocalFile())
        return {};
    // A folder has no size here, whatever the file system gives for it.
    const QFileInfo info(url.toLocalFile());
    if (!info.exists() || info.isDir())
        return {};
    // Whole kilobytes, megabytes to one place, anything larger to two.
    const qint64 size = info.size();
    // The limits are decimal, matching the SI format below: 12,345 bytes read as "12 kB",
    // 1,234,567 as 1.2 MB and 2,345,678,901 as 2.35 GB, with the locale's own decimal sign.
    const int precision = size < 1'000'000 ? 0 : size < 1'000'000'000 ? 1 : 2;
    return QLocale().formattedDataSize(size, precision, QLocale::DataSizeSIFormat);
}

// Returns a copy, so callers can go on using the item when the shelf call they make changes the
// rows.
std::optional<ShelfItem> TrayPageModel::itemWithId(const QString &id) const
{
    for (const Row &row : m_rows) {
        if (idText(row.item.id) == id)
            return row.item;
    }
    return std::nullopt;
}

// Walks the rows, not the selection, which gives shelf order whatever order the items were picked
// in.
QList<ShelfItem> TrayPageModel::selectedItems() const
{
    QList<ShelfItem> picked;
    for (const Row &row : m_rows) {
        if (m_selection.contains(idText(row.item.id)))
            picked << row.item;
    }
    return picked;
}

void TrayPageModel::toggleSelection(const QString &id)
{
    QStringList next = m_selection;
    // removeAll() returns how many entries it took out; 0 means the id was not picked, so it is
    // added at the end.
    if (!next.removeAll(id))
        next << id;
    setSelectionNotifying(next, selectedCount());
}

void TrayPageModel::clear()
{
    if (!m_shelf)
        return;
    // The items shown at the press, each removed on its own.
    QList<QUuid> unpinned;
    for (const Row &row : m_rows) {
        if (!row.item.isPinned)
            unpinned << row.item.id;
    }
    // The ids were copied first because a removal can make the shelf signal a change, and update()
    // would then alter the rows in the middle of the loop. The shelf is checked at each turn, as
    // it may go in between.
    for (const QUuid &id : std::as_const(unpinned)) {
        if (m_shelf)
            m_shelf->remove(id);
    }
}

void TrayPageModel::sendSelectionNearby()
{
    if (!m_shelf)
        return;
    QList<QUrl> urls;
    for (const ShelfItem &item : selectedItems()) {
        // Picked items that resolve to no file are left out, and the rest are still sent.
        if (const std::optional<QUrl> url = m_shelf->resolvedURL(item))
            urls << *url;
    }
    send(urls);
}

void TrayPageModel::send(const QList<QUrl> &urls)
{
    // With nothing to send there is nothing to say either.
    if (urls.isEmpty() || !m_shelf)
        return;
    // Read before the send and kept by the callback, so the notice reflects the state at the time
    // of sending, not at the time of the answer.
    const bool available = m_shelf->isNearbySharingAvailable();
    m_shelf->sendViaAirDrop(urls, [self = QPointer<TrayPageModel>(this), available] {
        if (self && !available)
            self->showNotice(nearbyUnavailableNotice);
    });
}

void TrayPageModel::showNotice(const QString &text)
{
    // The earlier notice's timer must not cut this one short. Showing the same text again emits no
    // signal but starts the full lifetime over.
    m_noticeExpiry.cancel();
    if (m_notice != text) {
        m_notice = text;
        Q_EMIT noticeChanged();
    }
    // The scheduler comes from the services; without them no expiry is set.
    if (!m_services)
        return;
    m_noticeExpiry = m_services->scheduler().after(noticeLifetime, [self = QPointer<TrayPageModel>(this)] {
        if (self && !self->m_notice.isEmpty()) {
            self->m_notice.clear();
            Q_EMIT self->noticeChanged();
        }
    });
}

void TrayPageModel::removeSelection()
{
    // A copy, since each removal may lead through update(), which changes both the rows and the
    // selection. That is also how the removed ids leave the selection; nothing here clears it.
    const QList<ShelfItem> picked = selectedItems();
    for (const ShelfItem &item : picked) {
        if (m_shelf)
            m_shelf->remove(item.id);
    }
}

void TrayPageModel::endSelection()
{
    setSelectionNotifying({}, selectedCount());
}

void TrayPageModel::remove(const QString &id)
{
    if (const std::optional<ShelfItem> item = itemWithId(id); item && m_shelf)
        m_shelf->remove(item->id);
}

void TrayPageModel::togglePin(const QString &id)
{
    if (const std::optional<ShelfItem> item = itemWithId(id); item && m_shelf)
        m_shelf->togglePin(item->id);
}

void TrayPageModel::reveal(const QString &id)
{
    if (const std::optional<ShelfItem> item = itemWithId(id); item && m_shelf) {
        // The answer may come after the model has gone, hence the guarded pointer.
        m_shelf->reveal(*item, [self = QPointer<TrayPageModel>(this)](bool shown) {
            // The notch may be all the user sees: nothing opening needs saying there.
            if (self && !shown)
                self->showNotice(revealFailedNotice);
        });
    }
}

void TrayPageModel::copyPath(const QString &id)
{
    if (const std::optional<ShelfItem> item = itemWithId(id); item && m_shelf)
        showNotice(m_shelf->copyPath(*item) ? copiedNotice : notCopiedNotice);
}

void TrayPageModel::share(const QString &id, QQuickItem *anchor)
{
    if (const std::optional<ShelfItem> item = itemWithId(id); item && m_shelf)
        m_shelf->share({*item}, anchor);
}

void TrayPageModel::sendNearby(const QString &id)
{
    const std::optional<ShelfItem> item = itemWithId(id);
    if (!item || !m_shelf)
        return;
    if (const std::optional<QUrl> url = m_shelf->resolvedURL(*item))
        send({*url});
}

QStringList TrayPageModel::menuEntries(const QString &id) const
{
    const std::optional<ShelfItem> item = itemWithId(id);
    if (!item)
        return {};
    QStringList entries{item->isPinned ? QStringLiteral("unpin") : QStringLiteral("pin")};
    // A clipboard item has no file actions, so its menu is only the pin entry, the divider and
    // "remove". The same holds for a file or folder that cannot be resolved at the moment.
    const bool hasFile = item->kind == ShelfItemKind::file || item->kind == ShelfItemKind::folder;
    if (hasFile && m_shelf && m_shelf->resolvedURL(*item))
        entries << QStringLiteral("reveal") << QStringLiteral("copyPath") << QStringLiteral("share") << QStringLiteral("nearby");
    entries << QStringLiteral("divider") << QStringLiteral("remove");
    return entries;
}

void TrayPageModel::openMenu(const QString &id, QQuickItem *anchor, QPointF position, bool focusFirstEntry)
{
    const QStringList entries = menuEntries(id);
    if (entries.isEmpty() || !anchor || !anchor->window())
        return;
    // The menu has no parent, so closing it is what deletes it.
    auto *menu = new QMenu;
    menu->setObjectName(menuName);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const QPointer<TrayPageModel> self(this);
    // Guarded because the menu can outlive the page item; Share then passes a null anchor.
    const QPointer<QQuickItem> page(anchor);
    // The id and the action are captured by value because they are used long after openMenu() has
    // returned. With the model as the connection's context, the entries are disconnected when it
    // is destroyed.
    const auto add = [&](const QString &title, auto action) {
        connect(menu->addAction(title), &QAction::triggered, this, [self, id, action, shown = QPointer<QMenu>(menu)] {
            if (self)
                action(*self, id);
            // An entry pressed over accessibility leaves the menu open; a clicked one has closed it.
            if (shown)
                shown->close();
        });
    };
    for (const QString &entry : entries) {
        if (entry == QLatin1String("pin") || entry == QLatin1String("unpin"))
            add(entry == QLatin1String("pin") ? QStringLiteral("Pin") : QStringLiteral("Unpin"), std::mem_fn(&TrayPageModel::togglePin));
        else if (entry == QLatin1String("reveal"))
            add(QStringLiteral("Reveal in File Manager"), std::mem_fn(&TrayPageModel::reveal));
        else if (entry == QLatin1String("copyPath"))
            add(QStringLiteral("Copy Path"), std::mem_fn(&TrayPageModel::copyPath));
        else if (entry == QLatin1String("share"))
            add(QStringLiteral("Share"), [page](TrayPageModel &model, const QString &item) { model.share(item, page.data()); });
        else if (entry == QLatin1String("nearby"))
            add(QStringLiteral("Nearby Sharing"), std::mem_fn(&TrayPageModel::sendNearby));
        else if (entry == QLatin1String("divider"))
            menu->addSeparator();
        else if (entry == QLatin1String("remove")) {
            add(QStringLiteral("Remove"), std::mem_fn(&TrayPageModel::remove));
            // Has to follow add() directly, as it marks the action added last.
            DestructiveMenuStyle::mark(menu->actions().constLast());
        }
    }
    DestructiveMenuStyle::use(menu);
    popUpMenuFor(*menu, anchor->window(), anchor->mapToGlobal(position).toPoint());
    // menuEntries() puts "pin" or "unpin" first, so the first action is a real entry and never the
    // separator.
    if (focusFirstEntry)
        menu->setActiveAction(menu->actions().constFirst());
}
