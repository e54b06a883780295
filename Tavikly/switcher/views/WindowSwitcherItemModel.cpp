// SPDX-License-Identifier: GPL-3.0-or-later
#include "WindowSwitcherItemModel.h"

#include <QSet>

#include <algorithm>

namespace
{
//! Whether \a image has a pixel that is not wholly clear: an icon theme may give a blank picture.
bool drawsAnything(const QImage &image)
{
    if (image.isNull())
        return false;
    // Without an alpha channel every pixel is opaque, so the scan is skipped.
    if (!image.hasAlphaChannel())
        return true;
    // After conversion each pixel is one 32-bit value whatever the source format, which the cast
    // to QRgb below relies on.
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < argb.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(argb.constScanLine(y));
        // One pixel with an alpha of 1 is enough, and the scan stops there.
        if (std::any_of(line, line + argb.width(), [](QRgb pixel) { return qAlpha(pixel) != 0; }))
            return true;
    }
    return false;
}
} // namespace

WindowSwitcherItemModel::WindowSwitcherItemModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

// Works towards the new list in steps a view can follow. With rows A B C D and incoming C A E, D
// and then B are removed, C moves ahead of A, A stays and E is inserted at place 2.
void WindowSwitcherItemModel::setItems(const QList<WindowCatalogItem> &items)
{
    const qsizetype before = m_rows.size();
    // Bounded: the icons of applications long gone go with the rest.
    if (m_iconDraws.size() > 256)
        m_iconDraws.clear();
    QList<Row> incoming;
    incoming.reserve(items.size());
    QSet<QString> wanted;
    for (const WindowCatalogItem &item : items) {
        Row row{item, item.id(), 0};
        // An icon with nothing drawn would leave an empty badge: the card shows the generic symbol.
        if (row.item.icon) {
            // Copies of one image share the cache key, so a known icon skips the pixel scan.
            const qint64 key = row.item.icon->cacheKey();
            auto known = m_iconDraws.constFind(key);
            if (known == m_iconDraws.constEnd())
                known = m_iconDraws.insert(key, drawsAnything(*row.item.icon));
            // Clears only this row's copy of the item; the caller's list keeps its icon.
            if (!*known)
                row.item.icon.reset();
        }
        wanted.insert(row.id);
        incoming.append(std::move(row));
    }

    // In place, so the view keeps its delegates: rows that went are removed (from the end, a run
    // at a time), then each place takes its row by moving it there, inserting it, or as it is.
    for (qsizetype last = m_rows.size() - 1; last >= 0;) {
        if (wanted.contains(m_rows.at(last).id)) {
            --last;
            continue;
        }
        // Widens the run downwards. With A X Y B and both X and Y gone, last is 2, first becomes
        // 1, and rows 1 to 2 go in one removal.
        qsizetype first = last;
        while (first > 0 && !wanted.contains(m_rows.at(first - 1).id))
            --first;
        beginRemoveRows({}, int(first), int(last));
        m_rows.remove(first, last - first + 1);
        endRemoveRows();
        // The row below the run is a wanted one, or -1 ends the loop; the rows after it have been
        // checked already.
        last = first - 1;
    }
    // Before each turn the rows ahead of this place already match the incoming list, so they are
    // never searched or moved again.
    for (qsizetype place = 0; place < incoming.size(); ++place) {
        Row &next = incoming[place];
        qsizetype found = -1;
        for (qsizetype row = place; row < m_rows.size(); ++row) {
            if (m_rows.at(row).id == next.id) {
                found = row;
                break;
            }
        }
        if (found < 0) {
            // A new row takes a fresh version too, so its picture address cannot match that of an
            // earlier row with the same id.
            next.thumbnailVersion = ++m_revision;
            beginInsertRows({}, int(place), int(place));
            m_rows.insert(place, std::move(next));
            endInsertRows();
            continue;
        }
        if (found != place) {
            // The search began at place, so a move always goes upwards and the destination is
            // simply the row's final index.
            beginMoveRows({}, int(found), int(found), {}, int(place));
            m_rows.move(found, place);
            endMoveRows();
        }
        // Comes after the move, because dataChanged must name the row's new index.
        update(int(place), std::move(next.item));
    }
    // A row listed twice before and once now is left over at the end.
    if (m_rows.size() > incoming.size()) {
        beginRemoveRows({}, int(incoming.size()), int(m_rows.size() - 1));
        m_rows.resize(incoming.size());
        endRemoveRows();
    }
    if (before != m_rows.size())
        Q_EMIT countChanged();
}

