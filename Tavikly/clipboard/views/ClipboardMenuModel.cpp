// SPDX-License-Identifier: GPL-3.0-or-later
#include "ClipboardMenuModel.h"

#include "AppSettings.h"
#include "ClipboardMenuPanels.h"
#include "ClipboardService.h"
#include "text/Uuid.h"

// Mirrors the clipboard service for the small menu views. Setting the services, limit or item key,
// or a change signal from the service, runs one full rebuild, which recomputes rows, monitoring
// state, summary and panel item and signals only what differs. The button methods never touch this
// mirrored state: they call the services, and the result comes back through the same signals.
ClipboardMenuModel::ClipboardMenuModel(QObject *parent)
    : QObject(parent)
    , m_summary(ClipboardMenuPanels::summary(0))
{
}

void ClipboardMenuModel::setServices(ClipboardViewServices *services)
{
    if (m_services == services)
        return;
    // Must come before the new connections, or the list would mix the old service's with them.
    m_connections.clear();
    m_services = services;
    if (m_services) {
        ClipboardService &clipboard = m_services->clipboard();
        m_connections << connect(&clipboard, &ClipboardService::itemsChanged, this, &ClipboardMenuModel::rebuild);
        m_connections << connect(&clipboard, &ClipboardService::isMonitoringChanged, this, &ClipboardMenuModel::rebuild);
    }
    Q_EMIT servicesChanged();
    rebuild();
}

void ClipboardMenuModel::setLimit(int limit)
{
    if (m_limit == limit)
        return;
    m_limit = limit;
    Q_EMIT limitChanged();
    rebuild();
}

void ClipboardMenuModel::setItemKey(const QString &key)
{
    if (m_itemKey == key)
        return;
    m_itemKey = key;
    // A key that names no entry leaves the id empty, so the rebuild finds no item.
    m_itemID = ClipboardMenuPanels::itemPanelID(key);
    Q_EMIT itemKeyChanged();
    rebuild();
}

void ClipboardMenuModel::rebuild()
{
    // The locals start at the state for no services, so losing the services clears the views
    // through the same comparisons below.
    QList<ClipboardMenuRowModel::Row> rows;
    bool monitoring = false;
    qsizetype count = 0;
    std::optional<Item> found;
    if (m_services) {
        const ClipboardService &clipboard = m_services->clipboard();
        const QList<ClipboardItem> &items = clipboard.items();
        monitoring = clipboard.isMonitoring();
        count = items.size();
        for (const ClipboardItem &item : items) {
            // A limit of 0 gives no rows. The count was taken from the whole list: with 12 items
            // and a limit of 5 there are five rows, but the summary says "12 saved items".
            if (m_limit >= 0 && rows.size() >= m_limit)
                break;
            rows.append({uuidText(item.id), clipboardItemLabel(item.preview, item.kind), clipboardKindSystemImage(item.kind),
                         item.isPinned});
        }
        if (m_itemID) {
            // Looked up in the service rather than in the rows, so the panel's entry may lie
            // beyond the limit.
            if (const std::optional<ClipboardItem> match = clipboard.item(*m_itemID))
                found = Item{clipboardItemLabel(match->preview, match->kind), clipboardKindSystemImage(match->kind), match->isPinned};
        }
    }
    m_rows.setRows(rows);
    // Each member is stored before its signal, so a handler that reads the property sees the new
    // value.
    if (monitoring != m_isMonitoring) {
        m_isMonitoring = monitoring;
        Q_EMIT isMonitoringChanged();
    }
    const QString summary = ClipboardMenuPanels::summary(count);
    if (summary != m_summary) {
        m_summary = summary;
        Q_EMIT summaryChanged();
    }
    if (found != m_item) {
        m_item = found;
        Q_EMIT itemChanged();
    }
}

void ClipboardMenuModel::copy(const QString &id, bool paste)
{
    const std::optional<QUuid> uuid = parseUuid(id);
    // No success banner here: the menu closes on the copy.
    if (m_services && uuid)
        m_services->copyBack(*uuid, paste);
}

void ClipboardMenuModel::copyItem(bool paste)
{
    if (m_item && m_itemID)
        copy(uuidText(*m_itemID), paste);
}

void ClipboardMenuModel::togglePinItem()
{
    if (m_services && m_item && m_itemID)
        m_services->clipboard().togglePin(*m_itemID);
}

void ClipboardMenuModel::deleteItem()
{
    if (m_services && m_itemID)
        m_services->clipboard().deleteRecord(*m_itemID);
}

void ClipboardMenuModel::toggleMonitoring()
{
    // Inverts the stored setting, not the mirrored monitoring state, which reports what the
    // service is doing.
    if (m_services)
        m_services->setMonitoring(!m_services->settings().clipboardMonitoringEnabled());
}

QString ClipboardMenuModel::itemPanelKey(const QString &id) const
{
    const std::optional<QUuid> uuid = parseUuid(id);
    return uuid ? ClipboardMenuPanels::itemPanelKey(*uuid) : QString();
}

#include "moc_ClipboardMenuModel.cpp"
