// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ShelfItem.h"
#include "ShelfManaging.h"
#include "TrayPageServices.h"

#include "scheduler/Scheduler.h"

#include <QAbstractListModel>
#include <QList>
#include <QPointer>
#include <QQuickItem>
#include <QStringList>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <optional>
#include <vector>


/*!
 * \brief The notch's files tray page over the shelf: one row per shelf item in shelf order, the
 * picked items, the header's texts and actions, and each tile's menu.
 *
 * The selection is a list of item ids (upper-case UUID text) that the page keeps in the notch's
 * view state and hands in; an id that matches no item is neither counted nor acted on. When the
 * shelf's ids change the selection keeps only those still there; the first reading of the shelf
 * leaves it as it is. Rows survive shelf changes (moved, not made again), so a tile keeps what it
 * read when it was first shown. Main thread only.
 */
class TrayPageModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(TrayPageServices *services READ services WRITE setServices NOTIFY servicesChanged)
    Q_PROPERTY(QStringList selection READ selection WRITE setSelection NOTIFY selectionChanged)
    Q_PROPERTY(bool isEmpty READ isEmpty NOTIFY countChanged)
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    //! The count badge's text and its spoken form.
    Q_PROPERTY(QString countText READ countText NOTIFY countChanged)
    Q_PROPERTY(QString countAccessibilityLabel READ countAccessibilityLabel NOTIFY countChanged)
    //! Picked items still on the shelf; selection mode while not 0.
    Q_PROPERTY(int selectedCount READ selectedCount NOTIFY selectedCountChanged)
    Q_PROPERTY(bool isSelecting READ isSelecting NOTIFY selectedCountChanged)
    Q_PROPERTY(QString selectedText READ selectedText NOTIFY selectedCountChanged)
    //! The drop-target card to light ("tray" or "airDrop"): the notch's chosen target while a
    //! file drag is placed or shared, empty otherwise.
    Q_PROPERTY(QString highlightedDropTarget READ highlightedDropTarget NOTIFY highlightedDropTargetChanged)
    //! Whether files can be sent to nearby devices here (never on this desktop, for now).
    Q_PROPERTY(bool nearbySharingAvailable READ isNearbySharingAvailable NOTIFY servicesChanged)
    //! A short message under the header (nearby sharing is unavailable, a path copied, a file
    //! nothing showed), for 4 s; empty when none.
    Q_PROPERTY(QString notice READ notice NOTIFY noticeChanged)

