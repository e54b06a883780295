// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ClipboardItem.h"
#include "ClipboardKeyAttempt.h"
#include "ClipboardPayload.h"
#include "ClipboardHistory.h"
#include "ClipboardRecord.h"
#include "ClipboardRetentionPolicy.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>

#include "scheduler/Scheduler.h"

class Accessibility;
class ClipboardCapture;
class ClipboardItemListModel;
class ClipboardPasteBack;
class KeystrokePoster;
class ModelContext;
class Pasteboard;
class PayloadEncrypting;
class SystemWorkspace;

/*!
 * \brief The clipboard history: the stored, encrypted records and the items the views show.
 *
 * Made with a model context of its own on the object store, the encryptor or none, the
 * retention policy and a wall clock (the system's UTC clock unless a test gives one). It starts
 * with no records and no items, not monitoring; without an encryptor its storage error says
 * that monitoring waits for the keyring, and its records are counted but not listed until
 * requestEncryptor() gets the key: they are listed then, and capture that was asked for starts.
 *
 * Every change is saved at once. Pin, delete, copy-back and a repeated copy rebuild the lists by
 * a reload; a new copy lists its item from the payload it sealed and retention drops the expired
 * items, without opening a box or refetching. Failed saves of pin, delete and retention are
 * ignored (their changes stay pending in the context and go with the next save that succeeds); a
 * failed save of an insert or a clear throws the store's error and leaves the history as it was
 * stored. Nothing of the content is ever logged. Main thread only.
 *
 * Capture never waits on a copy's owner on the main thread, nor does it seal there what takes
 * longer than a thread's round trip: the pasteboard reads the content where waiting holds nothing
 * else, the payload's fingerprint, seal and preview are made on a sealing thread of the service's
 * own (payloads up to 64 KiB at once), and the record is stored on the main thread, where the
 * store's write of the box still grows with its size. One copy is captured at a time, so records
 * are stored in the order of the copies. Capture (ClipboardCapture) and paste-back
 * (ClipboardPasteBack) are parts of their own, which the service hands those calls to; the
 * service keeps the history, one entry per record, with the items in its list model.
 */
class ClipboardService : public QObject, public ClipboardHistory
{
    Q_OBJECT
    Q_PROPERTY(QString storageError READ storageErrorText NOTIFY storageErrorChanged)
    Q_PROPERTY(bool isMonitoring READ isMonitoring NOTIFY isMonitoringChanged)
    Q_PROPERTY(bool hasUnreadableRecords READ hasUnreadableRecords NOTIFY hasUnreadableRecordsChanged)
    //! Clearing is possible whenever records are stored, readable or not.
    Q_PROPERTY(bool canClearHistory READ canClearHistory NOTIFY recordsChanged)
    //! The stored records that cannot be read until the key comes: all of them without an encryptor.
    Q_PROPERTY(int lockedRecordCount READ lockedRecordCount NOTIFY lockedRecordCountChanged)
    Q_PROPERTY(ClipboardItemListModel *itemModel READ itemModel CONSTANT)

public:
    using WallClock = std::function<QDateTime()>;
    //! Why the key is asked for, which decides whether the user may be prompted and told.
    using KeyAttempt = ClipboardKeyAttempt;
    using EncryptorFactory = std::function<std::shared_ptr<PayloadEncrypting>(KeyAttempt)>;

    static inline const QString noEncryptorStorageError =
        QStringLiteral("The keyring encryption key is unavailable. Monitoring resumes once the keyring is unlocked.");
    static inline const QString unreadablePreview = QStringLiteral("Encrypted item unavailable");
    //! A copy-back whose write another application's clipboard kept out.
    static inline const QString clipboardKeptError =
        QStringLiteral("Another application kept the clipboard, so the item was not copied. Try again.");

    ClipboardService(std::unique_ptr<ModelContext> context, std::shared_ptr<PayloadEncrypting> encryptor,
                     const ClipboardRetentionPolicy &policy, WallClock wallClock = {}, QObject *parent = nullptr);
    ~ClipboardService() override;

