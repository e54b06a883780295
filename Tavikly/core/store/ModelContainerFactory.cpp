// SPDX-License-Identifier: GPL-3.0-or-later
#include "ModelContainerFactory.h"

#include "objectstore/StoreError.h"

#include <QStandardPaths>

namespace
{
// Keeps one process-wide schema, version 1.0.0 and without entities at first, and opens object
// stores from it. setEntities() fills the schema and make() throws while it is empty, so
// registration has to come first. For a store on disk, storeFilePath() reports a missing data
// folder as an empty string, which make() turns into a StoreError.
SchemaDescription &registered()
{
    static SchemaDescription schema{QVersionNumber(1, 0, 0), {}};
    return schema;
}
} // namespace

void ModelContainerFactory::setEntities(const QList<const EntityDescription *> &entities)
{
    // Replaces the whole list instead of adding to it. Only pointers are kept, so the descriptions
    // must live as long as the schema is used.
    registered().entities = entities;
}

const SchemaDescription &ModelContainerFactory::schema()
{
    return registered();
}

QString ModelContainerFactory::storeFilePath()
{
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (data.isEmpty())
        return QString();
    return data + QStringLiteral("/com.zelmor.Tavik/") + configurationName + QStringLiteral(".sqlite");
}

std::shared_ptr<ModelContainer> ModelContainerFactory::make(bool inMemory)
{
    // An empty schema would open an existing file as a store of nothing and hide every record.
    if (registered().entities.isEmpty())
        throw StoreError(QStringLiteral("No stored records are registered, so the store was not opened."));
    StoreConfiguration configuration;
    configuration.name = configurationName;
    configuration.isStoredInMemoryOnly = inMemory;
    if (!inMemory) {
        configuration.filePath = storeFilePath();
        if (configuration.filePath.isEmpty())
            throw StoreError(QStringLiteral("There is no folder for the application's data."));
    }
    return ModelContainer::open(registered(), configuration);
}
