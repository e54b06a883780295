// SPDX-License-Identifier: GPL-3.0-or-later
#include "ModelContainerFactory.h"

#include "StoreError.h"
#include "TavikSchema.h"

#include <QStandardPaths>

QString ModelContainerFactory::storeFilePath()
{
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (data.isEmpty())
        return QString();
    return data + QStringLiteral("/com.zelmor.Tavik/") + TavikSchema::configurationName + QStringLiteral(".sqlite");
}

std::shared_ptr<ModelContainer> ModelContainerFactory::make(bool inMemory)
{
    StoreConfiguration configuration;
    configuration.name = TavikSchema::configurationName;
    configuration.isStoredInMemoryOnly = inMemory;
    if (!inMemory) {
        configuration.filePath = storeFilePath();
        if (configuration.filePath.isEmpty())
            throw StoreError(QStringLiteral("There is no folder for the application's data."));
    }
    return ModelContainer::open(TavikSchema::v1(), configuration);
}