    [[nodiscard]] ModelContext &context() const { return *m_context; }
    [[nodiscard]] const std::shared_ptr<PayloadEncrypting> &encryptor() const { return m_encryptor; }
    [[nodiscard]] const ClipboardRetentionPolicy &policy() const { return m_policy; }

    //! Every stored record, newest first, as of the last reload.
    [[nodiscard]] QList<std::shared_ptr<ClipboardRecord>> records() const;
    //! One item per record, in the order of records().
    [[nodiscard]] const QList<ClipboardItem> &items() const;
    //! The listed item with \a id, if any.
    [[nodiscard]] std::optional<ClipboardItem> item(const QUuid &id) const;
    [[nodiscard]] ClipboardItemListModel *itemModel() const { return m_itemModel; }
    [[nodiscard]] bool isMonitoring() const;
    [[nodiscard]] std::optional<QString> storageError() const { return m_storageError; }
    [[nodiscard]] QString storageErrorText() const { return m_storageError.value_or(QString()); }
    [[nodiscard]] bool hasUnreadableRecords() const { return m_hasUnreadableRecords; }
    [[nodiscard]] bool canClearHistory() const { return !m_entries.isEmpty(); }
    [[nodiscard]] int lockedRecordCount() const { return m_encryptor ? 0 : int(m_entries.size()); }

    /*!
     * \brief How requestEncryptor() gets the encryptor.
     *
     * The factory answers null (or throws) when the key is still unavailable; it reports that
     * itself, as the attempt allows.
     */
    void setEncryptorFactory(EncryptorFactory factory) { m_encryptorFactory = std::move(factory); }
    //! Takes the encryptor, or null while the key is unavailable.
    using EncryptorRead = std::function<void(std::shared_ptr<PayloadEncrypting>)>;
    //! Reads the key without waiting: calls its EncryptorRead once, later, on the main thread.
    using EncryptorReader = std::function<void(KeyAttempt, EncryptorRead)>;
    /*!
     * \brief How requestEncryptor() gets the encryptor instead of a factory: one read at a time;
     * when a keyring changed during a read that found no key, it is read once more. While it
     * reads, capture asked for follows the clipboard and holds what is copied; the copies are
     * stored once the key arrives, and dropped when it does not (as if capture had waited).
     */
    void setEncryptorReader(EncryptorReader reader) { m_encryptorReader = std::move(reader); }
    //! Whether the key is being read (setEncryptorReader).
    [[nodiscard]] bool isReadingKey() const { return m_readingKey; }
    //! The copies read while the key is read, stored once it arrives.
    [[nodiscard]] int copiesHeldForKey() const;
    /*!
     * \brief Tries to get the encryptor, when there is none yet. When it comes, the storage error
     * is cleared, the stored records are listed, and capture starts if it was asked for since
     * (startMonitoring() without the key).
     */
    void requestEncryptor(KeyAttempt attempt);

    //! A change seen whose content could not be read yet, and how many reads of it failed.
    struct PendingChange {
        qint64 changeCount = 0;
        int attempt = 0;
        bool operator==(const PendingChange &) const = default;
    };
    //! How long capture waits before reading a pending change again.
    static constexpr Scheduler::Duration captureRetryDelay = std::chrono::milliseconds(500);
    static constexpr int maximumCaptureAttempts = 19;

