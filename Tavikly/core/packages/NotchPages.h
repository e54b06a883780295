// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ModuleID.h"
#include "NotchCompactSource.h"
#include "PermissionKind.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <algorithm>
#include <functional>
#include <optional>
#include <vector>

/*!
 * \brief What a page shows of itself in the closed notch: the squares beside the resting notch,
 * the hover preview's content and the announcement's, all over its compact source.
 *
 * Each component is a qrc: URL in the owning feature's module; the notch sets `source` on what it
 * made from one, and on the squares `side` ("leading" or "trailing") and `resting` (the notch
 * rests), on the preview and the announcement `settled` (the hover chrome has grown) and
 * `dismissing` (the open content fades), on the announcement `item` (the item announced, or
 * undefined). The preview's and the announcement's glyph for the source's primary action stands
 * 22 square, 12 from the right edge and 13 (preview) or 12 (announcement) from the top, where the
 * notch's click looks for it.
 */
struct NotchCompactSlot {
    QUrl squares;
    QUrl hoverPreview;
    QUrl announcement;
    //! What they show, owned by the feature; null: the page has no compact slot.
    QPointer<NotchCompactSource> source;
};

/*!
 * \brief A page of the pinned notch, contributed by the feature that owns it.
 *
 * The notch hosts it without knowing the feature: it shows the page's component on the route
 * named by `id` while `module` runs, hands it the object `makeViewServices` made, reads the
 * permission first when one is named, puts the home card, if any, on its home row and the header
 * launcher, if any, in its header, and shows the compact slot, if any, while the notch is closed.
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
    //! What the page reads of the notch is the NotchPageHost the notch publishes in PackageServices.
    std::function<QObject *(QObject *parent)> makeViewServices;
    //! The page's card on the home row, made with the page's services; its `pageRequested()` opens the page. Empty: none.
    QUrl homeCard;
    //! What the closed notch shows of the page.
    NotchCompactSlot compact;
    //! The page's button in the notch's header, made as the home card is and shown while the page may show. Empty: none.
    QUrl headerLauncher{};
    //! The module that must run for the page to show; the notch shows home in its stead.
    ModuleID module{};
};

/*!
 * \brief The notch's pages, by the features that own them.
 *
 * The notch package publishes one in `PackageServices`; a feature adds its page in
 * `extensionsInitialized`, so it finds the registry whatever the package order, and the notch
 * hears of each page added. Main thread only.
 */
class NotchPages : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;
    ~NotchPages() override;

    //! Adds \a page; one added earlier with the same id gives way to it.
    void add(NotchPage page)
    {
        std::erase_if(m_pages, [&](const NotchPage &kept) { return kept.id == page.id; });
        const auto after = std::upper_bound(m_pages.begin(), m_pages.end(), page.order,
                                            [](int order, const NotchPage &kept) { return order < kept.order; });
        const QString id = page.id;
        m_pages.insert(after, std::move(page));
        Q_EMIT pageAdded(id);
    }

    //! Every page in order; pages of equal order in the order they were added.
    [[nodiscard]] const std::vector<NotchPage> &pages() const { return m_pages; }

    //! The page named \a id, or null.
    [[nodiscard]] const NotchPage *find(const QString &id) const
    {
        const auto found = std::find_if(m_pages.begin(), m_pages.end(), [&](const NotchPage &page) { return page.id == id; });
        return found == m_pages.end() ? nullptr : &*found;
    }

    //! The first page in order with a compact slot, or null: what the closed notch shows.
    [[nodiscard]] const NotchPage *compactPage() const
    {
        const auto found = std::find_if(m_pages.begin(), m_pages.end(), [](const NotchPage &page) { return !page.compact.source.isNull(); });
        return found == m_pages.end() ? nullptr : &*found;
    }

Q_SIGNALS:
    //! \a id was added, or replaced.
    void pageAdded(const QString &id);

private:
    std::vector<NotchPage> m_pages;
};
