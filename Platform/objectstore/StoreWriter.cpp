// SPDX-License-Identifier: GPL-3.0-or-later
#include "StoreWriter.h"

#include "ModelContainer.h"
#include "SqlSchema_p.h"
#include "StoreError.h"

#include <QFileInfo>

#include <sqlite3.h>

namespace
{
//! A statement prepared for one write, finalised when the write ends (also by an exception).
class Prepared
{
public:
    Prepared(sqlite3 *db, const QString &sql)
    {
        const QByteArray text = sql.toUtf8();
        if (sqlite3_prepare_v2(db, text.constData(), int(text.size()), &m_statement, nullptr) != SQLITE_OK)
            throw StoreError(QStringLiteral("The store cannot prepare \"%1\": %2").arg(sql, QString::fromUtf8(sqlite3_errmsg(db))));
    }
    ~Prepared() { sqlite3_finalize(m_statement); }
    Prepared(const Prepared &) = delete;
    Prepared &operator=(const Prepared &) = delete;
    [[nodiscard]] sqlite3_stmt *get() const { return m_statement; }

private:
    sqlite3_stmt *m_statement = nullptr;
};
} // namespace

std::unique_ptr<StoreWriter> StoreWriter::forContainer(const ModelContainer &container)
{
    if (container.configuration().isStoredInMemoryOnly)
        return nullptr;
    return std::unique_ptr<StoreWriter>(new StoreWriter(QFileInfo(container.configuration().filePath).absoluteFilePath()));
}

StoreWriter::StoreWriter(const QString &path)
    : m_path(path)
{
}

StoreWriter::~StoreWriter()
{
    sqlite3_close_v2(m_handle);
}

void StoreWriter::open()
{
    if (m_handle)
        return;
    // The container made the file, checked it and set it to write-ahead logging; the writer never
    // creates one.
    sqlite3 *db = SqlSchema::open(m_path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOFOLLOW,
                                  QStringLiteral("The store file %1 cannot be opened for writing: ").arg(m_path));
    // Synchronisation is the connection's own setting: a commit here is as durable as the main one's.
    if (const std::optional<QString> error = SqlSchema::run(db, QStringLiteral("PRAGMA synchronous=FULL"))) {
        sqlite3_close(db);
        throw StoreError(QStringLiteral("The store file %1 cannot be set to full synchronisation: %2").arg(m_path, *error));
    }
    m_handle = db;
}

std::optional<std::vector<qint64>> StoreWriter::write(const EntityDescription &entity, const std::vector<QVariantList> &insertions,
                                                      const QVariantList &deletions, const std::function<bool()> &wanted)
{
    open();
    const auto error = [this](const QString &what) {
        return StoreError(QStringLiteral("The store could not save %1: %2").arg(what, QString::fromUtf8(sqlite3_errmsg(m_handle))));
    };
    // IMMEDIATE: the write lock is taken (or waited for) now, not half-way through.
    if (sqlite3_exec(m_handle, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK)
        throw error(entity.name);
    std::vector<qint64> rowids;
    try {
        if (!deletions.isEmpty()) {
            Prepared remove(m_handle, SqlSchema::deleteStatement(entity));
            for (const QVariant &identity : deletions) {
                int status = SqlSchema::bind(remove.get(), 1, entity.attributes.at(0).type, identity);
                if (status == SQLITE_OK)
                    status = sqlite3_step(remove.get());
                if (status != SQLITE_DONE)
                    throw error(entity.name);
                sqlite3_reset(remove.get());
            }
        }
        if (!insertions.empty()) {
            Prepared insert(m_handle, SqlSchema::insertStatement(entity));
            for (const QVariantList &values : insertions) {
                int status = SQLITE_OK;
                for (int i = 0; i < int(entity.attributes.size()) && status == SQLITE_OK; ++i)
                    status = SqlSchema::bind(insert.get(), i + 1, entity.attributes.at(i).type, i < values.size() ? values.at(i) : QVariant());
                if (status == SQLITE_OK)
                    status = sqlite3_step(insert.get());
                if (status != SQLITE_DONE)
                    throw error(entity.name);
                rowids.push_back(sqlite3_last_insert_rowid(m_handle));
                sqlite3_reset(insert.get());
                sqlite3_clear_bindings(insert.get());
            }
        }
        if (wanted && !wanted()) {
            sqlite3_exec(m_handle, "ROLLBACK", nullptr, nullptr, nullptr);
            return std::nullopt;
        }
        if (sqlite3_exec(m_handle, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
            throw error(QStringLiteral("its changes"));
    } catch (...) {
        if (!sqlite3_get_autocommit(m_handle))
            sqlite3_exec(m_handle, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
    return rowids;
}
