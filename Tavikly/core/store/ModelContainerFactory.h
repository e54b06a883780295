// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "objectstore/ModelContainer.h"

#include <memory>

/*!
 * \brief Opens the application's one object store.
 *
 * make(false) opens (or creates) the store file under $XDG_DATA_HOME/com.zelmor.Tavik/;
 * make(true) makes a new, empty store in memory. Either throws StoreError when the container
 * cannot be made, leaving a file it could not use exactly as it found it, so the caller can
 * fall back to make(true). Each call makes a new container; nothing else happens.
 */
namespace ModelContainerFactory
{
[[nodiscard]] std::shared_ptr<ModelContainer> make(bool inMemory);
//! Where make(false) keeps the store.
[[nodiscard]] QString storeFilePath();
} // namespace ModelContainerFactory