    /*!
     * \brief The clipboard capture reads and copy-back writes, and the scheduler its passes and
     * retries run on. Both outlive the service. Takes the current change count as handled.
     */
    void setPasteboard(Pasteboard *pasteboard, Scheduler *scheduler);
    /*!
     * \brief How paste-back reaches the application last in front: the workspace activates it,
     * the keystroke poster sends the paste. Both outlive the service; without them paste-back
     * only copies.
     */
    void setPasteBack(SystemWorkspace *workspace, KeystrokePoster *keystrokes);
    //! How long paste-back gives the activated application before it sends the paste.
    static constexpr Scheduler::Duration pasteDelay = std::chrono::milliseconds(140);
    /*!
     * \brief The application last in front other than this one: its bundle identifier, if known,
     * and its process, which paste-back targets.
     */
    void setLastExternalApplication(const std::optional<QString> &bundleIdentifier, std::optional<qint32> processIdentifier = std::nullopt);
    [[nodiscard]] std::optional<QString> lastExternalApplication() const;
    [[nodiscard]] qint64 lastChangeCount() const;
    [[nodiscard]] std::optional<PendingChange> pendingChange() const;
    /*!
     * \brief Captures every later copy: each change of the clipboard posts one capture pass.
     * Nothing while monitoring already or without a pasteboard; without an encryptor, capture
     * starts once requestEncryptor() gets one, unless stopMonitoring() came in between.
     */
    void startMonitoring();
    //! Stops capture: no pass runs after this, a pending change is dropped.
    void stopMonitoring();
    /*!
     * \brief One capture pass: marker test and read on the pasteboard's terms (retried while the
     * owner delivers nothing), then fingerprint and seal on the sealing thread, then the record
     * stored as insert() stores it. Its source is the application of the clipboard's owner as the
     * read found it, or the last external application when the owner is unknown or ours.
     *
     * A pass asked for while a capture is under way runs once that capture has ended. A read the
     * pasteboard abandoned (a transfer past its bounds) stores nothing and is not read again; it
     * is logged with the pasteboard's reason.
     */
    void captureIfChanged();
    //! Whether a copy is being captured: read, sealed, or waiting to be stored.
    [[nodiscard]] bool isCapturing() const;
    /*!
     * \brief Puts the record \a id back on the clipboard as its kind's types and marks it used;
     * the write is taken as handled, so capture does not record it again.
     * \throws TavikError (corruptedClipboardItem) when the record is gone or cannot be opened;
     * the clipboard is then left as it was. \throws DescribedError (clipboardKeptError) when
     * another application kept the clipboard; the record is then not marked used.
     *
     * With \a paste, the application last in front (setLastExternalApplication) is activated and,
     * 0.14 s later, sent the paste keystroke, but only when it still runs and holds the active
     * window then: a paste never lands in whatever else came to the front. Without such an
     * application the entry is only copied, without an error.
     * \return whether a paste was scheduled: false when only copied, so callers never announce a
     * paste that will not come.
     */
    bool copy(const QUuid &id, bool paste = false);

    /*!
     * \brief Follows which application comes to the front, for paste-back and for capture's source
     * where the clipboard's owner is unknown:
     * each activation of another application (this process is recognised by its pid) becomes the
     * last external application, starting with the one in front now. \a accessibility outlives the
     * service.
     */
    void observeApplicationActivation(Accessibility &accessibility);
    //! Refetches the records, newest first (a failed fetch gives none), and rebuilds the items.
    void reload();
    /*!
     * \brief Stores \a payload as a new record, or refreshes the newest record when it holds
     * the same content; then drops what retention expires.
     * \throws TavikError (encryptionUnavailable) "The device key is unavailable." without an
     * encryptor, (clipboardLimitReached) when all records plus the new box would pass the hard
     * cap; the encryptor's errors; StoreError when the save fails (nothing is then stored).
     */
    void insert(const ClipboardPayload &payload, const std::optional<QString> &sourceBundleIdentifier) override;
    //! Drops the unpinned records the policy expires at \a now; a failed save is ignored.
    void applyRetention(const QDateTime &now);
    //! Flips the pin of the record \a id; an unknown id changes nothing.
    void togglePin(const QUuid &id);
    //! Deletes the record \a id; an unknown id changes nothing.
    void deleteRecord(const QUuid &id);
    /*!
     * \brief Deletes every record, pinned ones too, and empties the history and its items.
     *
     * Without an encryptor the encryptor is then tried once more (setEncryptorFactory).
     * \throws StoreError when the deletion cannot be saved: the records stay, as stored.
     */
    void clearHistory() override;
    //! The items whose preview, kind title or source contains the trimmed \a query, ignoring case.
    [[nodiscard]] QList<ClipboardItem> filteredItems(const QString &query) const;
    //! Whether \a item's preview, kind title or source contains \a needle (trimmed, not empty), ignoring case.
    [[nodiscard]] static bool matches(const ClipboardItem &item, const QString &needle);
    //! The item of \a record: opened by \a encryptor, or the placeholder when it cannot be.
    [[nodiscard]] static ClipboardItem makeItem(const ClipboardRecord &record, const PayloadEncrypting &encryptor, bool *readable = nullptr);

Q_SIGNALS:
    void recordsChanged();
    void itemsChanged();
    void storageErrorChanged();
    //! A new copy could not be saved, the first since one last could: a full disk, a store that
    //! can no longer be written. Told once, not on every copy while it lasts.
    void copiesNotStored(const QString &reason);
    void isMonitoringChanged();
    void hasUnreadableRecordsChanged();
    void lockedRecordCountChanged();
    //! A capture has ended, whether it stored a record or not.
    void captureFinished();

private:
    friend class ClipboardCapture;

