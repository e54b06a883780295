// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "objectstore/ModelContainer.h"

#include <memory>

/*!
 * \brief Opens the application's one object store, configuration "TavikSchemaV1", version 1.0.0.
 *
 * The entities are not known here: the feature packages contribute the records they keep, once,
 * before the store is first opened, and the store holds them in the order given (the order is
 * part of the stored file). make(false) opens (or creates) the store file under
 * $XDG_DATA_HOME/com.zelmor.Tavik/; make(true) makes a new, empty store in memory. Either throws
 * StoreError when the container cannot be made, leaving a file it could not use exactly as it
 * found it, so the caller can fall back to make(true). Each call makes a new container; nothing
 * else happens.
 */
namespace ModelContainerFactory
{
inline const QString configurationName = QStringLiteral("TavikSchemaV1");

//! The stored entities, in schema order. Main thread, before the first make().
void setEntities(const QList<const EntityDescription *> &entities);
//! The schema of the registered entities.
[[nodiscard]] const SchemaDescription &schema();

//! Throws StoreError when no entity has been registered, as well as when the container fails.
[[nodiscard]] std::shared_ptr<ModelContainer> make(bool inMemory);
//! Where make(false) keeps the store.
[[nodiscard]] QString storeFilePath();
} // namespace ModelContainerFactory
