// SPDX-License-Identifier: GPL-3.0-or-later
#include "ClipboardHistoryPageModel.h"

#include "AppSettings.h"
#include "AppState.h"
#include "ClipboardService.h"

namespace
{
// Keeps the clipboard page's search, list and selection in step with the store and turns the
// page's actions into service calls and banners. Store signals and query changes both lead to
// refresh(), which reads the ids from the filtered list, compares them with the last ones and runs
// the selection rule when they differ. The selection is held as an id, not a row, so it survives
// rows moving around it. Services may be null at any time, and each getter and action then falls
// back to an empty answer or does nothing.
const ModuleID shelfModule("shelf");
} // namespace

ClipboardHistoryPageModel::ClipboardHistoryPageModel(QObject *parent)
    : QObject(parent)
{
}

void ClipboardHistoryPageModel::setServices(ClipboardViewServices *services)
{
    if (m_services == services)
        return;
    // The old service's connections go first, so that it can no longer refresh a page that shows
    // another one.
    m_connections.clear();
    m_services = services;
    m_list.setItemModel(services ? services->clipboard().itemModel() : nullptr);
    if (services) {
        ClipboardService *clipboard = &services->clipboard();
        m_connections << connect(clipboard, &ClipboardService::itemsChanged, this, &ClipboardHistoryPageModel::refresh)
                      << connect(clipboard, &ClipboardService::recordsChanged, this, &ClipboardHistoryPageModel::canClearHistoryChanged)
                      << connect(clipboard, &ClipboardService::isMonitoringChanged, this, &ClipboardHistoryPageModel::isMonitoringChanged)
                      << connect(clipboard, &ClipboardService::storageErrorChanged, this, &ClipboardHistoryPageModel::storageErrorChanged)
                      << connect(clipboard, &ClipboardService::lockedRecordCountChanged, this,
                                 &ClipboardHistoryPageModel::lockedRecordCountChanged)
                      << connect(&services->settings(), &AppSettings::enabledModulesChanged, this, &ClipboardHistoryPageModel::shelfEnabledChanged);
    }
    // These properties are read straight from the services, so all of them are announced without
    // comparing old and new values.
    Q_EMIT servicesChanged();
    Q_EMIT canClearHistoryChanged();
    Q_EMIT isMonitoringChanged();
    Q_EMIT storageErrorChanged();
    Q_EMIT lockedRecordCountChanged();
    Q_EMIT shelfEnabledChanged();
    refresh();
    // Shown: the rule runs even when the listed ids are the ones of the last page.
    syncSelection();
    // Asked last, when the connections and the list are in place to follow whatever the key
    // brings. A failed pageShown attempt raises no banner from ClipboardPackage, so merely opening
    // the page does not report an error.
    if (services)
        services->clipboard().requestEncryptor(ClipboardService::KeyAttempt::pageShown);
}

void ClipboardHistoryPageModel::setQuery(const QString &query)
{
    if (m_query == query)
        return;
    m_query = query;
    Q_EMIT queryChanged();
    // The filter must change before refresh(), which reads the rows the filter leaves.
    m_list.setQuery(query);
    refresh();
}

QString ClipboardHistoryPageModel::countText(int count)
{
    return count == 1 ? QStringLiteral("1 item") : QStringLiteral("%1 items").arg(count);
}

bool ClipboardHistoryPageModel::hasContent() const
{
    return m_hasContent;
}

void ClipboardHistoryPageModel::refresh()
{
    // The list has followed the store's rows already; only the ids it now holds are read.
    const int count = m_list.rowCount();
    QList<QUuid> ids;
    ids.reserve(count);
    for (int row = 0; row < count; ++row)
        ids.append(m_list.itemAt(row).id);

    // The untrimmed query counts: two spaces filter nothing, yet this is true even with an empty
    // store.
    const bool hasContent = !m_query.isEmpty() || (m_services && !m_services->clipboard().items().isEmpty());
    if (m_hasContent != hasContent) {
        m_hasContent = hasContent;
        Q_EMIT hasContentChanged();
    }
    if (ids != m_ids) {
        // Stored before the signal and syncSelection(), since both selectedIndex() and the
        // selection rule look ids up in m_ids.
        m_ids = ids;
        Q_EMIT listChanged();
        syncSelection();
    }
    // The selected item's pin or preview may have changed with the same ids.
    Q_EMIT selectedItemChanged();
}

// With A, B and C listed and B selected, a new item D in front leaves B selected. If B is deleted
// or filtered out, the first listed item is selected, not B's neighbour.
void ClipboardHistoryPageModel::syncSelection()
{
    if (!m_selectedID.isNull() && m_ids.contains(m_selectedID))
        return;
    setSelectedID(m_ids.isEmpty() ? QUuid() : m_ids.constFirst());
}

void ClipboardHistoryPageModel::select(const QString &id)
{
    // Text that is no UUID parses to a null id, which clears the selection. A valid id that is not
    // listed is stored all the same, but hasSelection() stays false for it.
    setSelectedID(QUuid(id));
}

