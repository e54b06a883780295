// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "objectstore/EntityDescription.h"

#include <QObject>
#include <QUuid>
#include <QVariantList>

#include <cstring>

class ModelContext;
class StoredRow;

/*!
 * \brief The identity of one stored object: its entity and the text of its unique attribute.
 *
 * Two references to records are the same stored object when their identifiers are equal,
 * also when they come from different contexts.
 */
struct PersistentIdentifier {
    QString entityName;
    QString key;

    bool operator==(const PersistentIdentifier &) const = default;
};

size_t qHash(const PersistentIdentifier &id, size_t seed = 0) noexcept;

/*!
 * \brief Base of every stored record type.
 *
 * A record is a shared, observable object. Made by its type, it belongs to no context until
 * ModelContext::insert(); records read by a fetch belong to the context that fetched them,
 * which hands out the same object for the same stored row. Every write of a stored attribute
 * goes through the subclass's setter, which calls didChange(): the change stays pending in
 * the context until ModelContext::save().
 *
 * Subclasses provide their entity, their attribute values in the entity's attribute order
 * (typed as EntityDescription.h describes) and a way to take values read from the store.
 * A subclass that also reads rows into its members itself (readStoredRow(), with a static
 * fromStoredRow() that ModelContext::fetch() uses) fetches without a QVariant per value, and
 * its held records keep no copy of their stored values until a setter first changes them.
 * Main thread only.
 */
class PersistentModel : public QObject
{
    Q_OBJECT

public:
    ~PersistentModel() override;

    [[nodiscard]] virtual const EntityDescription &entityDescription() const = 0;
    //! Every stored attribute, in the entity's order.
    [[nodiscard]] virtual QVariantList attributeValues() const = 0;

    [[nodiscard]] PersistentIdentifier persistentModelID() const;
    //! The context the record is registered with, or nullptr.
    [[nodiscard]] ModelContext *modelContext() const { return m_context; }

Q_SIGNALS:
    //! A stored attribute changed, by a setter or because a fetch read newer values.
    void changed();

protected:
    PersistentModel() = default;

    //! Replaces every attribute with \a values read from the store (types already checked).
    virtual void applyAttributeValues(const QVariantList &values) = 0;

    /*!
     * Passes every stored attribute's member to \a row.attribute(), which reads or compares it.
     * The default goes through attributeValues() and applyAttributeValues(). A subclass that
     * overrides it calls willChange() in its setters.
     */
    virtual void readStoredRow(StoredRow &row);

    //! Setters of a subclass that reads its own rows call this before changing a stored attribute.
    void willChange();
    //! Setters call this after changing a stored attribute.
    void didChange();

private:
    friend class ModelContext;

    // What the context that holds the record keeps of it; only ModelContext reads or writes these.
    enum class StoreState { clean, inserted, changed, deleted };
    //! The identity the context knows the record by: a uuid by value, anything else by its text.
    struct StoreKey {
        QUuid uuid;
        QString text;
        friend bool operator==(const StoreKey &a, const StoreKey &b) noexcept
        {
            return a.uuid == b.uuid && a.text == b.text;
        }
        friend size_t qHash(const StoreKey &key, size_t seed = 0) noexcept
        {
            if (!key.text.isEmpty())
                return qHash(key.text, seed);
            // A uuid's bits are random already: fold them and let the integer hash spread them.
            quint64 tail;
            std::memcpy(&tail, key.uuid.data4, sizeof tail);
            return qHash(quint64(key.uuid.data1) ^ quint64(key.uuid.data2) << 32 ^ quint64(key.uuid.data3) << 48 ^ tail, seed);
        }
    };
    ModelContext *m_context = nullptr;
    const EntityDescription *m_storeEntity = nullptr;
    StoreKey m_storeKey;
    //! As last read or written; empty for a pending insert, or when they are the current values.
    QVariantList m_storedValues;
    StoreState m_storeState = StoreState::clean;
    qint64 m_storeOrder = 0; //!< the row's place in storing order
    quint64 m_lastSeen = 0; //!< the fetch of the context that last read its row
};
