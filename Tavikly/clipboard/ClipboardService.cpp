// SPDX-License-Identifier: GPL-3.0-or-later
#include "ClipboardService.h"

#include "ClipboardCapture.h"
#include "ClipboardItemListModel.h"
#include "ClipboardPasteBack.h"
#include "PayloadEncrypting.h"
#include "TavikError.h"

#include "errors/DescribedError.h"
#include "objectstore/ModelContext.h"
#include "objectstore/StoreError.h"

#include <QLoggingCategory>
#include <QPointer>

#include <algorithm>
#include <utility>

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
    , m_pasteBack(std::make_unique<ClipboardPasteBack>())
    , m_capture(std::make_unique<ClipboardCapture>(*this, *m_pasteBack, m_context.get()))
{
    if (!m_encryptor)
        m_storageError = noEncryptorStorageError;
    connect(m_capture.get(), &ClipboardCapture::isMonitoringChanged, this, &ClipboardService::isMonitoringChanged);
    connect(m_capture.get(), &ClipboardCapture::captureFinished, this, &ClipboardService::captureFinished);
}

ClipboardService::~ClipboardService() = default;

QList<std::shared_ptr<ClipboardRecord>> ClipboardService::records() const
{
    QList<std::shared_ptr<ClipboardRecord>> records;
    records.reserve(m_entries.size());
    for (const Entry &entry : m_entries)
        records.append(entry.record);
    return records;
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
    // The items listed now, by id: one whose record keeps the box it was opened from is taken
    // as it is, without opening the box again.
    const QList<ClipboardItem> &listed = m_itemModel->items();
    QHash<QUuid, qsizetype> listedRows;
    listedRows.reserve(listed.size());
    for (qsizetype row = 0; row < listed.size(); ++row)
        listedRows.insert(listed.at(row).id, row);
    bool allReadable = true;
    QList<ClipboardItem> items;
    items.reserve(m_entries.size());
    for (Entry &entry : m_entries) {
        const ClipboardRecord &record = *entry.record;
        const QByteArray box = record.encryptedPayload();
        const auto known = listedRows.constFind(record.id());
        if (entry.isListed && known != listedRows.cend() && entry.openedBox == box) {
            ClipboardItem item = listed.at(*known);
            // Only dates and the pin change on a stored record; take them afresh.
            item.createdAt = record.createdAt();
            item.isPinned = record.isPinned();
            items.append(item);
        } else {
            entry.openedBox = box;
            entry.isListed = true;
            items.append(makeItem(record, *m_encryptor, &entry.readable));
        }
        allReadable = allReadable && entry.readable;
    }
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
    if (!m_entries.isEmpty() && m_entries.constFirst().record->fingerprint() == fingerprint) {
        const auto &newest = m_entries.constFirst().record;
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
    for (const Entry &entry : std::as_const(m_entries))
        total += entry.record->byteCount();
    if (total > m_policy.hardMaximumBytes)
        throw TavikError::clipboardLimitReached();

    const QDateTime time = now();
    auto record = std::make_shared<ClipboardRecord>(QUuid::createUuid(), time, time, rawValue(payload.kind), sourceBundleIdentifier, false,
                                                    box, fingerprint, box.size());
    m_context->insert(record);
    try {
        m_context->save();
    } catch (const StoreError &error) {
        // Reported as not stored, so a later save must not store it after all.
        m_context->remove(record);
        if (!std::exchange(m_copiesFailing, true))
            Q_EMIT copiesNotStored(error.description());
        throw;
    }
    m_copiesFailing = false;
    listInserted(record, payload, preview);
    applyRetention(now());
}

void ClipboardService::listInserted(const std::shared_ptr<ClipboardRecord> &record, const ClipboardPayload &payload, const QString &preview)
{
    // The list as a reload would fetch it: this context holds every record, and a new one sorts
    // before those of its time or older (ties go newest-stored first). Refetching every row on
    // every copy would cost more than the durable commit itself.
    const QDateTime time = record->createdAt();
    const qsizetype row
        = std::find_if(m_entries.cbegin(), m_entries.cend(), [&](const Entry &e) { return e.record->createdAt() <= time; }) - m_entries.cbegin();
    // Listed from the payload in hand, which is what opening the box just sealed would give back:
    // a copy costs one seal and no open. Kept with its box, so no reload opens it either.
    m_entries.insert(row, Entry{record, record->encryptedPayload(), true, true});
    Q_EMIT recordsChanged();
    setStorageError(std::nullopt);
    ClipboardItem item = itemOf(*record);
    showPayload(item, payload, preview);
    Q_ASSERT(m_itemModel->rowCount() == m_entries.size() - 1);
    m_itemModel->insertItem(row, item);
    Q_EMIT itemsChanged();
}

void ClipboardService::takeWritten(const ClipboardPayload &payload, const QString &preview, const QVariantList &values, qint64 rowid,
                                   const QSet<QUuid> &expired, bool keep)
{
    // Retention deleted these with the insert. One the user pinned meanwhile would not have
    // expired: it is written back.
    QSet<QUuid> gone;
    bool writeBack = false;
    for (const QUuid &id : expired) {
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
    if (values.isEmpty())
        return;
    const auto record = ClipboardRecord::fromAttributeValues(values);
    if (!keep) {
        if (record && m_context->takeStored(record, rowid)) {
            m_context->remove(record);
            saveIgnoringFailure("a copy dropped while it was stored");
        }
        return;
    }
    if (!record || !m_context->takeStored(record, rowid)) {
        // A fetch met the row first: the list takes it from the store.
        reload();
        return;
    }
    listInserted(record, payload, preview);
    applyRetention(now());
}

QList<ClipboardRetentionCandidate> ClipboardService::retentionCandidates() const
{
    QList<ClipboardRetentionCandidate> candidates;
    candidates.reserve(m_entries.size());
    for (const Entry &entry : std::as_const(m_entries)) {
        const ClipboardRecord &record = *entry.record;
        candidates.append({record.id(), record.createdAt(), record.isPinned(), record.byteCount()});
    }
    return candidates;
}

std::optional<QString> ClipboardService::newestFingerprint() const
{
    if (m_entries.isEmpty())
        return std::nullopt;
    return m_entries.constFirst().record->fingerprint();
}

void ClipboardService::dropListed(const QSet<QUuid> &ids)
{
    // Freeing a 100 MB box holds the main loop for tens of milliseconds: the large ones are let
    // go of on the sealing thread, whose copies are the last once the records and items are gone.
    QList<QByteArray> boxes;
    for (const Entry &entry : std::as_const(m_entries)) {
        if (entry.record->byteCount() > ClipboardCapture::sealInPlaceBytes && ids.contains(entry.record->id()))
            boxes.append(entry.record->encryptedPayload());
    }
    m_entries.removeIf([&](const Entry &entry) { return ids.contains(entry.record->id()); });
    Q_EMIT recordsChanged();
    m_capture->releaseOnSealingThread(std::move(boxes));
    m_itemModel->removeItems(ids);
    Q_EMIT itemsChanged();
    setHasUnreadableRecords(std::any_of(m_entries.cbegin(), m_entries.cend(), [](const Entry &entry) { return entry.isListed && !entry.readable; }));
}

void ClipboardService::applyRetention(const QDateTime &now)
{
    const QSet<QUuid> expired = m_policy.expiredIdentifiers(retentionCandidates(), now);
    if (expired.isEmpty())
        return;
    for (const Entry &entry : std::as_const(m_entries)) {
        if (expired.contains(entry.record->id()))
            m_context->remove(entry.record);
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
    for (const Entry &entry : std::as_const(m_entries))
        m_context->remove(entry.record);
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
    m_capture->dropCapture();
    const int locked = lockedRecordCount();
    m_entries.clear();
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
    if (m_encryptor)
        return;
    if (m_encryptorReader) {
        if (m_readingKey) {
            // The read under way answers a request, but not a keyring that changed since it
            // began: its answer may be from before the keyring opened.
            m_readAgain = m_readAgain || attempt == KeyAttempt::keyringChanged;
            return;
        }
        m_readingKey = true;
        QPointer<ClipboardService> self(this);
        m_encryptorReader(attempt, [self](std::shared_ptr<PayloadEncrypting> encryptor) {
            if (!self)
                return;
            self->m_readingKey = false;
            const bool readAgain = std::exchange(self->m_readAgain, false);
            if (encryptor)
                self->adoptEncryptor(std::move(encryptor));
            else if (readAgain)
                self->requestEncryptor(KeyAttempt::keyringChanged);
            else
                self->m_capture->keyWithheld();
        });
        return;
    }
    if (!m_encryptorFactory)
        return;
    std::shared_ptr<PayloadEncrypting> encryptor;
    try {
        encryptor = m_encryptorFactory(attempt);
    } catch (const std::exception &) {
        // The factory reports its own failure; the history stays without an encryptor.
    }
    if (encryptor)
        adoptEncryptor(std::move(encryptor));
}

int ClipboardService::copiesHeldForKey() const
{
    return m_capture->heldForKey();
}

void ClipboardService::adoptEncryptor(std::shared_ptr<PayloadEncrypting> encryptor)
{
    if (m_encryptor)
        return;
    m_encryptor = std::move(encryptor);
    setStorageError(std::nullopt);
    relist();
    Q_EMIT lockedRecordCountChanged();
    m_capture->keyArrived();
}

void ClipboardService::setPasteboard(Pasteboard *pasteboard, Scheduler *scheduler)
{
    m_capture->setPasteboard(pasteboard, scheduler);
    m_pasteBack->setScheduler(scheduler);
}

void ClipboardService::setPasteBack(SystemWorkspace *workspace, KeystrokePoster *keystrokes)
{
    m_pasteBack->setPasteBack(workspace, keystrokes);
}

void ClipboardService::setLastExternalApplication(const std::optional<QString> &bundleIdentifier, std::optional<qint32> processIdentifier)
{
    m_pasteBack->setLastExternalApplication(bundleIdentifier, processIdentifier);
}

std::optional<QString> ClipboardService::lastExternalApplication() const
{
    return m_pasteBack->lastExternalApplication();
}

void ClipboardService::observeApplicationActivation(Accessibility &accessibility)
{
    m_pasteBack->observeApplicationActivation(accessibility);
}

qint64 ClipboardService::lastChangeCount() const
{
    return m_capture->lastChangeCount();
}

std::optional<ClipboardService::PendingChange> ClipboardService::pendingChange() const
{
    return m_capture->pendingChange();
}

bool ClipboardService::isMonitoring() const
{
    return m_capture->isMonitoring();
}

bool ClipboardService::isCapturing() const
{
    return m_capture->isCapturing();
}

void ClipboardService::startMonitoring()
{
    m_capture->startMonitoring();
}

void ClipboardService::stopMonitoring()
{
    m_capture->stopMonitoring();
}

void ClipboardService::captureIfChanged()
{
    m_capture->captureIfChanged();
}

bool ClipboardService::copy(const QUuid &id, bool paste)
{
    const auto record = recordWithId(id);
    if (!record || !m_encryptor)
        throw TavikError::corruptedClipboardItem();
    // Not taken: the record is not marked used and nothing is pasted.
    if (!m_capture->writeBack(m_encryptor->open(record->encryptedPayload())))
        throw DescribedError(clipboardKeptError);
    record->setLastUsedAt(now());
    saveIgnoringFailure("the last use");
    reload();
    return paste && m_pasteBack->pasteIntoLastExternalApplication();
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
    for (const Entry &entry : m_entries) {
        if (entry.record->id() == id)
            return entry.record;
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
    if (std::equal(records.cbegin(), records.cend(), m_entries.cbegin(), m_entries.cend(),
                   [](const auto &record, const Entry &entry) { return record == entry.record; }))
        return;
    const int locked = lockedRecordCount();
    // What was opened of a record stays with it: relist() takes its item as it was listed.
    QHash<QUuid, Entry> previous;
    previous.reserve(m_entries.size());
    for (Entry &entry : m_entries)
        previous.insert(entry.record->id(), std::move(entry));
    m_entries.clear();
    m_entries.reserve(records.size());
    for (const auto &record : records) {
        Entry entry = previous.take(record->id());
        entry.record = record;
        m_entries.append(std::move(entry));
    }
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
