// SPDX-License-Identifier: GPL-3.0-or-later
#include "SqlSchema_p.h"

#include "text/Uuid.h"

#include "StoreError.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QSqlError>
#include <QUuid>

#include <cmath>

namespace
{
QString sqlType(AttributeType type)
{
    switch (type) {
    case AttributeType::uuid:
    case AttributeType::string:
        return QStringLiteral("TEXT");
    case AttributeType::date:
    case AttributeType::real:
        return QStringLiteral("REAL");
    case AttributeType::boolean:
    case AttributeType::integer64:
        return QStringLiteral("INTEGER");
    case AttributeType::bytes:
        return QStringLiteral("BLOB");
    }
    return QStringLiteral("BLOB");
}

void exec(QSqlQuery &query, const QString &sql)
{
    if (!query.exec(sql))
        throw StoreError(QStringLiteral("The store cannot be prepared: %1").arg(query.lastError().text()));
}

} // namespace

void SqlSchema::checkIdentifiers(const SchemaDescription &schema)
{
    static const QRegularExpression identifier(QStringLiteral("^[a-z][a-z0-9_]*$"));
    for (const EntityDescription *entity : schema.entities) {
        QStringList names = expectedColumns(*entity);
        names.append(entity->table);
        for (const QString &name : std::as_const(names)) {
            if (!identifier.match(name).hasMatch() || name == metaTable)
                throw StoreError(QStringLiteral("The schema names an unusable table or column \"%1\".").arg(name));
        }
        if (entity->attributes.isEmpty())
            throw StoreError(QStringLiteral("The entity %1 has no attributes.").arg(entity->name));
    }
}

void SqlSchema::configureFileConnection(QSqlDatabase &db, const QString &path)
{
    QSqlQuery query(db);
    if (!query.exec(QStringLiteral("PRAGMA journal_mode=WAL")) || !query.next()
        || query.value(0).toString().compare(QLatin1String("wal"), Qt::CaseInsensitive) != 0)
        throw StoreError(QStringLiteral("The store file %1 cannot use write-ahead logging: %2").arg(path, query.lastError().text()));
    query.finish();
    exec(query, QStringLiteral("PRAGMA synchronous=FULL"));
}

void SqlSchema::create(QSqlDatabase &db, const SchemaDescription &schema, const QString &configurationName)
{
    if (!db.transaction())
        throw StoreError(QStringLiteral("The store cannot be prepared: %1").arg(db.lastError().text()));
    try {
        QSqlQuery query(db);
        exec(query, QStringLiteral("CREATE TABLE %1 (key TEXT PRIMARY KEY NOT NULL, value TEXT NOT NULL)").arg(metaTable));
        QStringList entityNames;
        for (const EntityDescription *entity : schema.entities) {
            entityNames.append(entity->name);
            QStringList definitions;
            for (int i = 0; i < entity->attributes.size(); ++i) {
                const AttributeDescription &attribute = entity->attributes.at(i);
                QString definition = attribute.column + QLatin1Char(' ') + sqlType(attribute.type);
                if (i == 0)
                    definition += QStringLiteral(" PRIMARY KEY");
                if (!attribute.isOptional)
                    definition += QStringLiteral(" NOT NULL");
                definitions.append(definition);
            }
            exec(query, QStringLiteral("CREATE TABLE %1 (%2)").arg(entity->table, definitions.join(QStringLiteral(", "))));
            for (const QString &sortable : entity->sortableAttributes) {
                const int index = entity->indexOf(sortable);
                if (index <= 0)
                    continue;
                const QString column = entity->attributes.at(index).column;
                exec(query, QStringLiteral("CREATE INDEX %1_%2 ON %1 (%2)").arg(entity->table, column));
            }
        }
        const QList<std::pair<QString, QString>> meta{
            {configurationKey, configurationName},
            {versionKey, schema.version.toString()},
            {entitiesKey, entityNames.join(QLatin1Char(','))},
        };
        for (const auto &[key, value] : meta) {
            query.prepare(QStringLiteral("INSERT INTO %1 (key, value) VALUES (?, ?)").arg(metaTable));
            query.addBindValue(key);
            query.addBindValue(value);
            if (!query.exec())
                throw StoreError(QStringLiteral("The store cannot be prepared: %1").arg(query.lastError().text()));
        }
    } catch (...) {
        db.rollback();
        throw;
    }
    if (!db.commit()) {
        const QString text = db.lastError().text();
        db.rollback();
        throw StoreError(QStringLiteral("The store cannot be prepared: %1").arg(text));
    }
}

QHash<QString, QString> SqlSchema::readMeta(QSqlDatabase &db)
{
    QHash<QString, QString> meta;
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!query.exec(QStringLiteral("SELECT key, value FROM %1").arg(metaTable)))
        throw StoreError(QStringLiteral("The store's configuration cannot be read: %1").arg(query.lastError().text()));
    while (query.next())
        meta.insert(query.value(0).toString(), query.value(1).toString());
    return meta;
}

