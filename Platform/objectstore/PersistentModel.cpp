// SPDX-License-Identifier: GPL-3.0-or-later
#include "PersistentModel.h"

#include "ModelContext.h"

#include <QHash>
#include <QUuid>

size_t qHash(const PersistentIdentifier &id, size_t seed) noexcept
{
    return qHashMulti(seed, id.entityName, id.key);
}

PersistentModel::~PersistentModel() = default;

PersistentIdentifier PersistentModel::persistentModelID() const
{
    const EntityDescription &entity = entityDescription();
    const QVariant identity = attributeValues().value(0);
    const QString key = identity.metaType() == QMetaType::fromType<QUuid>()
        ? identity.toUuid().toString(QUuid::WithoutBraces).toUpper()
        : identity.toString();
    return {entity.name, key};
}

void PersistentModel::didChange()
{
    if (m_context)
        m_context->modelDidChange(this);
    Q_EMIT changed();
}

#include "moc_PersistentModel.cpp"