public:
    enum Role {
        IdRole = Qt::UserRole + 1,
        KindRole,
        TitleRole,
        ValueRole,
        UrlRole,
        ThumbnailSourceRole,
        PinnedRole,
        SelectedRole,
    };

    static constexpr std::chrono::seconds noticeLifetime{4};
    static inline const QString nearbyUnavailableNotice = QStringLiteral("Nearby sharing is not available on this desktop.");
    //! After Copy Path: the path is on the clipboard, or another application kept it.
    static inline const QString copiedNotice = QStringLiteral("Copied");
    static inline const QString notCopiedNotice = QStringLiteral("The path could not be copied.");
    //! After Reveal, when neither a file manager nor anything that opens folders showed the file.
    static inline const QString revealFailedNotice = QStringLiteral("No file manager could show the file.");

    explicit TrayPageModel(QObject *parent = nullptr);

    [[nodiscard]] TrayPageServices *services() const { return m_services; }
    void setServices(TrayPageServices *services);
    [[nodiscard]] QStringList selection() const { return m_selection; }
    void setSelection(const QStringList &selection);

    [[nodiscard]] bool isEmpty() const { return m_rows.empty(); }
    [[nodiscard]] int count() const { return int(m_rows.size()); }
    [[nodiscard]] QString countText() const { return QString::number(count()); }
    [[nodiscard]] QString countAccessibilityLabel() const { return QStringLiteral("%1 files").arg(count()); }
    [[nodiscard]] int selectedCount() const;
    [[nodiscard]] bool isSelecting() const { return selectedCount() > 0; }
    [[nodiscard]] QString selectedText() const { return QStringLiteral("%1 selected").arg(selectedCount()); }
    [[nodiscard]] QString highlightedDropTarget() const;
    [[nodiscard]] QString notice() const { return m_notice; }
    [[nodiscard]] bool isNearbySharingAvailable() const { return m_shelf && m_shelf->isNearbySharingAvailable(); }

    [[nodiscard]] int rowCount(const QModelIndex &parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex &index, int role) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;

    /*!
     * \brief The tile's third line: the upper-case extension of \a url's file, else "Folder" for
     * a \a kind "folder" and "File" for any other; then " · " and \a sizeText when there is one.
     */
    [[nodiscard]] Q_INVOKABLE static QString detailText(const QUrl &url, const QString &kind, const QString &sizeText = {});
    /*!
     * \brief The size of the regular file at \a url in decimal units ("12 kB"); empty for no URL,
     * a folder, or a file that cannot be read.
     */
    [[nodiscard]] Q_INVOKABLE static QString fileSizeText(const QUrl &url);

    //! Picks the item \a id, or drops it from the pick.
    Q_INVOKABLE void toggleSelection(const QString &id);
    //! "Clear": every unpinned item shown now leaves the shelf; files stay on disk.
    Q_INVOKABLE void clear();
    //! Header "Nearby Sharing": the picked items' files, in shelf order, in one send.
    Q_INVOKABLE void sendSelectionNearby();
    //! Header "Remove": the picked items leave the shelf; the pick follows the shelf.
    Q_INVOKABLE void removeSelection();
    //! "Done": nothing is picked.
    Q_INVOKABLE void endSelection();

    Q_INVOKABLE void remove(const QString &id);
    Q_INVOKABLE void togglePin(const QString &id);
    Q_INVOKABLE void reveal(const QString &id);
    Q_INVOKABLE void copyPath(const QString &id);
    /*!
     * \brief Offers the item's file to other applications in a menu below \a anchor; the notch
     * rarely holds the keyboard, so the page passes itself rather than the key window's content.
     */
    Q_INVOKABLE void share(const QString &id, QQuickItem *anchor = nullptr);
    //! The item's file, found again now, sent to a nearby device.
    Q_INVOKABLE void sendNearby(const QString &id);
    /*!
     * \brief The item's menu as it is opened, as entry names in order: "pin" or "unpin"; for a file
     * or folder that resolves, "reveal", "copyPath", "share" and "nearby"; then "divider" and
     * "remove". Empty for an unknown id.
     */
    [[nodiscard]] Q_INVOKABLE QStringList menuEntries(const QString &id) const;
    /*!
     * \brief Shows the item's menu at \a position of \a anchor, as a window of its own so that
     * the small notch does not cut it; its entries are menuEntries() when it opens. With
     * \a focusFirstEntry its first entry is current, so that a screen reader announces it and
     * the arrow keys move on from there.
     */
    Q_INVOKABLE void openMenu(const QString &id, QQuickItem *anchor, QPointF position, bool focusFirstEntry = false);

    //! The object name of the menu openMenu() shows.
    static inline const QString menuName = QStringLiteral("trayTileMenu");

Q_SIGNALS:
    void servicesChanged();
    void selectionChanged();
    void countChanged();
    void selectedCountChanged();
    void highlightedDropTargetChanged();
    void noticeChanged();

private:
    struct Row {
        ShelfItem item;
        QString url;
        QString thumbnailSource;
    };

    [[nodiscard]] ShelfManaging *shelf() const;
    void update(bool firstReading);
    [[nodiscard]] Row makeRow(const ShelfItem &item) const;
    [[nodiscard]] std::optional<ShelfItem> itemWithId(const QString &id) const;
    //! The picked items, in shelf order.
    [[nodiscard]] QList<ShelfItem> selectedItems() const;
    void send(const QList<QUrl> &urls);
    void showNotice(const QString &text);
    void setSelectionNotifying(const QStringList &selection, int previousCount);

    QPointer<TrayPageServices> m_services;
    QPointer<ShelfManaging> m_shelf;
    std::vector<Row> m_rows;
    QStringList m_selection;
    QString m_notice;
    Scheduler::Handle m_noticeExpiry;
};
