// SPDX-License-Identifier: GPL-3.0-or-later
#include "ShelfPageModel.h"

#include "ShelfManaging.h"
#include "ShelfThumbnailProvider.h"
#include "ShelfViewServices.h"

// Mirrors the shelf as a flat list for the page and passes the page's actions back to it. Setting
// the services connects the shelf's itemsChanged to rebuild(), which makes every row anew; an
// action changes the shelf, not the rows, and the change returns by that signal. Rows are
// therefore valid only until the next rebuild, and a missing service or shelf gives an empty list
// and actions that do nothing.
ShelfPageModel::ShelfPageModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

void ShelfPageModel::setServices(ShelfViewServices *services)
{
    if (m_services == services)
        return;
    // The old shelf is let go first; otherwise its changes would go on rebuilding rows that now
    // come from another one.
    if (m_services && m_services->shelf())
        disconnect(m_services->shelf(), nullptr, this, nullptr);
    m_services = services;
    if (m_services && m_services->shelf())
        connect(m_services->shelf(), &ShelfManaging::itemsChanged, this, &ShelfPageModel::rebuild);
    rebuild();
    Q_EMIT servicesChanged();
}

void ShelfPageModel::rebuild()
{
    // Taken before the rows are cleared, to compare at the end: going from 0 to 2 rows emits
    // isEmptyChanged, going from 2 to 5 does not.
    const bool wasEmpty = isEmpty();
    beginResetModel();
    m_rows.clear();
    if (ShelfManaging *shelf = m_services ? m_services->shelf() : nullptr) {
        // A copy, so the loop does not depend on the shelf's own list staying unchanged while
        // files are looked up.
        const QList<ShelfItem> items = shelf->items();
        m_rows.reserve(size_t(items.size()));
        for (const ShelfItem &item : items) {
            const std::optional<QUrl> url = shelf->resolvedURL(item);
            m_rows.push_back({item, url ? ShelfThumbnailProvider::imageSource(*url) : QString()});
        }
    }
    endResetModel();
    if (wasEmpty != isEmpty())
        Q_EMIT isEmptyChanged();
}

int ShelfPageModel::rowCount(const QModelIndex &parent) const
{
    // A flat list: a valid parent is a row, and rows have no children.
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant ShelfPageModel::data(const QModelIndex &index, int role) const
{
    // An invalid index has row -1, for which itemAt() answers null.
    const ShelfItem *item = itemAt(index.row());
    if (!item || index.parent().isValid())
        return {};
    switch (role) {
    case IdRole:
        return item->id.toString(QUuid::WithoutBraces).toUpper();
    case KindRole:
        return rawValue(item->kind);
    case TitleRole:
    case Qt::DisplayRole:
        return item->title;
    case ValueRole:
        return item->value;
    case SubtitleRole:
        // A clipboard entry's value is an id, which says nothing to the user: its kind instead.
        return item->kind == ShelfItemKind::clipboard ? clipboardKindLabel : item->value;
    case ThumbnailSourceRole:
        return m_rows[size_t(index.row())].thumbnailSource;
    case PinnedRole:
        return item->isPinned;
    case HasFileRole:
        // Tells by kind alone; it stays true for a file that has since gone.
        return item->kind == ShelfItemKind::file || item->kind == ShelfItemKind::folder;
    default:
        return {};
    }
}

QHash<int, QByteArray> ShelfPageModel::roleNames() const
{
    return {
        {IdRole, "itemId"},       {KindRole, "kind"},     {TitleRole, "title"},     {ValueRole, "value"},
        {ThumbnailSourceRole, "thumbnailSource"}, {PinnedRole, "pinned"}, {HasFileRole, "hasFile"},
        {SubtitleRole, "subtitle"},
    };
}

const ShelfItem *ShelfPageModel::itemAt(int row) const
{
    // The sign is tested before the conversion, as -1 would become a huge size_t. The pointer is
    // good only until the next rebuild().
    return row >= 0 && size_t(row) < m_rows.size() ? &m_rows[size_t(row)].item : nullptr;
}

// Each action acts on a copy: the shelf changing under it makes the rows again.
void ShelfPageModel::togglePin(int row)
{
    // The temporary copy lives until the call returns, so its id stays valid even if the shelf's
    // change signal clears m_rows meanwhile.
    if (const ShelfItem *item = itemAt(row); item && m_services && m_services->shelf())
        m_services->shelf()->togglePin(ShelfItem(*item).id);
}

void ShelfPageModel::remove(int row)
{
    if (const ShelfItem *item = itemAt(row); item && m_services && m_services->shelf())
        m_services->shelf()->remove(ShelfItem(*item).id);
}

void ShelfPageModel::reveal(int row)
{
    if (const ShelfItem *item = itemAt(row); item && m_services && m_services->shelf())
        m_services->shelf()->reveal(ShelfItem(*item));
}

void ShelfPageModel::copyPath(int row)
{
    if (const ShelfItem *item = itemAt(row); item && m_services && m_services->shelf())
        m_services->shelf()->copyPath(ShelfItem(*item));
}

void ShelfPageModel::addFiles()
{
    choose(ShelfViewServices::Choice::files);
}

void ShelfPageModel::addFolder()
{
    choose(ShelfViewServices::Choice::folder);
}

void ShelfPageModel::choose(ShelfViewServices::Choice choice)
{
    if (!m_services)
        return;
    // The answer may come after the page is closed, so the model is held weakly and the chosen
    // files are then dropped.
    m_services->choose(choice, [self = QPointer<ShelfPageModel>(this)](const QList<QUrl> &urls) {
        if (self)
            self->addEach(urls);
    });
}

int ShelfPageModel::addDropped(const QList<QUrl> &urls)
{
    return addEach(urls);
}

int ShelfPageModel::addEach(const QList<QUrl> &urls)
{
    // The shelf takes only local files and cleans their paths itself; each becomes an item of its
    // own, all in one addition: one save and one change however many were dropped.
    ShelfManaging *shelf = m_services ? m_services->shelf() : nullptr;
    // Counts the items the shelf answers, including those already there whose date was refreshed:
    // two local files and a web link give 2. Without a shelf it is 0.
    return shelf ? int(shelf->add(urls).size()) : 0;
}
