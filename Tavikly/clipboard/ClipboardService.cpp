// SPDX-License-Identifier: GPL-3.0-or-later
#include "ClipboardService.h"

#include "ClipboardItemListModel.h"
#include "PayloadEncrypting.h"
#include "TavikError.h"

#include "objectstore/ModelContext.h"
#include "objectstore/StoreError.h"
#include "objectstore/StoreWriter.h"

#include <QLoggingCategory>
#include <QThreadPool>

#include <algorithm>

namespace
{
Q_LOGGING_CATEGORY(lcClipboard, "tavikly.clipboard")

//! The item of \a record with what its box holds still to be shown.
ClipboardItem itemOf(const ClipboardRecord &record)
{
    return {record.id(), record.createdAt(), record.kind(), record.sourceBundleIdentifier(), record.isPinned(), {}, {}};
}

//! Shows \a payload, the content of the item's box, in \a item, with its \a preview made already.
void showPayload(ClipboardItem &item, const ClipboardPayload &payload, const QString &preview)
{
    item.preview = preview;
    if (payload.kind == ClipboardKind::image)
        item.imageData = payload.data;
}

void showPayload(ClipboardItem &item, const ClipboardPayload &payload)
{
    showPayload(item, payload, payload.preview());
}
} // namespace

ClipboardService::ClipboardService(std::unique_ptr<ModelContext> context, std::shared_ptr<PayloadEncrypting> encryptor,
                                   const ClipboardRetentionPolicy &policy, WallClock wallClock, QObject *parent)
    : QObject(parent)
    , m_context(std::move(context))
    , m_encryptor(std::move(encryptor))
    , m_policy(policy)
    , m_wallClock(wallClock ? std::move(wallClock) : WallClock([] { return QDateTime::currentDateTimeUtc(); }))
    , m_itemModel(new ClipboardItemListModel(this))
    , m_sealing(std::make_unique<QThreadPool>())
{
    m_sealing->setMaxThreadCount(1);
    if (m_context)
        m_writer = StoreWriter::forContainer(*m_context->container());
    if (!m_encryptor)
        m_storageError = noEncryptorStorageError;
}

ClipboardService::~ClipboardService()
{
    // A seal under way posts its result to this object: it ends while the object is whole.
    m_sealing->clear();
    m_sealing->waitForDone();
}

const QList<ClipboardItem> &ClipboardService::items() const
{
    return m_itemModel->items();
}

std::optional<ClipboardItem> ClipboardService::item(const QUuid &id) const
{
    for (const ClipboardItem &each : items()) {
        if (each.id == id)
            return each;
    }
    return std::nullopt;
}

QDateTime ClipboardService::now() const
{
    return m_wallClock();
}


void ClipboardService::reload()
{
    std::vector<std::shared_ptr<ClipboardRecord>> fetched;
    try {
        fetched = m_context->fetch<ClipboardRecord>(ClipboardRecord::newestFirst());
    } catch (const StoreError &error) {
        // The history then reads as empty; the store itself is left as it is.
        qCWarning(lcClipboard) << "Clipboard records could not be read:" << error.description();
    }
    setRecords(QList<std::shared_ptr<ClipboardRecord>>(fetched.begin(), fetched.end()));
    relist();
}

void ClipboardService::relist()
{
    if (!m_encryptor) {
        setItems({});
        return;
    }
    bool allReadable = true;
    QList<ClipboardItem> items;
    items.reserve(m_records.size());
    QHash<QUuid, Opened> opened;
    opened.reserve(m_records.size());
    for (const auto &record : std::as_const(m_records)) {
        const QByteArray box = record->encryptedPayload();
        auto known = m_opened.constFind(record->id());
        Opened entry;
        if (known != m_opened.cend() && known->box == box) {
            entry = *known;
            // Only dates and the pin change on a stored record; take them afresh.
            entry.item.createdAt = record->createdAt();
            entry.item.isPinned = record->isPinned();
        } else {
            entry.box = box;
            entry.item = makeItem(*record, *m_encryptor, &entry.readable);
        }
        items.append(entry.item);
        allReadable = allReadable && entry.readable;
        opened.insert(record->id(), std::move(entry));
    }
    m_opened = std::move(opened);
    setHasUnreadableRecords(!allReadable);
    setItems(items);
}