// The roles are gathered while the old item is still there to compare, and signalled once the new
// one is stored, so a view that reads back at once gets the new values.
void WindowSwitcherItemModel::update(int row, WindowCatalogItem item)
{
    Row &current = m_rows[row];
    // An absent image and a null one both give 0, so a change from one to the other signals
    // nothing.
    const auto key = [](const std::optional<QImage> &image) { return image && !image->isNull() ? image->cacheKey() : qint64(0); };
    QList<int> roles;
    if (current.item.title != item.title)
        roles.append(TitleRole);
    if (current.item.applicationName != item.applicationName)
        roles.append(ApplicationNameRole);
    if (current.item.isMinimized != item.isMinimized)
        roles.append(IsMinimizedRole);
    if (current.item.isHidden != item.isHidden)
        roles.append(IsHiddenRole);
    if (key(current.item.thumbnail) != key(item.thumbnail)) {
        roles.append(ThumbnailSourceRole);
        current.thumbnailVersion = ++m_revision;
    }
    if (key(current.item.icon) != key(item.icon))
        roles.append(IconSourceRole);
    current.item = std::move(item);
    if (!roles.isEmpty())
        Q_EMIT dataChanged(index(row), index(row), roles);
}

// Unlike update(), this compares nothing: each call for a listed row raises the version and
// signals, even with the same picture.
void WindowSwitcherItemModel::setThumbnail(int row, const std::optional<QImage> &image)
{
    // Also covers the -1 that indexOf() gives for an unlisted item.
    if (row < 0 || row >= m_rows.size())
        return;
    m_rows[row].item.thumbnail = image;
    m_rows[row].thumbnailVersion = ++m_revision;
    const QModelIndex changed = index(row);
    Q_EMIT dataChanged(changed, changed, {ThumbnailSourceRole});
}

int WindowSwitcherItemModel::rowCount(const QModelIndex &parent) const
{
    // A list's rows have no children, so a valid parent has none to count.
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant WindowSwitcherItemModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const Row &row = m_rows.at(index.row());
    const WindowCatalogItem &item = row.item;
    const auto source = [&](const char *kind, quint64 version) {
        return QStringLiteral("image://%1/%2/%3/%4")
            .arg(providerName, QLatin1String(kind), QString::number(version), QString::fromLatin1(row.id.toUtf8().toHex()));
    };
    switch (role) {
    case ItemIDRole:
        return row.id;
    case TitleRole:
        return item.title;
    case ApplicationNameRole:
        return item.applicationName;
    case IsMinimizedRole:
        return item.isMinimized;
    case IsHiddenRole:
        return item.isHidden;
    case ThumbnailSourceRole:
        return item.thumbnail && !item.thumbnail->isNull() ? source("thumbnail", row.thumbnailVersion) : QString();
    case IconSourceRole:
        // The layer keeps one picture per running application, so its key stays while the
        // picture does: later sessions find it in Qt Quick's image cache, already drawn.
        return item.icon && !item.icon->isNull() ? source("icon", quint64(item.icon->cacheKey())) : QString();
    }
    return {};
}

QHash<int, QByteArray> WindowSwitcherItemModel::roleNames() const
{
    return {{ItemIDRole, "itemID"},
            {TitleRole, "title"},
            {ApplicationNameRole, "applicationName"},
            {IsMinimizedRole, "isMinimized"},
            {IsHiddenRole, "isHidden"},
            {ThumbnailSourceRole, "thumbnailSource"},
            {IconSourceRole, "iconSource"}};
}

int WindowSwitcherItemModel::indexOf(const QString &itemID) const
{
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        if (m_rows.at(i).id == itemID)
            return int(i);
    }
    return -1;
}

QString WindowSwitcherItemModel::itemIDAt(int row) const
{
    return row >= 0 && row < m_rows.size() ? m_rows.at(row).id : QString();
}

// A kind other than "thumbnail" gives the icon; an unlisted item or an absent picture gives a null
// image.
QImage WindowSwitcherItemModel::image(const QString &kind, const QString &itemID) const
{
    const int row = indexOf(itemID);
    if (row < 0)
        return {};
    const WindowCatalogItem &item = m_rows.at(row).item;
    const std::optional<QImage> &image = kind == QLatin1String("thumbnail") ? item.thumbnail : item.icon;
    return image.value_or(QImage());
}

WindowSwitcherImageProvider::WindowSwitcherImageProvider(WindowSwitcherItemModel *model)
    : QQuickImageProvider(QQuickImageProvider::Image)
    , m_model(model)
{
}

// The middle part is not read: it only makes the address differ, and the picture served is the one
// the row holds now.
QImage WindowSwitcherImageProvider::requestImage(const QString &id, QSize *size, const QSize &requestedSize)
{
    // "<kind>/<revision>/<id as hexadecimal UTF-8>": titles may hold anything a URL would rewrite.
    const QStringList parts = id.split(u'/');
    QImage image;
    if (m_model && parts.size() == 3)
        image = m_model->image(parts.at(0), QString::fromUtf8(QByteArray::fromHex(parts.at(2).toLatin1())));
    // Reports the size before scaling, as the provider interface expects.
    if (size)
        *size = image.size();
    // A requested size with a zero side counts as empty and leaves the picture at full size.
    // Otherwise it is fitted inside: 400 by 300 asked for at 200 by 200 becomes 200 by 150.
    if (!image.isNull() && requestedSize.isValid() && !requestedSize.isEmpty())
        image = image.scaled(requestedSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return image;
}

#include "moc_WindowSwitcherItemModel.cpp"
