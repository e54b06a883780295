// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ClipboardMenuRowModel.h"
#include "ClipboardViewServices.h"
#include "ConnectionList.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUuid>
#include <QtQml/qqmlregistration.h>

#include <optional>

/*!
 * \brief The clipboard's small views (the menu-bar block, the list and item panels, the
 * dashboard line): the newest entries and what their buttons do.
 *
 * `rows` are the first `limit` entries (all when negative) in the store's order, no search
 * applied, as a ClipboardMenuRowModel (its roles `id`, `label`, `systemImage`, `isPinned`). The
 * item panel names its entry by `itemKey` ("item:" and UUID text); `itemFound` and the item
 * fields follow the store, so an entry deleted, pruned or cleared meanwhile turns the panel into
 * its missing form. Copy and paste errors become error banners; success shows none. Everything
 * follows the store and the monitoring setting. Main thread only.
 */
class ClipboardMenuModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(ClipboardViewServices *services READ services WRITE setServices NOTIFY servicesChanged)
    Q_PROPERTY(int limit READ limit WRITE setLimit NOTIFY limitChanged)
    Q_PROPERTY(QString itemKey READ itemKey WRITE setItemKey NOTIFY itemKeyChanged)
    Q_PROPERTY(ClipboardMenuRowModel *rows READ rows CONSTANT)
    Q_PROPERTY(bool isMonitoring READ isMonitoring NOTIFY isMonitoringChanged)
    Q_PROPERTY(QString summary READ summary NOTIFY summaryChanged)
    Q_PROPERTY(bool itemFound READ itemFound NOTIFY itemChanged)
    Q_PROPERTY(QString itemLabel READ itemLabel NOTIFY itemChanged)
    Q_PROPERTY(QString itemSystemImage READ itemSystemImage NOTIFY itemChanged)
    Q_PROPERTY(bool itemIsPinned READ itemIsPinned NOTIFY itemChanged)

public:
    explicit ClipboardMenuModel(QObject *parent = nullptr);

    [[nodiscard]] ClipboardViewServices *services() const { return m_services; }
    void setServices(ClipboardViewServices *services);
    [[nodiscard]] int limit() const { return m_limit; }
    void setLimit(int limit);
    [[nodiscard]] QString itemKey() const { return m_itemKey; }
    void setItemKey(const QString &key);

    [[nodiscard]] ClipboardMenuRowModel *rows() { return &m_rows; }
    [[nodiscard]] bool isMonitoring() const { return m_isMonitoring; }
    //! "<n> saved item(s)" over every listed entry, unreadable and pinned ones included.
    [[nodiscard]] QString summary() const { return m_summary; }
    [[nodiscard]] bool itemFound() const { return m_item.has_value(); }
    [[nodiscard]] QString itemLabel() const { return m_item ? m_item->label : QString(); }
    [[nodiscard]] QString itemSystemImage() const { return m_item ? m_item->systemImage : QString(); }
    [[nodiscard]] bool itemIsPinned() const { return m_item && m_item->isPinned; }

    //! Copies the entry \a id back, and with \a paste pastes it into the last application.
    Q_INVOKABLE void copy(const QString &id, bool paste = false);
    //! The item panel's entry: copy, paste, pin and delete it. Nothing while it is missing.
    Q_INVOKABLE void copyItem(bool paste = false);
    Q_INVOKABLE void togglePinItem();
    Q_INVOKABLE void deleteItem();
    /*!
     * \brief Inverts "clipboardMonitoring" and starts the running modules again, so capture
     * follows the new setting.
     */
    Q_INVOKABLE void toggleMonitoring();
    //! The item panel's key for the entry \a id.
    Q_INVOKABLE QString itemPanelKey(const QString &id) const;

Q_SIGNALS:
    void servicesChanged();
    void limitChanged();
    void itemKeyChanged();
    void isMonitoringChanged();
    void summaryChanged();
    void itemChanged();

private:
    struct Item {
        QString label;
        QString systemImage;
        bool isPinned = false;
        bool operator==(const Item &) const = default;
    };

    void rebuild();

    QPointer<ClipboardViewServices> m_services;
    int m_limit = -1;
    QString m_itemKey;
    std::optional<QUuid> m_itemID;
    ClipboardMenuRowModel m_rows;
    bool m_isMonitoring = false;
    QString m_summary;
    std::optional<Item> m_item;
    // Last, so it disconnects first.
    ConnectionList m_connections;
};
