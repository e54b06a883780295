// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>

class WindowControlling;
class WindowInteractionTracker;

//! What the switcher needs of the catalogue. The catalogue's listing, filtering and focusing
//! operations join it when the switcher's catalogue is built.
class WindowCataloging
{
public:
    virtual ~WindowCataloging() = default;
};

/*!
 * \brief The catalogue of switchable windows and the order of recently used ones.
 *
 * Made with the window manager (as its window controller), the interaction tracker and a
 * provider of the bundle identifiers to leave out, read at each use. It starts with no items
 * and no recent windows and loads its items at once.
 *
 * Listing the windows is not built yet: loadItems() yields an empty catalogue, so the
 * catalogue stays empty until the switcher's catalogue work lands here. Items are kept as
 * their ids until the item type joins them. Main thread only.
 */
class WindowCatalogService : public QObject, public WindowCataloging
{
    Q_OBJECT
    Q_PROPERTY(QStringList recentWindowIDs READ recentWindowIDs NOTIFY recentWindowIDsChanged)

public:
    using IgnoredBundleIdentifiersProvider = std::function<QSet<QString>()>;

    WindowCatalogService(WindowControlling &windowManager, WindowInteractionTracker &interactionTracker,
                         IgnoredBundleIdentifiersProvider ignoredBundleIdentifiersProvider, QObject *parent = nullptr);

    [[nodiscard]] WindowControlling &windowManager() const { return m_windowManager; }
    [[nodiscard]] WindowInteractionTracker &interactionTracker() const { return m_interactionTracker; }
    [[nodiscard]] const IgnoredBundleIdentifiersProvider &ignoredBundleIdentifiersProvider() const
    {
        return m_ignoredBundleIdentifiersProvider;
    }

    //! The ids of the catalogued windows, in catalogue order.
    [[nodiscard]] QStringList itemIDs() const { return m_itemIDs; }
    //! Ids of recently focused windows, most recent first.
    [[nodiscard]] QStringList recentWindowIDs() const { return m_recentWindowIDs; }

    //! A fresh catalogue; not stored. Empty until window listing is built.
    [[nodiscard]] QStringList loadItems() const;
    //! Replaces the items with loadItems().
    void refresh();

Q_SIGNALS:
    void itemsChanged();
    void recentWindowIDsChanged();

private:
    WindowControlling &m_windowManager;
    WindowInteractionTracker &m_interactionTracker;
    IgnoredBundleIdentifiersProvider m_ignoredBundleIdentifiersProvider;
    QStringList m_itemIDs;
    QStringList m_recentWindowIDs;
};
