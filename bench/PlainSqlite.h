// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What the store benchmarks' peer uses: SQLite's C interface, opened as Qt's driver opens the
// store's own connection, and the store itself on a file.

#include "objectstore/ModelContainer.h"
#include "ModelContainerFactory.h"

#include <QElapsedTimer>
#include <QFile>
#include <QString>

#include <sqlite3.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <memory>

//! Ends the benchmark with what failed, and SQLite's message when \a db is given.
[[noreturn]] inline void fail(const char *what, sqlite3 *db = nullptr)
{
    std::fprintf(stderr, "%s: %s%s%s\n", program_invocation_short_name, what, db ? ": " : "", db ? sqlite3_errmsg(db) : "");
    std::exit(1);
}

struct DbDeleter {
    void operator()(sqlite3 *db) const { sqlite3_close_v2(db); }
};
struct StatementDeleter {
    void operator()(sqlite3_stmt *statement) const { sqlite3_finalize(statement); }
};
using Db = std::unique_ptr<sqlite3, DbDeleter>;
using Statement = std::unique_ptr<sqlite3_stmt, StatementDeleter>;

//! Opened as Qt's driver opens the store's own connection: one thread, no SQLite mutex.
inline Db openPeer(const QString &path)
{
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr)
        != SQLITE_OK)
        fail("plain SQLite cannot open its file", db);
    return Db(db);
}

inline void exec(sqlite3 *db, const char *sql)
{
    if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
        fail(sql, db);
}

inline Statement prepare(sqlite3 *db, const char *sql)
{
    sqlite3_stmt *statement = nullptr;
    if (sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr) != SQLITE_OK)
        fail(sql, db);
    return Statement(statement);
}

inline void removeStore(const QString &path)
{
    for (const char *suffix : {"", "-wal", "-shm"})
        QFile::remove(path + QLatin1String(suffix));
}

inline std::shared_ptr<ModelContainer> openStore(const QString &path)
{
    return ModelContainer::open(ModelContainerFactory::schema(), {ModelContainerFactory::configurationName, false, path});
}

inline double elapsedMs(const QElapsedTimer &timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}