    //! Lists the records \a encryptor opens and lets capture that was asked for store again.
    void adoptEncryptor(std::shared_ptr<PayloadEncrypting> encryptor);

    //! The sealed box and the preview of a payload, made when the box is needed.
    using Seal = std::function<std::pair<QByteArray, QString>()>;
    /*!
     * Stores \a payload under \a fingerprint: refreshes the newest record when it has the same
     * fingerprint, else seals the payload and inserts a record; the rest of insert().
     */
    void store(const ClipboardPayload &payload, const std::optional<QString> &sourceBundleIdentifier, const QString &fingerprint,
               const Seal &seal);
    //! Lists \a record, inserted and saved just now, from the \a payload in hand.
    void listInserted(const std::shared_ptr<ClipboardRecord> &record, const ClipboardPayload &payload, const QString &preview);
    //! What retention needs of the listed records, newest first.
    [[nodiscard]] QList<ClipboardRetentionCandidate> retentionCandidates() const;
    //! The fingerprint of the newest record, if any: a copy of the same content only refreshes it.
    [[nodiscard]] std::optional<QString> newestFingerprint() const;
    //! Drops the records \a ids, deleted from the store, with their items.
    void dropListed(const QSet<QUuid> &ids);
    /*!
     * Takes in a record the sealing thread stored (its attribute values and row, empty values
     * when retention dropped it at once) and the records retention deleted with it; deletes the
     * record again unless \a keep.
     */
    void takeWritten(const ClipboardPayload &payload, const QString &preview, const QVariantList &values, qint64 rowid,
                     const QSet<QUuid> &expired, bool keep);
    [[nodiscard]] QDateTime now() const;
    //! Rebuilds the items from the records, opening only records not opened before.
    void relist();
    void setRecords(const QList<std::shared_ptr<ClipboardRecord>> &records);
    void setItems(const QList<ClipboardItem> &items);
    void setStorageError(const std::optional<QString> &error);
    void setHasUnreadableRecords(bool value);
    [[nodiscard]] std::shared_ptr<ClipboardRecord> recordWithId(const QUuid &id) const;
    //! Saves, ignoring a failure (logged with the store's description only).
    void saveIgnoringFailure(const char *what);

    std::unique_ptr<ModelContext> m_context;
    std::shared_ptr<PayloadEncrypting> m_encryptor;
    ClipboardRetentionPolicy m_policy;
    WallClock m_wallClock;
    EncryptorFactory m_encryptorFactory;
    EncryptorReader m_encryptorReader;
    bool m_readingKey = false;
    //! A keyring changed while the key was read: read again if that read finds no key.
    bool m_readAgain = false;
    //! A stored record and what opening it gave: its item is the list model's row of the same id,
    //! kept while the record's box stays the one it was opened from, so a reload opens only
    //! records it has not opened before.
    struct Entry {
        std::shared_ptr<ClipboardRecord> record;
        //! The box the listed item was opened from; null while the record is not listed.
        QByteArray openedBox;
        bool isListed = false;
        bool readable = false;
    };
    //! The history, newest first: every stored record as of the last reload, and its item's state.
    QList<Entry> m_entries;
    //! The items, one row per record in the order of the entries while the key is there.
    ClipboardItemListModel *m_itemModel;
    std::optional<QString> m_storageError;
    bool m_copiesFailing = false;
    bool m_hasUnreadableRecords = false;
    // After the history they store into and read from, so they go first.
    std::unique_ptr<ClipboardPasteBack> m_pasteBack;
    std::unique_ptr<ClipboardCapture> m_capture;
};