ClipboardItem ClipboardService::makeItem(const ClipboardRecord &record, const PayloadEncrypting &encryptor, bool *readable)
{
    ClipboardItem item = itemOf(record);
    try {
        showPayload(item, encryptor.open(record.encryptedPayload()));
        if (readable)
            *readable = true;
    } catch (const std::exception &) {
        item.preview = unreadablePreview;
        if (readable)
            *readable = false;
    }
    return item;
}

void ClipboardService::insert(const ClipboardPayload &payload, const std::optional<QString> &sourceBundleIdentifier)
{
    if (!m_encryptor)
        throw TavikError::encryptionUnavailable(QStringLiteral("The device key is unavailable."));
    const QString fingerprint = m_encryptor->fingerprint(payload);
    store(payload, sourceBundleIdentifier, fingerprint, [this, &payload] { return std::pair(m_encryptor->seal(payload), payload.preview()); });
}

void ClipboardService::store(const ClipboardPayload &payload, const std::optional<QString> &sourceBundleIdentifier, const QString &fingerprint,
                             const Seal &seal)
{
    // A repeated copy refreshes the newest record: it keeps its id, source, pin and box.
    if (!m_records.isEmpty() && m_records.constFirst()->fingerprint() == fingerprint) {
        const auto &newest = m_records.constFirst();
        const QDateTime createdAt = newest->createdAt();
        const QDateTime lastUsedAt = newest->lastUsedAt();
        const QDateTime time = now();
        newest->setCreatedAt(time);
        newest->setLastUsedAt(time);
        try {
            m_context->save();
        } catch (const StoreError &) {
            // Shown as stored, so the record goes on saying what the store holds.
            newest->setCreatedAt(createdAt);
            newest->setLastUsedAt(lastUsedAt);
            throw;
        }
        reload();
        return;
    }

    const auto [box, preview] = seal();
    qint64 total = box.size();
    for (const auto &record : std::as_const(m_records))
        total += record->byteCount();
    if (total > m_policy.hardMaximumBytes)
        throw TavikError::clipboardLimitReached();

    const QDateTime time = now();
    auto record = std::make_shared<ClipboardRecord>(QUuid::createUuid(), time, time, rawValue(payload.kind), sourceBundleIdentifier, false,
                                                    box, fingerprint, box.size());
    m_context->insert(record);
    try {
        m_context->save();
    } catch (const StoreError &) {
        // Reported as not stored, so a later save must not store it after all.
        m_context->remove(record);
        throw;
    }
    listInserted(record, payload, preview);
    applyRetention(now());
}

void ClipboardService::listInserted(const std::shared_ptr<ClipboardRecord> &record, const ClipboardPayload &payload, const QString &preview)
{
    // The list as a reload would fetch it: this context holds every record, and a new one sorts
    // before those of its time or older (ties go newest-stored first). Refetching every row on
    // every copy would cost more than the durable commit itself.
    const QDateTime time = record->createdAt();
    const qsizetype row = std::find_if(m_records.cbegin(), m_records.cend(), [&](const auto &r) { return r->createdAt() <= time; })
        - m_records.cbegin();
    m_records.insert(row, record);
    Q_EMIT recordsChanged();
    setStorageError(std::nullopt);
    // Listed from the payload in hand, which is what opening the box just sealed would give back:
    // a copy costs one seal and no open. Kept with its box, so no reload opens it either.
    ClipboardItem item = itemOf(*record);
    showPayload(item, payload, preview);
    m_opened.insert(record->id(), {record->encryptedPayload(), item, true});
    Q_ASSERT(m_itemModel->rowCount() == m_records.size() - 1);
    m_itemModel->insertItem(row, item);
    Q_EMIT itemsChanged();
}

