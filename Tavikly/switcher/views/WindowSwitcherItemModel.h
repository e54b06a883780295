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
 * when it is filtered anew, applied in place (rows that went removed, new ones inserted, those
 * that moved moved, changed ones dataChanged of the roles that changed, never a reset), so the
 * view keeps its delegates from one session to the next; one row when its thumbnail arrives
 * (dataChanged of ThumbnailSourceRole alone, so the other cards and the view's state stay). A
 * row is known by its item's id. Pictures are served by WindowSwitcherImageProvider under
 * "image://tavikly-switcher/<thumbnail|icon>/<version>/<item id as hexadecimal UTF-8>": for a
 * thumbnail the version changes with every new picture, so a new thumbnail is fetched anew; for
 * an icon it is the picture's own key, so an unchanged icon is taken from Qt Quick's cache.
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
    [[nodiscard]] int count() const { return int(m_rows.size()); }
    //! The row of the item whose id is \a itemID, or -1.
    Q_INVOKABLE int indexOf(const QString &itemID) const;
    Q_INVOKABLE QString itemIDAt(int row) const;

    //! Lists \a items in place of the earlier ones, changing only the rows that differ.
    void setItems(const QList<WindowCatalogItem> &items);
    //! Gives row \a row its new thumbnail.
    void setThumbnail(int row, const std::optional<QImage> &image);

    //! The picture \a kind ("thumbnail" or "icon") of the listed item \a itemID.
    [[nodiscard]] QImage image(const QString &kind, const QString &itemID) const;

Q_SIGNALS:
    void countChanged();

private:
    struct Row {
        WindowCatalogItem item;
        //! item.id(), made once: every lookup compares it.
        QString id;
        //! From one counter: never the same for two pictures.
        quint64 thumbnailVersion = 0;
    };

    //! Gives row \a row \a item (of the same id), signalling the roles that changed.
    void update(int row, WindowCatalogItem item);

    QList<Row> m_rows;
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
