// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "WindowCatalogItem.h"

#include <QAbstractListModel>
#include <QList>
#include <QQuickImageProvider>
#include <QPointer>

class WindowSwitcherController;

/*!
 * \brief The controller's filteredItems() as a list model, read again whenever the controller
 * says they may have changed. Pictures are served by WindowSwitcherImageProvider under
 * "image://tavikly-switcher/<thumbnail|icon>/<version>/<item id as hexadecimal UTF-8>": for a
 * thumbnail the version changes with every reload, so a new thumbnail is fetched anew; for an
 * icon it is the picture's own key, so an unchanged icon is taken from Qt Quick's cache.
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

    explicit WindowSwitcherItemModel(WindowSwitcherController &controller);

    [[nodiscard]] int rowCount(const QModelIndex &parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex &index, int role) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;
    [[nodiscard]] int count() const { return int(m_items.size()); }
    //! The row of the item whose id is \a itemID, or -1.
    Q_INVOKABLE int indexOf(const QString &itemID) const;
    Q_INVOKABLE QString itemIDAt(int row) const;

    //! The picture \a kind ("thumbnail" or "icon") of the listed item \a itemID.
    [[nodiscard]] QImage image(const QString &kind, const QString &itemID) const;

Q_SIGNALS:
    void countChanged();

private:
    void reload();

    WindowSwitcherController &m_controller;
    QList<WindowCatalogItem> m_items;
    quint64 m_revision = 0;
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
