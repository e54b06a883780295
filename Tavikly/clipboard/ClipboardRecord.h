// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ClipboardKind.h"

#include "objectstore/PersistentModel.h"
#include "objectstore/StoredRow.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QUuid>

#include <memory>
#include <optional>

/*!
 * \brief One stored, encrypted clipboard history entry.
 *
 * Holds no plain text of the content: everything shown comes from opening encryptedPayload.
 * Only createdAt, lastUsedAt and isPinned change after the record is made; the store is the
 * only place that makes records, always with all nine values.
 */
class ClipboardRecord final : public PersistentModel
{
    Q_OBJECT
    Q_PROPERTY(QUuid id READ id CONSTANT)
    Q_PROPERTY(QDateTime createdAt READ createdAt NOTIFY changed)
    Q_PROPERTY(QDateTime lastUsedAt READ lastUsedAt NOTIFY changed)
    Q_PROPERTY(QString kindRawValue READ kindRawValue CONSTANT)
    Q_PROPERTY(bool isPinned READ isPinned NOTIFY changed)
    Q_PROPERTY(QString fingerprint READ fingerprint CONSTANT)
    Q_PROPERTY(qint64 byteCount READ byteCount CONSTANT)

public:
    ClipboardRecord(const QUuid &id, const QDateTime &createdAt, const QDateTime &lastUsedAt, const QString &kindRawValue,
                    const std::optional<QString> &sourceBundleIdentifier, bool isPinned, const QByteArray &encryptedPayload,
                    const QString &fingerprint, qint64 byteCount);

    [[nodiscard]] static const EntityDescription &entity();
    //! A record from values read from the store, in the entity's attribute order.
    [[nodiscard]] static std::shared_ptr<ClipboardRecord> fromAttributeValues(const QVariantList &values);
    //! A record read straight from a fetched row.
    [[nodiscard]] static std::shared_ptr<ClipboardRecord> fromStoredRow(StoredRow &row);
    //! The order the history is listed in: newest first.
    [[nodiscard]] static SortDescriptor newestFirst() { return {QStringLiteral("createdAt"), SortOrder::reverse}; }

    [[nodiscard]] QUuid id() const { return m_id; }
    [[nodiscard]] QDateTime createdAt() const { return m_createdAt; }
    [[nodiscard]] QDateTime lastUsedAt() const { return m_lastUsedAt; }
    [[nodiscard]] QString kindRawValue() const { return m_kindRawValue; }
    [[nodiscard]] std::optional<QString> sourceBundleIdentifier() const { return m_sourceBundleIdentifier; }
    [[nodiscard]] bool isPinned() const { return m_isPinned; }
    [[nodiscard]] QByteArray encryptedPayload() const { return m_encryptedPayload; }
    [[nodiscard]] QString fingerprint() const { return m_fingerprint; }
    [[nodiscard]] qint64 byteCount() const { return m_byteCount; }
    //! The kind named by kindRawValue, or text when it names none (compared case-sensitively).
    [[nodiscard]] ClipboardKind kind() const;

    void setCreatedAt(const QDateTime &createdAt);
    void setLastUsedAt(const QDateTime &lastUsedAt);
    void setIsPinned(bool isPinned);

    [[nodiscard]] const EntityDescription &entityDescription() const override { return entity(); }
    [[nodiscard]] QVariantList attributeValues() const override;

protected:
    void applyAttributeValues(const QVariantList &values) override;
    void readStoredRow(StoredRow &row) override;

private:
    QUuid m_id;
    QDateTime m_createdAt;
    QDateTime m_lastUsedAt;
    QString m_kindRawValue;
    std::optional<QString> m_sourceBundleIdentifier;
    bool m_isPinned = false;
    QByteArray m_encryptedPayload;
    QString m_fingerprint;
    qint64 m_byteCount = 0;
};
