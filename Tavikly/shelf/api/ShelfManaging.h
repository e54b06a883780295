// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ShelfItem.h"

#include <QList>
#include <QObject>
#include <QUrl>
#include <QUuid>

#include <functional>
#include <optional>

class QQuickItem;
struct ClipboardItem;

/*!
 * \brief What the rest of the application may ask of the shelf: its items, adding, pinning,
 * removing, finding an item's file, and handing files on.
 *
 * Published by the shelf's package beside the service; the clipboard page, the demonstration
 * seed and the notch reach the shelf through it. Every operation runs on the main thread,
 * reports no error and never throws.
 */
class ShelfManaging : public QObject
{
    Q_OBJECT

public:
    using Completion = std::function<void()>;

    using QObject::QObject;

    //! The shelf: pinned items first (the last pinned first), then the others, newest first.
    [[nodiscard]] virtual const QList<ShelfItem> &items() const = 0;

    /*!
     * \brief Puts the files and folders of \a urls on the shelf, or refreshes the date of those
     * already there, and answers those items in the order of \a urls.
     *
     * Only local file URLs without a host are taken; others are left out of the answer.
     */
    virtual QList<ShelfItem> add(const QList<QUrl> &urls) = 0;
    //! Puts the clipboard entry \a item at the front of the shelf; true once it is there.
    virtual bool add(const ClipboardItem &item) = 0;
    //! Pins the item \a id on top of the pinned ones, or unpins it.
    virtual void togglePin(const QUuid &id) = 0;
    virtual void remove(const QUuid &id) = 0;
    //! Drops the file and folder items whose file is gone.
    virtual void pruneMissingItems() = 0;
    //! Where \a item's file or folder is now; none when it is gone, and for other kinds.
    [[nodiscard]] virtual std::optional<QUrl> resolvedURL(const ShelfItem &item) const = 0;
    /*!
     * Shows \a item's file selected in the file manager, or its folder in whatever opens
     * folders; then calls \a done, if given, with whether either showed it. An item whose file
     * is gone shows nothing and calls nothing.
     */
    virtual void reveal(const ShelfItem &item, std::function<void(bool shown)> done = {}) = 0;
    //! Puts the path of \a item's file on the clipboard as plain text; answers whether it is there.
    virtual bool copyPath(const ShelfItem &item) = 0;
    /*!
     * \brief Offers the files of \a items to other applications in a menu at \a anchor (the key
     * window's content when null); shows nothing without files, anchor or target.
     */
    virtual void share(const QList<ShelfItem> &items, QQuickItem *anchor = nullptr) = 0;
    //! Whether files can be sent to nearby devices on this desktop.
    [[nodiscard]] virtual bool isNearbySharingAvailable() const = 0;
    /*!
     * \brief Sends \a urls to a nearby device; \a completion runs once when the transfer ends,
     * failed or not, and at once when there is nothing to send or nothing to send with.
     */
    virtual void sendViaAirDrop(const QList<QUrl> &urls, Completion completion = {}) = 0;

Q_SIGNALS:
    void itemsChanged();
    //! A transfer to a nearby device started or ended.
    void sharingDelegatesChanged();
};