void ClipboardHistoryPageModel::setSelectedID(const QUuid &id)
{
    if (id == m_selectedID)
        return;
    m_selectedID = id;
    Q_EMIT selectedIDChanged();
    // selectedItem and hasSelection follow from the id but have their own notifier, so it is sent
    // too.
    Q_EMIT selectedItemChanged();
}

int ClipboardHistoryPageModel::selectedIndex() const
{
    return m_selectedID.isNull() ? -1 : int(m_ids.indexOf(m_selectedID));
}

ClipboardItemFields ClipboardHistoryPageModel::selectedItem() const
{
    // An item hidden by the query counts as not selected, even though the store could still find
    // it by id.
    if (selectedIndex() < 0)
        return {};
    // Looked up afresh, so pin and preview are current; an item the store no longer has gives
    // empty fields.
    const std::optional<ClipboardItem> item = itemWithId(m_selectedID);
    return item ? ClipboardItemFields::of(*item) : ClipboardItemFields();
}

void ClipboardHistoryPageModel::setConfirmReset(bool confirm)
{
    if (m_confirmReset == confirm)
        return;
    m_confirmReset = confirm;
    Q_EMIT confirmResetChanged();
}

bool ClipboardHistoryPageModel::canClearHistory() const
{
    return m_services && m_services->clipboard().canClearHistory();
}

bool ClipboardHistoryPageModel::isMonitoring() const
{
    return m_services && m_services->clipboard().isMonitoring();
}

QString ClipboardHistoryPageModel::storageError() const
{
    return m_services ? m_services->clipboard().storageErrorText() : QString();
}

bool ClipboardHistoryPageModel::shelfEnabled() const
{
    return m_services && m_services->settings().enabledModules().contains(shelfModule);
}

std::optional<ClipboardItem> ClipboardHistoryPageModel::itemWithId(const QUuid &id) const
{
    if (!m_services || id.isNull())
        return std::nullopt;
    return m_services->clipboard().item(id);
}

void ClipboardHistoryPageModel::showBanner(const QString &text, bool success) const
{
    if (m_services)
        m_services->state().showBanner(text, success ? AppBanner::Style::success : AppBanner::Style::error);
}

void ClipboardHistoryPageModel::copyItem(const QString &id, bool paste)
{
    if (!m_services)
        return;
    // Three outcomes: no value means nothing was copied and no success banner is due, false means
    // copied only, true means a paste was scheduled. Testing the optional alone would mix up the
    // last two.
    if (const std::optional<bool> pasting = m_services->copyBack(QUuid(id), paste))
        showBanner(*pasting ? pastingBanner : copiedBanner, true);
}

void ClipboardHistoryPageModel::activate(const QString &id)
{
    // Selected first, so the selection moves even when the copy fails.
    select(id);
    copyItem(id, false);
}

void ClipboardHistoryPageModel::addToShelf(const QString &id)
{
    // Offered only while the shelf module is enabled; a call from a stale entry says nothing.
    const std::optional<ClipboardItem> item = shelfEnabled() ? itemWithId(QUuid(id)) : std::nullopt;
    if (!item)
        return;
    // m_services needs no test here: an item was found, and itemWithId() finds none without
    // services.
    if (m_services->addToShelf(*item))
        showBanner(addedToShelfBanner, true);
    else
        showBanner(shelfRefusedBanner, false);
}

void ClipboardHistoryPageModel::togglePin(const QString &id)
{
    if (m_services)
        m_services->clipboard().togglePin(QUuid(id));
}

void ClipboardHistoryPageModel::deleteItem(const QString &id)
{
    if (m_services)
        m_services->clipboard().deleteRecord(QUuid(id));
}

void ClipboardHistoryPageModel::toggleMonitoring()
{
    // The button says what capture does, so its press follows that, not the stored setting: a
    // capture stopped for want of the key reads "Paused" with the setting still on.
    if (m_services)
        m_services->setMonitoring(!m_services->clipboard().isMonitoring());
}

void ClipboardHistoryPageModel::tryAgain()
{
    // Uses requested rather than pageShown because the user is waiting for an answer:
    // ClipboardPackage reports a failure of this kind of attempt.
    if (m_services)
        m_services->clipboard().requestEncryptor(ClipboardService::KeyAttempt::requested);
}

int ClipboardHistoryPageModel::lockedRecordCount() const
{
    return m_services ? m_services->clipboard().lockedRecordCount() : 0;
}

// Zero takes the plural, as in countText(): "0 saved items wait".
QString ClipboardHistoryPageModel::lockedText(int count)
{
    if (count == 1)
        return QStringLiteral("1 saved item waits for the keyring to be unlocked.");
    return QStringLiteral("%1 saved items wait for the keyring to be unlocked.").arg(count);
}

void ClipboardHistoryPageModel::clearHistory()
{
    // The confirmation closes whether or not the clear succeeds, so a failed one has to be
    // confirmed again.
    setConfirmReset(false);
    // A refused clear is rolled back: the history, and so the selection, stays as it was.
    if (m_services && m_services->clearHistory())
        setSelectedID({});
}

#include "moc_ClipboardHistoryPageModel.cpp"
