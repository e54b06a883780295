// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ClipboardShelving.h"
#include "ShelfManaging.h"
#include "ShelfSharingDelegate.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QUrl>
#include <QUuid>

#include <functional>
#include <memory>

class ClipboardHistory;
class Pasteboard;
class SharingServices;
class SystemWorkspace;
class UserDefaults;

/*!
 * \brief The file shelf: files, folders and clipboard entries put aside, kept in the user's
 * defaults across restarts.
 *
 * The whole list is stored under storageKey as one data value, the JSON array of
 * ShelfItem::encodeList, and rewritten after every change; every save puts it in shelf order
 * (pinned first by pin order, then the others newest first) and keeps at most
 * unpinnedLimit unpinned items. The stored list is read once, element by element: an element
 * that does not read is skipped and logged, and then the stored value is first copied
 * unchanged under unreadableKey, so the next save loses nothing of it.
 *
 * Files and folders are kept by their cleaned path (links not resolved); their stored bookmark
 * bytes go back untouched, as this desktop makes none. An item's file is found by one stat of
 * its path. Main thread only; nothing throws.
 */
class ShelfService final : public ShelfManaging, public ClipboardShelving
{
    Q_OBJECT

public:
    using WallClock = std::function<QDateTime()>;
    using SharingDelegates = QHash<QUuid, std::shared_ptr<ShelfSharingDelegate>>;

    static inline const QString storageKey = QStringLiteral("shelf.items.v1");
    static inline const QString unreadableKey = QStringLiteral("shelf.items.v1.unreadable");
    static constexpr qsizetype unpinnedLimit = 80;

    /*!
     * Reads the stored shelf and drops the items whose file is gone. \a wallClock gives the
     * time of additions (the system's UTC clock when empty). Every reference must outlive the
     * service.
     */
    ShelfService(UserDefaults &defaults, ClipboardHistory &clipboard, SystemWorkspace &workspace, Pasteboard &pasteboard,
                 SharingServices &sharing, WallClock wallClock = {}, QObject *parent = nullptr);
    ~ShelfService() override;

    [[nodiscard]] UserDefaults &defaults() const { return m_defaults; }
    //! Kept with the shelf; no operation reads it.
    [[nodiscard]] ClipboardHistory &clipboard() const { return m_clipboard; }
    //! One entry per transfer to a nearby device still under way.
    [[nodiscard]] const SharingDelegates &sharingDelegates() const { return m_sharingDelegates; }

    [[nodiscard]] const QList<ShelfItem> &items() const override { return m_items; }
    QList<ShelfItem> add(const QList<QUrl> &urls) override;
    //! Always keeps the entry: a clipboard entry added twice is on the shelf twice.
    bool add(const ClipboardItem &item) override;
    void togglePin(const QUuid &id) override;
    //! Also saves (sorting and trimming) when no item has \a id.
    void remove(const QUuid &id) override;
    void pruneMissingItems() override;
    [[nodiscard]] std::optional<QUrl> resolvedURL(const ShelfItem &item) const override;
    //! Without a file manager that takes the request, opens the folder the item is in.
    void reveal(const ShelfItem &item, std::function<void(bool shown)> done = {}) override;
    bool copyPath(const ShelfItem &item) override;
    void share(const QList<ShelfItem> &items, QQuickItem *anchor = nullptr) override;
    [[nodiscard]] bool isNearbySharingAvailable() const override;
    void sendViaAirDrop(const QList<QUrl> &urls, Completion completion = {}) override;

    //! The object name of the menu share() shows.
    static inline const QString shareMenuName = QStringLiteral("tavik-shelf-share-menu");
    static inline const QString emailTitle = QStringLiteral("Email\u2026");
    static inline const QString openWithTitle = QStringLiteral("Open With\u2026");

private:
    void load();
    //! Sorts \a items into shelf order, trims them, makes them the shelf and stores it.
    //! \a items in the shelf's order, the unpinned cut to unpinnedLimit.
    [[nodiscard]] static QList<ShelfItem> withinLimits(QList<ShelfItem> items);
    void save(QList<ShelfItem> items);
    void store();
    void setItems(QList<ShelfItem> items);
    void endTransfer(const QUuid &id);
    [[nodiscard]] QDateTime now() const;

    UserDefaults &m_defaults;
    ClipboardHistory &m_clipboard;
    SystemWorkspace &m_workspace;
    Pasteboard &m_pasteboard;
    SharingServices &m_sharing;
    WallClock m_wallClock;
    SharingDelegates m_sharingDelegates;
    QList<ShelfItem> m_items;
};
