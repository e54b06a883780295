// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ClipboardActions.h"
#include "ClipboardHistoryFilterModel.h"
#include "ClipboardItem.h"
#include "ClipboardItemFields.h"
#include "ClipboardViewServices.h"
#include "ConnectionList.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUuid>
#include <QtQml/qqmlregistration.h>

#include <optional>

/*!
 * \brief The clipboard page's state: the search text, the selection and the clear confirmation,
 * over the store's items; and the page's actions with their banners.
 *
 * The list is the store's own item model seen through the query (ClipboardHistoryFilterModel),
 * so it follows the store's rows as they come and go. Whenever the sequence of listed ids changes
 * (and when the page is shown), the selection is kept when it is still listed, else it becomes
 * the newest listed item, or none when nothing is listed: a new capture never takes the
 * selection from a listed item. Nothing is persisted; a page made afresh starts with an empty
 * search, no selection and no confirmation.
 */
class ClipboardHistoryPageModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(ClipboardViewServices *services READ services WRITE setServices NOTIFY servicesChanged)
    Q_PROPERTY(ClipboardHistoryFilterModel *items READ items CONSTANT)
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY queryChanged)
    Q_PROPERTY(int filteredCount READ filteredCount NOTIFY listChanged)
    Q_PROPERTY(QString countText READ countText NOTIFY listChanged)
    Q_PROPERTY(bool hasContent READ hasContent NOTIFY hasContentChanged)
    Q_PROPERTY(QString selectedID READ selectedID WRITE select NOTIFY selectedIDChanged)
    Q_PROPERTY(int selectedIndex READ selectedIndex NOTIFY selectedIDChanged)
    //! The selected item's fields, with an empty id when nothing is selected.
    Q_PROPERTY(ClipboardItemFields selectedItem READ selectedItem NOTIFY selectedItemChanged)
    Q_PROPERTY(bool hasSelection READ hasSelection NOTIFY selectedItemChanged)
    Q_PROPERTY(bool confirmReset READ confirmReset WRITE setConfirmReset NOTIFY confirmResetChanged)
    Q_PROPERTY(bool canClearHistory READ canClearHistory NOTIFY canClearHistoryChanged)
    Q_PROPERTY(bool isMonitoring READ isMonitoring NOTIFY isMonitoringChanged)
    Q_PROPERTY(QString storageError READ storageError NOTIFY storageErrorChanged)
    //! Stored records that wait for the keyring to be unlocked, and what the page says of them.
    Q_PROPERTY(int lockedRecordCount READ lockedRecordCount NOTIFY lockedRecordCountChanged)
    Q_PROPERTY(QString lockedText READ lockedText NOTIFY lockedRecordCountChanged)
    Q_PROPERTY(bool shelfEnabled READ shelfEnabled NOTIFY shelfEnabledChanged)

public:
    static inline const QString copiedBanner = ClipboardActions::copiedBanner;
    static inline const QString pastingBanner = ClipboardActions::pastingBanner;
    static inline const QString addedToShelfBanner = QStringLiteral("Added to Shelf");
    //! Shown when no shelf took the entry (the shelf keeps every entry it is given).
    static inline const QString shelfRefusedBanner = QStringLiteral("The shelf is not available.");

    explicit ClipboardHistoryPageModel(QObject *parent = nullptr);

    [[nodiscard]] ClipboardViewServices *services() const { return m_services; }
    //! Taking services is showing the page: the list is computed, the selection synced, and the
    //! key asked for again while records wait for it.
    void setServices(ClipboardViewServices *services);
    [[nodiscard]] ClipboardHistoryFilterModel *items() { return &m_list; }

    [[nodiscard]] QString query() const { return m_query; }
    void setQuery(const QString &query);
    [[nodiscard]] int filteredCount() const { return m_list.rowCount(); }
    //! "1 item" for one, "<n> items" for any other count.
    [[nodiscard]] static QString countText(int count);
    [[nodiscard]] QString countText() const { return countText(filteredCount()); }
    //! The store holds items, or a query is typed (as typed: spaces count).
    [[nodiscard]] bool hasContent() const;

    [[nodiscard]] QString selectedID() const { return m_selectedID.isNull() ? QString() : m_selectedID.toString(QUuid::WithoutBraces); }
    //! Selects the item with id text \a id; an empty or unreadable text clears the selection.
    void select(const QString &id);
    [[nodiscard]] int selectedIndex() const;
    [[nodiscard]] ClipboardItemFields selectedItem() const;
    [[nodiscard]] bool hasSelection() const { return selectedIndex() >= 0; }

    [[nodiscard]] bool confirmReset() const { return m_confirmReset; }
    void setConfirmReset(bool confirm);
    [[nodiscard]] bool canClearHistory() const;
    [[nodiscard]] bool isMonitoring() const;
    [[nodiscard]] QString storageError() const;
    [[nodiscard]] int lockedRecordCount() const;
    //! "1 saved item waits …" for one, "<n> saved items wait …" for any other count.
    [[nodiscard]] static QString lockedText(int count);
    [[nodiscard]] QString lockedText() const { return lockedText(lockedRecordCount()); }
    //! Whether the shelf module is among the enabled modules.
    [[nodiscard]] bool shelfEnabled() const;

    /*!
     * \brief Puts the item \a id on the clipboard and, with \a paste, into the last application.
     * A success banner says what happened: pasting only when a paste was scheduled. An error is
     * an error banner with its message.
     */
    Q_INVOKABLE void copyItem(const QString &id, bool paste);
    //! A double click on a row: selects it and copies it.
    Q_INVOKABLE void activate(const QString &id);
    //! Puts the item \a id on the shelf: "Added to Shelf", or an error banner when it was not added;
    //! nothing at all while the shelf module is not enabled.
    Q_INVOKABLE void addToShelf(const QString &id);
    Q_INVOKABLE void togglePin(const QString &id);
    //! Deletes at once, without a confirmation; the selection rule picks what follows.
    Q_INVOKABLE void deleteItem(const QString &id);
    /*!
     * \brief Pauses capture while it runs (the setting goes off), else resumes it: the setting
     * goes on and the running modules start again, which asks for the key and starts capture.
     */
    Q_INVOKABLE void toggleMonitoring();
    //! "Try Again" of the locked page: asks for the key again, which may prompt for the keyring.
    Q_INVOKABLE void tryAgain();
    //! The confirmation's "Clear History": clears every record and the selection; a failure is an error banner.
    Q_INVOKABLE void clearHistory();

Q_SIGNALS:
    void servicesChanged();
    void queryChanged();
    void listChanged();
    void hasContentChanged();
    void selectedIDChanged();
    void selectedItemChanged();
    void confirmResetChanged();
    void canClearHistoryChanged();
    void isMonitoringChanged();
    void storageErrorChanged();
    void lockedRecordCountChanged();
    void shelfEnabledChanged();

private:
    //! Reads the listed ids again; a change of them runs the selection rule.
    void refresh();
    void syncSelection();
    void setSelectedID(const QUuid &id);
    [[nodiscard]] std::optional<ClipboardItem> itemWithId(const QUuid &id) const;
    void showBanner(const QString &text, bool success) const;

    QPointer<ClipboardViewServices> m_services;
    ClipboardHistoryFilterModel m_list;
    QList<QUuid> m_ids;
    QString m_query;
    QUuid m_selectedID;
    bool m_confirmReset = false;
    bool m_hasContent = false;
    // Last, so it disconnects first.
    ConnectionList m_connections;
};
