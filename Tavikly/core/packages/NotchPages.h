// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "PermissionKind.h"

#include <QObject>
#include <QString>
#include <QUrl>

#include <algorithm>
#include <functional>
#include <optional>
#include <vector>

/*!
 * \brief A page of the pinned notch, contributed by the feature that owns it.
 *
 * The notch hosts it without knowing the feature: it shows the page's component on the route
 * named by `id`, hands it the object `makeViewServices` made, reads the permission first when
 * one is named, and puts the home card, if any, on its home row.
 */
struct NotchPage {
    //! The route's name ("media", "calendar", …); one page per name.
    QString id;
    //! Place among the pages, lowest first (home comes before every page).
    int order = 0;
    //! The pinned page's component (a qrc: URL in the owning feature's module).
    QUrl component;
    //! The permission the page reads afresh on arrival and gates its content behind.
    std::optional<PermissionKind> permission;
    //! The page's services: made for \a parent (the notch's views) to own, or one the feature already owns; null: none.
    //! What the page reads of the notch is NotchPageHost::of(parent).
    std::function<QObject *(QObject *parent)> makeViewServices;
    //! The page's card on the home row, made with the page's services; its `pageRequested()` opens the page. Empty: none.
    QUrl homeCard;
};

/*!
 * \brief The notch's pages, by the features that own them.
 *
 * The notch package publishes one in `PackageServices`; a feature adds its page in
 * `extensionsInitialized`, so it finds the registry whatever the package order. Main thread only.
 */
class NotchPages
{
public:
    //! Adds \a page; one added earlier with the same id gives way to it.
    void add(NotchPage page)
    {
        std::erase_if(m_pages, [&](const NotchPage &kept) { return kept.id == page.id; });
        const auto after = std::upper_bound(m_pages.begin(), m_pages.end(), page.order,
                                            [](int order, const NotchPage &kept) { return order < kept.order; });
        m_pages.insert(after, std::move(page));
    }

    //! Every page in order; pages of equal order in the order they were added.
    [[nodiscard]] const std::vector<NotchPage> &pages() const { return m_pages; }

    //! The page named \a id, or null.
    [[nodiscard]] const NotchPage *find(const QString &id) const
    {
        const auto found = std::find_if(m_pages.begin(), m_pages.end(), [&](const NotchPage &page) { return page.id == id; });
        return found == m_pages.end() ? nullptr : &*found;
    }

private:
    std::vector<NotchPage> m_pages;
};
