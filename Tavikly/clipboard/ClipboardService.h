// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ClipboardItem.h"
#include "ClipboardPayload.h"
#include "ClipboardRecord.h"
#include "ClipboardRetentionPolicy.h"

#include <QList>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>

class ClipboardCryptoService;
class ModelContext;

/*!
 * \brief The clipboard history: the stored, encrypted records and the items the views show.
 *
 * Made with a model context of its own on the object store, the encryptor or none, and the
 * retention policy. It starts with no records and no items, not monitoring; without an
 * encryptor its storage error says that monitoring is paused until the history is reset.
 *
 * Built now: reload() (records newest first; no items without an encryptor) and
 * clearHistory(). Inserting needs the encryptor and always throws for now. Capture from the
 * clipboard, copy-back, retention, pinning, deleting, search and opening records into items
 * join this class with the clipboard history. Main thread only.
 */
class ClipboardService : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString storageError READ storageErrorText NOTIFY storageErrorChanged)

public:
    static inline const QString noEncryptorStorageError =
        QStringLiteral("The Keychain encryption key is unavailable. Monitoring is paused until history is reset.");

    ClipboardService(std::unique_ptr<ModelContext> context, std::shared_ptr<ClipboardCryptoService> encryptor,
                     const ClipboardRetentionPolicy &policy, QObject *parent = nullptr);
    ~ClipboardService() override;

    [[nodiscard]] ModelContext &context() const { return *m_context; }
    [[nodiscard]] const std::shared_ptr<ClipboardCryptoService> &encryptor() const { return m_encryptor; }
    [[nodiscard]] const ClipboardRetentionPolicy &policy() const { return m_policy; }

    //! Every stored record, newest first, as of the last reload.
    [[nodiscard]] const QList<std::shared_ptr<ClipboardRecord>> &records() const { return m_records; }
    //! One item per record, in the order of records().
    [[nodiscard]] const QList<ClipboardItem> &items() const { return m_items; }
    [[nodiscard]] bool isMonitoring() const { return false; }
    [[nodiscard]] std::optional<QString> storageError() const { return m_storageError; }
    [[nodiscard]] QString storageErrorText() const { return m_storageError.value_or(QString()); }
    [[nodiscard]] bool hasUnreadableRecords() const { return m_hasUnreadableRecords; }

    //! Follows which application comes to the front, for copy-back. Nothing to follow yet: logs so.
    void observeApplicationActivation();
    //! Refetches the records, newest first (a failed fetch gives none), and rebuilds the items.
    void reload();
    //! Deletes every listed record, pinned ones too, saves (a failed save is ignored) and empties both lists.
    void clearHistory();
    /*!
     * \brief Stores \a payload as a new record.
     * \throws TavikError (encryptionUnavailable): "The device key is unavailable." without an
     * encryptor; with one, sealing is not built yet and it throws as well.
     */
    void insert(const ClipboardPayload &payload, const std::optional<QString> &sourceBundleIdentifier);

Q_SIGNALS:
    void recordsChanged();
    void itemsChanged();
    void storageErrorChanged();

private:
    std::unique_ptr<ModelContext> m_context;
    std::shared_ptr<ClipboardCryptoService> m_encryptor;
    ClipboardRetentionPolicy m_policy;
    QList<std::shared_ptr<ClipboardRecord>> m_records;
    QList<ClipboardItem> m_items;
    std::optional<QString> m_storageError;
    bool m_hasUnreadableRecords = false;
};
