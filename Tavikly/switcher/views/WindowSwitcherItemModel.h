// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "WindowCatalogItem.h"

#include <QAbstractListModel>
#include <QHash>
#include <QImage>
#include <QList>
#include <QPointer>
#include <QQuickImageProvider>

#include <optional>

/*!
 * \brief The switcher's listed items as a list model, given by the controller: the whole list
 * when it is filtered anew (a reset), one row when its thumbnail arrives (dataChanged of
 * ThumbnailSourceRole alone, so the other cards and the view's state stay). Pictures are served by
 * WindowSwitcherImageProvider under
 * "image://tavikly-switcher/<thumbnail|icon>/<version>/<item id as hexadecimal UTF-8>": for a
 * thumbnail the version changes with every list and every new picture, so a new thumbnail is
 * fetched anew; for an icon it is the picture's own key, so an unchanged icon is taken from
 * Qt Quick's cache.
 */
class WindowSwitcherItemModel : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role {
        ItemIDRole = Qt::UserRole + 1,
        TitleRole,
        ApplicationNameRole,
        IsMinimizedRole,
        IsHiddenRole,
        ThumbnailSourceRole,
        IconSourceRole,
    };

    static constexpr QLatin1String providerName{"tavikly-switcher"};

    explicit WindowSwitcherItemModel(QObject *parent = nullptr);

    [[nodiscard]] int rowCount(const QModelIndex &parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex &index, int role) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;
    [[nodiscard]] int count() const { return int(m_items.size()); }
    //! The row of the item whose id is \a itemID, or -1.
    Q_INVOKABLE int indexOf(const QString &itemID) const;
    Q_INVOKABLE QString itemIDAt(int row) const;

    //! Lists \a items in place of the earlier ones.
    void setItems(const QList<WindowCatalogItem> &items);
    //! Gives row \a row its new thumbnail.
    void setThumbnail(int row, const std::optional<QImage> &image);

    //! The picture \a kind ("thumbnail" or "icon") of the listed item \a itemID.
    [[nodiscard]] QImage image(const QString &kind, const QString &itemID) const;

Q_SIGNALS:
    void countChanged();

private:
    QList<WindowCatalogItem> m_items;
    //! Each row's thumbnail version, from one counter: never the same for two pictures.
    QList<quint64> m_thumbnailVersions;
    quint64 m_revision = 0;
    //! Whether an icon draws anything, by the icon's cache key: the same icons come back with
    //! every session, and reading their pixels each time would slow every Alt-Tab.
    QHash<qint64, bool> m_iconDraws;
};

//! Serves the listed items' thumbnails and icons to the panel; empty once the model is gone.
class WindowSwitcherImageProvider : public QQuickImageProvider
{
public:
    explicit WindowSwitcherImageProvider(WindowSwitcherItemModel *model);
    QImage requestImage(const QString &id, QSize *size, const QSize &requestedSize) override;

private:
    QPointer<WindowSwitcherItemModel> m_model;
};
