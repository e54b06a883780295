// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "objectstore/EntityDescription.h"

#include <QSqlDatabase>
#include <QString>

#include <memory>

//! Where a container keeps its store.
struct StoreConfiguration {
    QString name; //!< the configuration's name, recorded in the store and checked on opening
    bool isStoredInMemoryOnly = false;
    QString filePath; //!< the SQLite file; unused in memory
};

/*!
 * \brief One object store: an SQLite database holding the entities of one schema.
 *
 * A file store is opened in WAL mode; the file and its -wal and -shm companions are 0600.
 * Opening checks the file before writing to it: a file that is not an SQLite database, is
 * damaged, belongs to another configuration or records another schema version is refused
 * with a StoreError and left exactly as it was. A missing file, or an empty database, is
 * created with the schema. An in-memory store lives in the container's one connection and
 * is gone when the container is.
 *
 * Contexts (ModelContext) keep their container alive; the container closes and removes its
 * Qt SQL connection when the last of them is gone. Main thread only.
 */
class ModelContainer
{
public:
    //! Opens or creates the store; throws StoreError when it cannot.
    [[nodiscard]] static std::shared_ptr<ModelContainer> open(const SchemaDescription &schema,
                                                              const StoreConfiguration &configuration);
    ~ModelContainer();
    ModelContainer(const ModelContainer &) = delete;
    ModelContainer &operator=(const ModelContainer &) = delete;

    [[nodiscard]] const SchemaDescription &schema() const { return m_schema; }
    [[nodiscard]] const StoreConfiguration &configuration() const { return m_configuration; }
    //! The schema's entity named \a name, or nullptr.
    [[nodiscard]] const EntityDescription *entity(const QString &name) const;

private:
    friend class ModelContext;
    ModelContainer(const SchemaDescription &schema, const StoreConfiguration &configuration);
    void openFile();
    void openInMemory();
    [[nodiscard]] QSqlDatabase database() const;

    SchemaDescription m_schema;
    StoreConfiguration m_configuration;
    QString m_connectionName;
};
