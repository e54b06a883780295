// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ModelContainerFactory.h"

/*!
 * The application's store as it holds the records of \a Packages alone: their contributions are
 * registered in the order given, the way the application registers every package's, and the store
 * opened through the application's factory (in memory, or its file under $XDG_DATA_HOME).
 */
template<typename... Packages>
[[nodiscard]] std::shared_ptr<ModelContainer> packageStore(bool inMemory)
{
    QList<const EntityDescription *> entities;
    (entities.append(Packages().storedEntities()), ...);
    ModelContainerFactory::setEntities(entities);
    return ModelContainerFactory::make(inMemory);
}
