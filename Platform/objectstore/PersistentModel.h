// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "objectstore/EntityDescription.h"

#include <QObject>
#include <QVariantList>

class ModelContext;
struct ModelContextRegistration;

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

    //! Setters call this after changing a stored attribute.
    void didChange();

private:
    friend class ModelContext;
    ModelContext *m_context = nullptr;
    ModelContextRegistration *m_registration = nullptr; //!< what the context keeps of this record
};