std::optional<ClipboardService::Written> ClipboardService::writeRecord(quint64 generation, const StorePlan &plan, ClipboardKind kind,
                                                                        const std::optional<QString> &sourceBundleIdentifier,
                                                                        const Sealed &sealed)
{
    // As store() and applyRetention() do on the main thread.
    qint64 total = sealed.box.size();
    for (const ClipboardRetentionCandidate &candidate : plan.candidates)
        total += candidate.byteCount;
    if (total > plan.policy.hardMaximumBytes)
        throw TavikError::clipboardLimitReached();
    const ClipboardRecord record(QUuid::createUuid(), plan.time, plan.time, rawValue(kind), sourceBundleIdentifier, false, sealed.box,
                                 sealed.fingerprint, sealed.box.size());
    QList<ClipboardRetentionCandidate> candidates = plan.candidates;
    const auto row = std::find_if(candidates.cbegin(), candidates.cend(), [&](const auto &c) { return c.createdAt <= plan.time; });
    candidates.insert(row, {record.id(), plan.time, false, record.byteCount()});
    Written written;
    written.expired = plan.policy.expiredIdentifiers(candidates, plan.time);
    QVariantList deletions;
    for (const QUuid &id : std::as_const(written.expired)) {
        if (id != record.id())
            deletions.append(QVariant::fromValue(id));
    }
    // A copy over the limits on its own would be dropped as soon as listed: it is not stored at all.
    std::vector<QVariantList> insertions;
    if (!written.expired.remove(record.id()))
        insertions.push_back(record.attributeValues());
    // Held until the commit is through, so a pause or a clear meanwhile waits for it.
    std::unique_lock hold(m_dropLock, std::defer_lock);
    const auto rowids = m_writer->write(ClipboardRecord::entity(), insertions, deletions, [&] {
        hold.lock();
        return generation == m_captureGeneration;
    });
    if (!rowids)
        return std::nullopt;
    if (!insertions.empty()) {
        written.values = insertions.front();
        written.rowid = rowids->front();
    }
    return written;
}

void ClipboardService::takeWritten(const ClipboardPayload &payload, const Sealed &sealed, bool keep)
{
    const Written &written = *sealed.written;
    // Retention deleted these with the insert. One the user pinned meanwhile would not have
    // expired: it is written back.
    QSet<QUuid> gone;
    bool writeBack = false;
    for (const QUuid &id : written.expired) {
        const auto record = recordWithId(id);
        if (!record)
            continue;
        m_context->forgetStored(record);
        if (record->isPinned()) {
            m_context->insert(record);
            writeBack = true;
        } else {
            gone.insert(id);
        }
    }
    if (writeBack)
        saveIgnoringFailure("a record pinned while a copy was stored");
    if (!gone.isEmpty())
        dropListed(gone);
    if (written.values.isEmpty())
        return;
    const auto record = ClipboardRecord::fromAttributeValues(written.values);
    if (!keep) {
        if (record && m_context->takeStored(record, written.rowid)) {
            m_context->remove(record);
            saveIgnoringFailure("a copy dropped while it was stored");
        }
        return;
    }
    if (!record || !m_context->takeStored(record, written.rowid)) {
        // A fetch met the row first: the list takes it from the store.
        reload();
        return;
    }
    listInserted(record, payload, sealed.preview);
    applyRetention(now());
}

QList<ClipboardRetentionCandidate> ClipboardService::retentionCandidates() const
{
    QList<ClipboardRetentionCandidate> candidates;
    candidates.reserve(m_records.size());
    for (const auto &record : std::as_const(m_records))
        candidates.append({record->id(), record->createdAt(), record->isPinned(), record->byteCount()});
    return candidates;
}

void ClipboardService::dropListed(const QSet<QUuid> &ids)
{
    // Freeing a 100 MB box holds the main loop for tens of milliseconds: the large ones are let
    // go of on the sealing thread, whose copies are the last once the records and items are gone.
    QList<QByteArray> boxes;
    for (const auto &record : std::as_const(m_records)) {
        if (record->byteCount() > sealInPlaceBytes && ids.contains(record->id()))
            boxes.append(record->encryptedPayload());
    }
    m_records.removeIf([&](const auto &record) { return ids.contains(record->id()); });
    Q_EMIT recordsChanged();
    for (const QUuid &id : ids)
        m_opened.remove(id);
    if (!boxes.isEmpty())
        m_sealing->start([boxes = std::move(boxes)] {});
    m_itemModel->removeItems(ids);
    Q_EMIT itemsChanged();
    setHasUnreadableRecords(std::any_of(m_opened.cbegin(), m_opened.cend(), [](const Opened &entry) { return !entry.readable; }));
}

void ClipboardService::applyRetention(const QDateTime &now)
{
    const QSet<QUuid> expired = m_policy.expiredIdentifiers(retentionCandidates(), now);
    if (expired.isEmpty())
        return;
    for (const auto &record : std::as_const(m_records)) {
        if (expired.contains(record->id()))
            m_context->remove(record);
    }
    saveIgnoringFailure("retention");
    // Deleted records leave fetches at once, saved or not: drop them here instead of refetching,
    // and their items with them; the items that stay are as they were listed.
    dropListed(expired);
}

