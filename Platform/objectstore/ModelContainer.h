// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "objectstore/EntityDescription.h"

#include <QString>

#include <memory>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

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
 * Contexts (ModelContext) keep their container alive; the container closes its SQLite
 * connection when the last of them is gone. Contexts read and write through statements
 * the container prepares once on that connection's SQLite handle and keeps. Main thread only.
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
    enum class Statement { begin, commit, rollback, insert, update, remove, select };
    struct StatementFinalizer {
        void operator()(sqlite3_stmt *statement) const;
    };
    struct PreparedStatement {
        Statement kind;
        const EntityDescription *entity;
        int sortIndex;
        SortOrder order;
        std::unique_ptr<sqlite3_stmt, StatementFinalizer> statement;
    };

    ModelContainer(const SchemaDescription &schema, const StoreConfiguration &configuration);
    void openFile();
    void openInMemory();

    [[nodiscard]] sqlite3 *handle() const { return m_handle; }
    [[nodiscard]] qsizetype lastRowCount(const EntityDescription *entity) const
    {
        for (const auto &[of, count] : m_rowCounts) {
            if (of == entity)
                return count;
        }
        return 0;
    }
    void setLastRowCount(const EntityDescription *entity, qsizetype count)
    {
        for (auto &[of, kept] : m_rowCounts) {
            if (of == entity) {
                kept = count;
                return;
            }
        }
        m_rowCounts.emplace_back(entity, count);
    }
    /*!
     * The kept statement of \a kind (for \a entity; a select ordered by \a sortIndex in \a order),
     * prepared on first use. It is reset and has no bindings when handed out, and must be so again
     * when its user is done. Throws StoreError when it cannot be prepared.
     */
    [[nodiscard]] sqlite3_stmt *statement(Statement kind, const EntityDescription *entity = nullptr, int sortIndex = 0,
                                          SortOrder order = SortOrder::forward);

    SchemaDescription m_schema;
    StoreConfiguration m_configuration;
    sqlite3 *m_handle = nullptr;
    std::vector<PreparedStatement> m_statements;
    //! How many rows the last fetch of each entity read, so the next one sizes its lists once.
    std::vector<std::pair<const EntityDescription *, qsizetype>> m_rowCounts;
};
