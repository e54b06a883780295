// SPDX-License-Identifier: GPL-3.0-or-later
#include "WindowSwitcherItemModel.h"

#include <algorithm>

namespace
{
//! Whether \a image has a pixel that is not wholly clear: an icon theme may give a blank picture.
bool drawsAnything(const QImage &image)
{
    if (image.isNull())
        return false;
    if (!image.hasAlphaChannel())
        return true;
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < argb.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(argb.constScanLine(y));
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

void WindowSwitcherItemModel::setItems(const QList<WindowCatalogItem> &items)
{
    const qsizetype before = m_items.size();
    beginResetModel();
    m_items = items;
    // An icon with nothing drawn would leave an empty badge: the card shows the generic symbol.
    // Bounded: the icons of applications long gone go with the rest.
    if (m_iconDraws.size() > 256)
        m_iconDraws.clear();
    for (WindowCatalogItem &item : m_items) {
        if (!item.icon)
            continue;
        const qint64 key = item.icon->cacheKey();
        auto known = m_iconDraws.constFind(key);
        if (known == m_iconDraws.constEnd())
            known = m_iconDraws.insert(key, drawsAnything(*item.icon));
        if (!*known)
            item.icon.reset();
    }
    m_thumbnailVersions = QList<quint64>(m_items.size(), ++m_revision);
    endResetModel();
    if (before != m_items.size())
        Q_EMIT countChanged();
}

void WindowSwitcherItemModel::setThumbnail(int row, const std::optional<QImage> &image)
{
    if (row < 0 || row >= m_items.size())
        return;
    m_items[row].thumbnail = image;
    m_thumbnailVersions[row] = ++m_revision;
    const QModelIndex changed = index(row);
    Q_EMIT dataChanged(changed, changed, {ThumbnailSourceRole});
}

int WindowSwitcherItemModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_items.size());
}

QVariant WindowSwitcherItemModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_items.size())
        return {};
    const WindowCatalogItem &item = m_items.at(index.row());
    const auto source = [&](const char *kind, quint64 version) {
        return QStringLiteral("image://%1/%2/%3/%4")
            .arg(providerName, QLatin1String(kind), QString::number(version), QString::fromLatin1(item.id().toUtf8().toHex()));
    };
    switch (role) {
    case ItemIDRole:
        return item.id();
    case TitleRole:
        return item.title;
    case ApplicationNameRole:
        return item.applicationName;
    case IsMinimizedRole:
        return item.isMinimized;
    case IsHiddenRole:
        return item.isHidden;
    case ThumbnailSourceRole:
        return item.thumbnail && !item.thumbnail->isNull() ? source("thumbnail", m_thumbnailVersions.at(index.row())) : QString();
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
    for (qsizetype i = 0; i < m_items.size(); ++i) {
        if (m_items.at(i).id() == itemID)
            return int(i);
    }
    return -1;
}

QString WindowSwitcherItemModel::itemIDAt(int row) const
{
    return row >= 0 && row < m_items.size() ? m_items.at(row).id() : QString();
}

QImage WindowSwitcherItemModel::image(const QString &kind, const QString &itemID) const
{
    const int row = indexOf(itemID);
    if (row < 0)
        return {};
    const WindowCatalogItem &item = m_items.at(row);
    const std::optional<QImage> &image = kind == QLatin1String("thumbnail") ? item.thumbnail : item.icon;
    return image.value_or(QImage());
}

WindowSwitcherImageProvider::WindowSwitcherImageProvider(WindowSwitcherItemModel *model)
    : QQuickImageProvider(QQuickImageProvider::Image)
    , m_model(model)
{
}

QImage WindowSwitcherImageProvider::requestImage(const QString &id, QSize *size, const QSize &requestedSize)
{
    // "<kind>/<revision>/<id as hexadecimal UTF-8>": titles may hold anything a URL would rewrite.
    const QStringList parts = id.split(u'/');
    QImage image;
    if (m_model && parts.size() == 3)
        image = m_model->image(parts.at(0), QString::fromUtf8(QByteArray::fromHex(parts.at(2).toLatin1())));
    if (size)
        *size = image.size();
    if (!image.isNull() && requestedSize.isValid() && !requestedSize.isEmpty())
        image = image.scaled(requestedSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return image;
}

#include "moc_WindowSwitcherItemModel.cpp"
