// SPDX-License-Identifier: GPL-3.0-or-later
#include "ClipboardService.h"

#include "ClipboardCryptoService.h"
#include "TavikError.h"

#include "objectstore/ModelContext.h"
#include "objectstore/StoreError.h"

#include <QLoggingCategory>

namespace
{
Q_LOGGING_CATEGORY(lcClipboard, "tavikly.clipboard")
}

ClipboardService::ClipboardService(std::unique_ptr<ModelContext> context, std::shared_ptr<ClipboardCryptoService> encryptor,
                                   const ClipboardRetentionPolicy &policy, QObject *parent)
    : QObject(parent)
    , m_context(std::move(context))
    , m_encryptor(std::move(encryptor))
    , m_policy(policy)
{
    if (!m_encryptor)
        m_storageError = noEncryptorStorageError;
}

ClipboardService::~ClipboardService() = default;

void ClipboardService::observeApplicationActivation()
{
    qCInfo(lcClipboard) << "Application activation is not followed yet: copy-back is not available in this version.";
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
    const QList<std::shared_ptr<ClipboardRecord>> records(fetched.begin(), fetched.end());
    if (records != m_records) {
        m_records = records;
        Q_EMIT recordsChanged();
    }
    // Items are opened records; without an encryptor nothing can be opened. With one, opening
    // arrives with encryption, and the constructor of the encryptor refuses until then.
    m_items.clear();
    Q_EMIT itemsChanged();
}

void ClipboardService::clearHistory()
{
    for (const auto &record : std::as_const(m_records))
        m_context->remove(record);
    try {
        m_context->save();
    } catch (const StoreError &error) {
        qCWarning(lcClipboard) << "Clearing the clipboard history could not be saved:" << error.description();
    }
    m_records.clear();
    m_items.clear();
    m_hasUnreadableRecords = false;
    Q_EMIT recordsChanged();
    Q_EMIT itemsChanged();
}

void ClipboardService::insert(const ClipboardPayload &payload, const std::optional<QString> &sourceBundleIdentifier)
{
    Q_UNUSED(payload)
    Q_UNUSED(sourceBundleIdentifier)
    if (!m_encryptor)
        throw TavikError::encryptionUnavailable(QStringLiteral("The device key is unavailable."));
    throw TavikError::encryptionUnavailable(QStringLiteral("this version of Tavikly cannot seal clipboard items yet."));
}

#include "moc_ClipboardService.cpp"
