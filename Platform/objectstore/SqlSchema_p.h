// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Internal to the object store: the SQL form of a schema and of attribute values.

#include "objectstore/EntityDescription.h"

#include <QHash>
#include <QStringList>
#include <QUuid>

#include <functional>
#include <optional>

struct sqlite3;
struct sqlite3_stmt;

namespace SqlSchema
{
inline const QString metaTable = QStringLiteral("meta");
inline const QString configurationKey = QStringLiteral("configuration");
inline const QString versionKey = QStringLiteral("schemaVersion");
inline const QString entitiesKey = QStringLiteral("entities");
//! How long every connection waits for another one's lock: a commit of one large row.
constexpr int busyTimeoutMs = 5000;

//! Throws StoreError unless every table and column name is a plain lower-case identifier.
void checkIdentifiers(const SchemaDescription &schema);

/*!
 * Opens \a path (":memory:" for a store in memory) with SQLite's \a flags; the connection waits
 * busyTimeoutMs for another one's lock. Throws StoreError, \a failure followed by SQLite's reason.
 */
[[nodiscard]] sqlite3 *open(const QString &path, int flags, const QString &failure);

/*!
 * Runs one statement of \a sql on \a db with \a parameters bound as texts, handing each row to
 * \a row; the error's text when it fails, else nothing.
 */
[[nodiscard]] std::optional<QString> run(sqlite3 *db, const QString &sql, const QStringList &parameters = {},
                                         const std::function<void(sqlite3_stmt *)> &row = {});

//! WAL, full synchronisation: a commit survives a crash or power loss.
void configureFileConnection(sqlite3 *db, const QString &path);

//! Creates the tables, indexes and the recorded configuration and version in one transaction.
void create(sqlite3 *db, const SchemaDescription &schema, const QString &configurationName);

[[nodiscard]] QHash<QString, QString> readMeta(sqlite3 *db);
[[nodiscard]] QStringList columns(sqlite3 *db, const QString &table);
[[nodiscard]] QStringList expectedColumns(const EntityDescription &entity);

//! The comma-separated column list of \a entity, in attribute order.
[[nodiscard]] QString columnList(const EntityDescription &entity);

// The statements a container keeps prepared. Only names from the schema reach their text.
[[nodiscard]] QString insertStatement(const EntityDescription &entity);
[[nodiscard]] QString updateStatement(const EntityDescription &entity);
[[nodiscard]] QString deleteStatement(const EntityDescription &entity);
//! Every row with its rowid first, ordered by attribute \a sortIndex and then by rowid.
[[nodiscard]] QString selectStatement(const EntityDescription &entity, int sortIndex, SortOrder order);

//! The canonical upper-case text of \a uuid (36 characters, no braces) into \a out.
void formatUuid(const QUuid &uuid, char *out);
//! The key a record is known by: the canonical text of a uuid identity, else the value's text.
[[nodiscard]] QString identityKey(const QVariant &identity);

//! Binds \a value of an attribute of \a type to \a parameter (1-based); SQLITE_OK or an SQLite error.
//! Texts and bytes held by \a value are bound without copying: \a value must outlive the step.
[[nodiscard]] int bind(sqlite3_stmt *statement, int parameter, AttributeType type, const QVariant &value);
//! Whether the stored value of \a column of the current row fits \a attribute, without reading it out.
[[nodiscard]] bool fits(const AttributeDescription &attribute, sqlite3_stmt *statement, int column);
//! The text of a TEXT column.
[[nodiscard]] QString readText(sqlite3_stmt *statement, int column);
//! Whether a TEXT column holds \a text, read in place.
[[nodiscard]] bool textEquals(sqlite3_stmt *statement, int column, const QString &text);
//! The uuid a fitting uuid column holds.
[[nodiscard]] QUuid readUuid(sqlite3_stmt *statement, int column);
//! The time a fitting date column holds, in milliseconds since 1970 UTC.
[[nodiscard]] qint64 readMSecs(sqlite3_stmt *statement, int column);
//! Reads the typed value of \a column of the current row into \a value; false when the stored value does not fit.
[[nodiscard]] bool read(const AttributeDescription &attribute, sqlite3_stmt *statement, int column, QVariant &value);

//! Orders two typed values of an attribute of \a type: negative, zero or positive.
[[nodiscard]] int compare(AttributeType type, const QVariant &a, const QVariant &b);
} // namespace SqlSchema