void ClipboardService::togglePin(const QUuid &id)
{
    const auto record = recordWithId(id);
    if (!record)
        return;
    record->setIsPinned(!record->isPinned());
    saveIgnoringFailure("a pin");
    reload();
}

void ClipboardService::deleteRecord(const QUuid &id)
{
    const auto record = recordWithId(id);
    if (!record)
        return;
    m_context->remove(record);
    saveIgnoringFailure("a deletion");
    reload();
}

void ClipboardService::clearHistory()
{
    for (const auto &record : std::as_const(m_records))
        m_context->remove(record);
    try {
        m_context->save();
    } catch (const StoreError &error) {
        // The records are still stored and would return at the next start: say so, show them.
        qCWarning(lcClipboard) << "Clearing the clipboard history could not be saved:" << error.description();
        m_context->rollback();
        reload();
        throw;
    }
    // A copy still being captured was made before the clear: it goes with the rest.
    dropCapture();
    const int locked = lockedRecordCount();
    m_records.clear();
    m_opened.clear();
    Q_EMIT recordsChanged();
    if (locked != 0)
        Q_EMIT lockedRecordCountChanged();
    m_itemModel->setItems({});
    Q_EMIT itemsChanged();
    setHasUnreadableRecords(false);
    requestEncryptor(KeyAttempt::requested);
}

void ClipboardService::requestEncryptor(KeyAttempt attempt)
{
    if (m_encryptor || !m_encryptorFactory)
        return;
    std::shared_ptr<PayloadEncrypting> encryptor;
    try {
        encryptor = m_encryptorFactory(attempt);
    } catch (const std::exception &) {
        // The factory reports its own failure; the history stays without an encryptor.
    }
    if (!encryptor)
        return;
    m_encryptor = std::move(encryptor);
    m_opened.clear();
    setStorageError(std::nullopt);
    relist();
    Q_EMIT lockedRecordCountChanged();
    if (m_monitoringWanted)
        startMonitoring();
}

QList<ClipboardItem> ClipboardService::filteredItems(const QString &query) const
{
    const QString needle = query.trimmed();
    if (needle.isEmpty())
        return items();
    QList<ClipboardItem> found;
    for (const ClipboardItem &item : items()) {
        if (matches(item, needle))
            found.append(item);
    }
    return found;
}

bool ClipboardService::matches(const ClipboardItem &item, const QString &needle)
{
    return item.preview.contains(needle, Qt::CaseInsensitive) || clipboardKindTitle(item.kind).contains(needle, Qt::CaseInsensitive)
        || (item.sourceBundleIdentifier && item.sourceBundleIdentifier->contains(needle, Qt::CaseInsensitive));
}

std::shared_ptr<ClipboardRecord> ClipboardService::recordWithId(const QUuid &id) const
{
    for (const auto &record : m_records) {
        if (record->id() == id)
            return record;
    }
    return nullptr;
}

void ClipboardService::saveIgnoringFailure(const char *what)
{
    try {
        m_context->save();
    } catch (const StoreError &error) {
        qCWarning(lcClipboard) << "Saving" << what << "in the clipboard history failed:" << error.description();
    }
}

void ClipboardService::setRecords(const QList<std::shared_ptr<ClipboardRecord>> &records)
{
    if (records == m_records)
        return;
    const int locked = lockedRecordCount();
    m_records = records;
    Q_EMIT recordsChanged();
    if (locked != lockedRecordCount())
        Q_EMIT lockedRecordCountChanged();
}

void ClipboardService::setItems(const QList<ClipboardItem> &items)
{
    // Every reload notifies, whether or not the items differ.
    m_itemModel->setItems(items);
    Q_EMIT itemsChanged();
}

void ClipboardService::setStorageError(const std::optional<QString> &error)
{
    if (error == m_storageError)
        return;
    m_storageError = error;
    Q_EMIT storageErrorChanged();
}

void ClipboardService::setHasUnreadableRecords(bool value)
{
    if (value == m_hasUnreadableRecords)
        return;
    m_hasUnreadableRecords = value;
    Q_EMIT hasUnreadableRecordsChanged();
}

#include "moc_ClipboardService.cpp"
