// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Internal to the object store: the SQL form of a schema and of attribute values.

#include "objectstore/EntityDescription.h"

#include <QHash>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStringList>

#include <optional>

namespace SqlSchema
{
inline const QString metaTable = QStringLiteral("meta");
inline const QString configurationKey = QStringLiteral("configuration");
inline const QString versionKey = QStringLiteral("schemaVersion");
inline const QString entitiesKey = QStringLiteral("entities");

//! Throws StoreError unless every table and column name is a plain lower-case identifier.
void checkIdentifiers(const SchemaDescription &schema);

//! WAL, full synchronisation: a commit survives a crash or power loss.
void configureFileConnection(QSqlDatabase &db, const QString &path);

//! Creates the tables, indexes and the recorded configuration and version in one transaction.
void create(QSqlDatabase &db, const SchemaDescription &schema, const QString &configurationName);

[[nodiscard]] QHash<QString, QString> readMeta(QSqlDatabase &db);
[[nodiscard]] QStringList columns(QSqlDatabase &db, const QString &table);
[[nodiscard]] QStringList expectedColumns(const EntityDescription &entity);

//! The comma-separated column list of \a entity, in attribute order.
[[nodiscard]] QString columnList(const EntityDescription &entity);

//! The value to bind for \a value of an attribute of \a type.
[[nodiscard]] QVariant toSql(AttributeType type, const QVariant &value);
//! The typed value of column \a index of the current row, or nothing when the stored value does not fit.
[[nodiscard]] std::optional<QVariant> fromSql(const AttributeDescription &attribute, const QSqlQuery &query, int index);

//! Orders two typed values of an attribute of \a type: negative, zero or positive.
[[nodiscard]] int compare(AttributeType type, const QVariant &a, const QVariant &b);
} // namespace SqlSchema