QStringList SqlSchema::columns(QSqlDatabase &db, const QString &table)
{
    QStringList names;
    QSqlQuery query(db);
    query.setForwardOnly(true);
    query.prepare(QStringLiteral("SELECT name FROM pragma_table_info(?) ORDER BY cid"));
    query.addBindValue(table);
    if (!query.exec())
        throw StoreError(QStringLiteral("The store's table %1 cannot be read: %2").arg(table, query.lastError().text()));
    while (query.next())
        names.append(query.value(0).toString());
    return names;
}

QStringList SqlSchema::expectedColumns(const EntityDescription &entity)
{
    QStringList names;
    for (const AttributeDescription &attribute : entity.attributes)
        names.append(attribute.column);
    return names;
}

QString SqlSchema::columnList(const EntityDescription &entity)
{
    return expectedColumns(entity).join(QStringLiteral(", "));
}

QVariant SqlSchema::toSql(AttributeType type, const QVariant &value)
{
    if (!value.isValid())
        return QVariant();
    switch (type) {
    case AttributeType::uuid:
        return value.toUuid().toString(QUuid::WithoutBraces).toUpper();
    case AttributeType::string: {
        // A null QString would be bound as SQL NULL; an empty text stays an empty text.
        const QString text = value.toString();
        return text.isNull() ? QStringLiteral("") : text;
    }
    case AttributeType::date:
        return double(value.toDateTime().toMSecsSinceEpoch()) / 1000.0;
    case AttributeType::boolean:
        return qint64(value.toBool() ? 1 : 0);
    case AttributeType::integer64:
        return value.toLongLong();
    case AttributeType::real:
        return value.toDouble();
    case AttributeType::bytes: {
        const QByteArray bytes = value.toByteArray();
        return bytes.isNull() ? QByteArray("", 0) : bytes;
    }
    }
    return QVariant();
}

std::optional<QVariant> SqlSchema::fromSql(const AttributeDescription &attribute, const QSqlQuery &query, int index)
{
    if (query.isNull(index)) {
        if (attribute.isOptional)
            return QVariant();
        return std::nullopt;
    }
    const QVariant value = query.value(index);
    const int id = value.metaType().id();
    const bool isText = id == QMetaType::QString;
    const bool isInteger = id == QMetaType::LongLong || id == QMetaType::Int;
    const bool isReal = id == QMetaType::Double;
    switch (attribute.type) {
    case AttributeType::uuid:
        if (const auto uuid = isText ? parseUuid(value.toString()) : std::nullopt)
            return QVariant::fromValue(*uuid);
        return std::nullopt;
    case AttributeType::string:
        return isText ? std::optional<QVariant>(value.toString()) : std::nullopt;
    case AttributeType::date: {
        if (!isReal && !isInteger)
            return std::nullopt;
        const double seconds = value.toDouble();
        if (!std::isfinite(seconds) || std::abs(seconds) > 1e14)
            return std::nullopt;
        return QDateTime::fromMSecsSinceEpoch(qint64(std::llround(seconds * 1000.0)), Qt::UTC);
    }
    case AttributeType::boolean:
        if (isInteger && (value.toLongLong() == 0 || value.toLongLong() == 1))
            return QVariant(value.toLongLong() == 1);
        return std::nullopt;
    case AttributeType::integer64:
        return isInteger ? std::optional<QVariant>(value.toLongLong()) : std::nullopt;
    case AttributeType::real:
        return isReal || isInteger ? std::optional<QVariant>(value.toDouble()) : std::nullopt;
    case AttributeType::bytes:
        if (id == QMetaType::QByteArray)
            return value.toByteArray();
        return std::nullopt;
    }
    return std::nullopt;
}

int SqlSchema::compare(AttributeType type, const QVariant &a, const QVariant &b)
{
    // Absent values come first, as SQLite orders NULL.
    if (!a.isValid() || !b.isValid())
        return int(a.isValid()) - int(b.isValid());
    auto order = [](const auto &x, const auto &y) { return x < y ? -1 : (y < x ? 1 : 0); };
    switch (type) {
    case AttributeType::uuid:
        return order(a.toUuid().toString(), b.toUuid().toString());
    case AttributeType::string:
        return order(a.toString(), b.toString());
    case AttributeType::date:
        return order(a.toDateTime().toMSecsSinceEpoch(), b.toDateTime().toMSecsSinceEpoch());
    case AttributeType::boolean:
        return order(int(a.toBool()), int(b.toBool()));
    case AttributeType::integer64:
        return order(a.toLongLong(), b.toLongLong());
    case AttributeType::real:
        return order(a.toDouble(), b.toDouble());
    case AttributeType::bytes:
        return order(a.toByteArray(), b.toByteArray());
    }
    return 0;
}
