// SPDX-License-Identifier: GPL-3.0-or-later
#include "PersistentModel.h"

#include "ModelContext.h"
#include "SqlSchema_p.h"
#include "StoredRow.h"

#include <QHash>

size_t qHash(const PersistentIdentifier &id, size_t seed) noexcept
{
    return qHashMulti(seed, id.entityName, id.key);
}

PersistentModel::~PersistentModel() = default;

// Value 0 is the entity's identity attribute; for a uuid, identityKey() gives the same upper-case
// text that bind() writes to the store.
PersistentIdentifier PersistentModel::persistentModelID() const
{
    return {entityDescription().name, SqlSchema::identityKey(attributeValues().value(0))};
}

void PersistentModel::readStoredRow(StoredRow &row)
{
    const QVariantList &values = row.values();
    if (!row.sets()) {
        // A row that does not set only compares: the record stays as it is and the row is told
        // whether its values differ.
        row.note(attributeValues() != values);
        return;
    }
    applyAttributeValues(values);
    m_storedValues = values;
}

void PersistentModel::willChange()
{
    // A record read by its own readStoredRow() holds its stored values only as its members.
    if (m_context && m_storeState != StoreState::inserted && m_storedValues.isEmpty())
        m_storedValues = attributeValues();
}

void PersistentModel::didChange()
{
    // The context hears of the change before the signal goes out, so slots run after it has taken
    // note.
    if (m_context)
        m_context->modelDidChange(this);
    Q_EMIT changed();
}

#include "moc_PersistentModel.cpp"
