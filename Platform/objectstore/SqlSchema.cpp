// SPDX-License-Identifier: GPL-3.0-or-later
#include "SqlSchema_p.h"

#include "text/Uuid.h"

#include "StoreError.h"

#include <QDateTime>
#include <QFile>
#include <QUuid>

#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <tuple>
#include <vector>

namespace
{
// Gives the column type for an attribute. Dates are REAL because bind() writes them as seconds
// with a fraction, booleans INTEGER because they are written as 0 or 1.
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

// Runs a statement whose rows do not matter and turns the error text that run() returns into a
// StoreError, so a sequence of steps stops at the first failure.
void exec(sqlite3 *db, const QString &sql, const QStringList &parameters = {})
{
    if (const std::optional<QString> error = SqlSchema::run(db, sql, parameters))
        throw StoreError(QStringLiteral("The store cannot be prepared: %1").arg(*error));
}

// A lower-case letter, then lower-case letters, digits and underscores. Checked by hand: a
// regular expression here would load and run the pattern compiler at every start.
bool isIdentifier(const QString &name)
{
    const auto lower = [](QChar c) { return c >= u'a' && c <= u'z'; };
    return !name.isEmpty() && lower(name.front()) && std::all_of(name.cbegin(), name.cend(), [&](QChar c) {
        return lower(c) || (c >= u'0' && c <= u'9') || c == u'_';
    });
}

} // namespace

// Table and column names cannot be bound as parameters, so the functions below paste them into the
// SQL text. This check has to pass before a schema's names are used that way.
void SqlSchema::checkIdentifiers(const SchemaDescription &schema)
{
    for (const EntityDescription *entity : schema.entities) {
        QStringList names = expectedColumns(*entity);
        names.append(entity->table);
        for (const QString &name : std::as_const(names)) {
            if (!isIdentifier(name) || name == metaTable)
                throw StoreError(QStringLiteral("The schema names an unusable table or column \"%1\".").arg(name));
        }
        // The first attribute is the primary key, and the update and delete statements take it
        // with first(), which needs a list that is not empty.
        if (entity->attributes.isEmpty())
            throw StoreError(QStringLiteral("The entity %1 has no attributes.").arg(entity->name));
    }
}

// Prepares, binds and steps one statement, calling the row callback for each result row. Returns
// nothing on success and SQLite's message on failure; it does not throw for SQL errors itself.
// Pointers a callback reads from the statement hold only until the next step.
std::optional<QString> SqlSchema::run(sqlite3 *db, const QString &sql, const QStringList &parameters,
                                      const std::function<void(sqlite3_stmt *)> &row)
{
    const QByteArray text = sql.toUtf8();
    sqlite3_stmt *statement = nullptr;
    if (sqlite3_prepare_v2(db, text.constData(), int(text.size()), &statement, nullptr) != SQLITE_OK) {
        sqlite3_finalize(statement);
        return QString::fromUtf8(sqlite3_errmsg(db));
    }
    // SQLITE_STATIC makes SQLite borrow the bytes instead of copying them, so this vector must
    // outlive the stepping below.
    std::vector<QByteArray> values;
    values.reserve(parameters.size());
    for (qsizetype i = 0; i < parameters.size(); ++i) {
        values.push_back(parameters.at(i).toUtf8());
        // SQLite counts parameters from 1, the list from 0.
        sqlite3_bind_text(statement, int(i + 1), values.back().constData(), int(values.back().size()), SQLITE_STATIC);
    }
    int status = SQLITE_ROW;
    while ((status = sqlite3_step(statement)) == SQLITE_ROW) {
        if (row)
            row(statement);
    }
    // The message belongs to the connection and later calls can replace it, so it is copied before
    // the statement is finalized.
    std::optional<QString> error;
    if (status != SQLITE_DONE)
        error = QString::fromUtf8(sqlite3_errmsg(db));
    sqlite3_finalize(statement);
    return error;
}

// Opens a connection that the caller then owns and must close. The failure text is put in front of
// SQLite's reason in the exception.
sqlite3 *SqlSchema::open(const QString &path, int flags, const QString &failure)
{
    sqlite3 *db = nullptr;
    const int status = sqlite3_open_v2(QFile::encodeName(path).constData(), &db, flags, nullptr);
    if (status != SQLITE_OK) {
        // A failed open usually still yields a handle, which carries the detailed message and has
        // to be closed. Without a handle only the status code can be put into words, and closing
        // null does nothing.
        const QString reason = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(status));
        sqlite3_close(db);
        throw StoreError(failure + reason);
    }
    // With a timeout, a statement that meets another connection's lock waits and retries for this
    // long before it fails as busy.
    sqlite3_busy_timeout(db, busyTimeoutMs);
    return db;
}

void SqlSchema::configureFileConnection(sqlite3 *db, const QString &path)
{
    QString mode;
    const std::optional<QString> error = run(db, QStringLiteral("PRAGMA journal_mode=WAL"), {}, [&](sqlite3_stmt *row) { mode = readText(row, 0); });
    if (error || mode.compare(QLatin1String("wal"), Qt::CaseInsensitive) != 0)
        throw StoreError(QStringLiteral("The store file %1 cannot use write-ahead logging: %2").arg(path, error.value_or(mode)));
    // In WAL mode, FULL syncs the log at each commit, so a committed transaction also survives a
    // power loss; NORMAL could lose the latest ones.
    exec(db, QStringLiteral("PRAGMA synchronous=FULL"));
}

// Creates the meta table, the entity tables with their indexes and the meta rows in one
// transaction, so another connection sees either a complete store or none of it.
void SqlSchema::create(sqlite3 *db, const SchemaDescription &schema, const QString &configurationName)
{
    exec(db, QStringLiteral("BEGIN"));
    try {
        exec(db, QStringLiteral("CREATE TABLE %1 (key TEXT PRIMARY KEY NOT NULL, value TEXT NOT NULL)").arg(metaTable));
        QStringList entityNames;
        for (const EntityDescription *entity : schema.entities) {
            entityNames.append(entity->name);
            QStringList definitions;
            for (int i = 0; i < entity->attributes.size(); ++i) {
                const AttributeDescription &attribute = entity->attributes.at(i);
                // A required uuid in column id, standing first, becomes "id TEXT PRIMARY KEY NOT
                // NULL".
                QString definition = attribute.column + QLatin1Char(' ') + sqlType(attribute.type);
                if (i == 0)
                    definition += QStringLiteral(" PRIMARY KEY");
                // This matters for the primary key too: SQLite accepts NULL in a primary key that
                // is not INTEGER unless the column forbids it.
                if (!attribute.isOptional)
                    definition += QStringLiteral(" NOT NULL");
                definitions.append(definition);
            }
            exec(db, QStringLiteral("CREATE TABLE %1 (%2)").arg(entity->table, definitions.join(QStringLiteral(", "))));
            for (const QString &sortable : entity->sortableAttributes) {
                const int index = entity->indexOf(sortable);
                // The attribute at index 0 is the primary key, which SQLite can already search and
                // order by; a negative index has no column to take.
                if (index <= 0)
                    continue;
                const QString column = entity->attributes.at(index).column;
                // For table notes and column title this creates the index notes_title on notes
                // (title).
                exec(db, QStringLiteral("CREATE INDEX %1_%2 ON %1 (%2)").arg(entity->table, column));
            }
        }
        const QList<std::pair<QString, QString>> meta{
            {configurationKey, configurationName},
            {versionKey, schema.version.toString()},
            {entitiesKey, entityNames.join(QLatin1Char(','))},
        };
        for (const auto &[key, value] : meta)
            exec(db, QStringLiteral("INSERT INTO %1 (key, value) VALUES (?, ?)").arg(metaTable), {key, value});
        exec(db, QStringLiteral("COMMIT"));
    } catch (...) {
        // Nothing of a store half made stays: a failed COMMIT leaves the transaction open too.
        if (!sqlite3_get_autocommit(db))
            sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        // The first error goes on to the caller; the result of the rollback is ignored so that it
        // cannot hide it.
        throw;
    }
}

// Returns the meta rows by key. A database without the meta table makes the query fail and so
// throws, while an empty table gives an empty hash.
QHash<QString, QString> SqlSchema::readMeta(sqlite3 *db)
{
    QHash<QString, QString> meta;
    if (const std::optional<QString> error = run(db, QStringLiteral("SELECT key, value FROM %1").arg(metaTable), {},
                                                 [&](sqlite3_stmt *row) { meta.insert(readText(row, 0), readText(row, 1)); }))
        throw StoreError(QStringLiteral("The store's configuration cannot be read: %1").arg(*error));
    return meta;
}

QStringList SqlSchema::columns(sqlite3 *db, const QString &table)
{
    QStringList names;
    if (const std::optional<QString> error = run(db, QStringLiteral("SELECT name FROM pragma_table_info(?) ORDER BY cid"), {table},
                                                 [&](sqlite3_stmt *row) { names.append(readText(row, 0)); }))
        throw StoreError(QStringLiteral("The store's table %1 cannot be read: %2").arg(table, *error));
    return names;
}

// Lists the columns in attribute order, which is also the order create() defines them in, so the
// result can be compared directly with columns().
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

// Attribute i belongs to parameter i + 1: with the columns id and title the text ends in "(id,
// title) VALUES (?, ?)".
QString SqlSchema::insertStatement(const EntityDescription &entity)
{
    QStringList placeholders;
    for (qsizetype i = 0; i < entity.attributes.size(); ++i)
        placeholders.append(QStringLiteral("?"));
    return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(entity.table, columnList(entity), placeholders.join(QStringLiteral(", ")));
}

// The identity is left out of the assignments and comes last. With id, title and body the text is
// "SET title = ?, body = ? WHERE id = ?", so attributes 1 and 2 keep their index as parameter
// number and the identity is parameter 3.
QString SqlSchema::updateStatement(const EntityDescription &entity)
{
    QStringList assignments;
    for (qsizetype i = 1; i < entity.attributes.size(); ++i)
        assignments.append(entity.attributes.at(i).column + QStringLiteral(" = ?"));
    return QStringLiteral("UPDATE %1 SET %2 WHERE %3 = ?")
        .arg(entity.table, assignments.join(QStringLiteral(", ")), entity.attributes.first().column);
}

QString SqlSchema::deleteStatement(const EntityDescription &entity)
{
    return QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(entity.table, entity.attributes.first().column);
}

// Column 0 of the result is the rowid, which moves attribute i to column i + 1. Rows with equal
// sort values follow their rowid in the same direction, so the order is fully determined and
// descending is the exact reverse of ascending.
QString SqlSchema::selectStatement(const EntityDescription &entity, int sortIndex, SortOrder order)
{
    const QString direction = order == SortOrder::forward ? QStringLiteral("ASC") : QStringLiteral("DESC");
    return QStringLiteral("SELECT rowid, %1 FROM %2 ORDER BY %3 %4, rowid %4")
        .arg(columnList(entity), entity.table, entity.attributes.at(sortIndex).column, direction);
}

// Writes exactly 36 characters, 32 hex digits and 4 hyphens, and no terminating zero; the buffer
// must have room for them and callers must pass the length on.
void SqlSchema::formatUuid(const QUuid &uuid, char *out)
{
    static constexpr char digits[] = "0123456789ABCDEF";
    auto put = [&out](quint64 value, int nibbles) {
        // Takes the highest nibble first: 0xAB with 2 nibbles gives A at shift 4, then B at shift
        // 0. The pointer is captured by reference, so each call continues where the last one
        // ended.
        for (int shift = (nibbles - 1) * 4; shift >= 0; shift -= 4)
            *out++ = digits[(value >> shift) & 0xf];
    };
    put(uuid.data1, 8);
    *out++ = '-';
    put(uuid.data2, 4);
    *out++ = '-';
    put(uuid.data3, 4);
    *out++ = '-';
    // The fourth group joins the first two bytes of data4, so 0x9A and 0x3C give 9A3C; the other
    // six bytes form the last group of 12 digits.
    put(quint64(uuid.data4[0]) << 8 | uuid.data4[1], 4);
    *out++ = '-';
    for (int i = 2; i < 8; ++i)
        put(uuid.data4[i], 2);
}

// Gives a uuid the same upper-case text that bind() stores, so the key can be matched with the
// column's text. Other types use their plain string form.
QString SqlSchema::identityKey(const QVariant &identity)
{
    if (identity.metaType() != QMetaType::fromType<QUuid>())
        return identity.toString();
    char text[36];
    formatUuid(*static_cast<const QUuid *>(identity.constData()), text);
    return QString::fromLatin1(text, sizeof text);
}

namespace
{
// Points at the value inside the variant without copying it, or is null when the variant holds
// another type. The pointer is good only while the variant lives unchanged.
template<typename T>
const T *held(const QVariant &value)
{
    return value.metaType() == QMetaType::fromType<T>() ? static_cast<const T *>(value.constData()) : nullptr;
}

bool isAscii(const char *text, int size)
{
    // A high bit in any byte survives the OR: the UTF-8 bytes C3 A9 of an accented letter give
    // 0xEB, which is not below 0x80. With size 0 the pointer is not read, so it may be null.
    unsigned char any = 0;
    for (int i = 0; i < size; ++i)
        any |= static_cast<unsigned char>(text[i]);
    return any < 0x80;
}
} // namespace

QString SqlSchema::readText(sqlite3_stmt *statement, int column)
{
    const auto *utf8 = reinterpret_cast<const char *>(sqlite3_column_text(statement, column));
    // The size has to be asked for after the text, since it counts the bytes of the form the value
    // was last converted to.
    const int size = sqlite3_column_bytes(statement, column);
    if (isAscii(utf8, size))
        return QString::fromLatin1(utf8, size);
    // Anything else as SQLite converts it back to the UTF-16 it was bound as.
    const auto *utf16 = static_cast<const QChar *>(sqlite3_column_text16(statement, column));
    // The size is in bytes, so 6 bytes make 3 UTF-16 units. The UTF-16 call may also have
    // invalidated the UTF-8 pointer, which is not used after it.
    return QString(utf16, sqlite3_column_bytes16(statement, column) / qsizetype(sizeof(QChar)));
}

// Compares in place, taking the same two routes as readText(), so no QString is built for the
// column.
bool SqlSchema::textEquals(sqlite3_stmt *statement, int column, const QString &text)
{
    const auto *utf8 = reinterpret_cast<const char *>(sqlite3_column_text(statement, column));
    const int size = sqlite3_column_bytes(statement, column);
    if (isAscii(utf8, size))
        return QLatin1String(utf8, size) == text;
    const auto *utf16 = static_cast<const QChar *>(sqlite3_column_text16(statement, column));
    return QStringView(utf16, sqlite3_column_bytes16(statement, column) / qsizetype(sizeof(QChar))) == text;
}

// Binds one value and returns SQLite's result code, which the caller has to check. Texts and byte
// arrays held by the variant itself are borrowed, so the variant must stay alive and unchanged
// until the statement has run or the parameter is bound again.
int SqlSchema::bind(sqlite3_stmt *statement, int parameter, AttributeType type, const QVariant &value)
{
    if (!value.isValid())
        return sqlite3_bind_null(statement, parameter);
    switch (type) {
    case AttributeType::uuid: {
        char text[36];
        formatUuid(value.toUuid(), text);
        // The buffer ends with this block, so SQLite must take its own copy.
        return sqlite3_bind_text(statement, parameter, text, sizeof text, SQLITE_TRANSIENT);
    }
    case AttributeType::string: {
        // An empty text stays an empty text, never SQL NULL.
        if (const QString *text = held<QString>(value); text && !text->isEmpty())
            return sqlite3_bind_text64(statement, parameter, reinterpret_cast<const char *>(text->constData()),
                                       sqlite3_uint64(text->size()) * sizeof(QChar), SQLITE_STATIC, SQLITE_UTF16);
        // Reached for an empty text or a variant of another type. The converted string is local,
        // hence the copying bind below instead of the borrowing one above.
        const QString text = value.toString();
        if (text.isEmpty())
            return sqlite3_bind_text(statement, parameter, "", 0, SQLITE_STATIC);
        return sqlite3_bind_text64(statement, parameter, reinterpret_cast<const char *>(text.constData()),
                                   sqlite3_uint64(text.size()) * sizeof(QChar), SQLITE_TRANSIENT, SQLITE_UTF16);
    }
    case AttributeType::date:
        // Dates are stored as seconds since the epoch: 1500 ms becomes 1.5. readMSecs() is the
        // inverse.
        return sqlite3_bind_double(statement, parameter, double(value.toDateTime().toMSecsSinceEpoch()) / 1000.0);
    case AttributeType::boolean:
        return sqlite3_bind_int64(statement, parameter, value.toBool() ? 1 : 0);
    case AttributeType::integer64:
        return sqlite3_bind_int64(statement, parameter, value.toLongLong());
    case AttributeType::real:
        return sqlite3_bind_double(statement, parameter, value.toDouble());
    case AttributeType::bytes: {
        // Empty bytes stay an empty blob, never SQL NULL.
        if (const QByteArray *bytes = held<QByteArray>(value); bytes && !bytes->isEmpty())
            return sqlite3_bind_blob64(statement, parameter, bytes->constData(), sqlite3_uint64(bytes->size()), SQLITE_STATIC);
        const QByteArray bytes = value.toByteArray();
        if (bytes.isEmpty())
            return sqlite3_bind_zeroblob(statement, parameter, 0);
        return sqlite3_bind_blob64(statement, parameter, bytes.constData(), sqlite3_uint64(bytes.size()), SQLITE_TRANSIENT);
    }
    }
    return sqlite3_bind_null(statement, parameter);
}

// SQLite's column types are only a preference and a row can hold another kind of value, so the
// storage class is checked before anything converts it. NULL fits only an optional attribute.
bool SqlSchema::fits(const AttributeDescription &attribute, sqlite3_stmt *statement, int column)
{
    const int storage = sqlite3_column_type(statement, column);
    if (storage == SQLITE_NULL)
        return attribute.isOptional;
    const bool isNumber = storage == SQLITE_INTEGER || storage == SQLITE_FLOAT;
    switch (attribute.type) {
    case AttributeType::uuid:
        // The length is tested first because the parser is handed exactly 36 bytes.
        return storage == SQLITE_TEXT && sqlite3_column_bytes(statement, column) == 36
            && parseUuid(QLatin1String(reinterpret_cast<const char *>(sqlite3_column_text(statement, column)), 36)).has_value();
    case AttributeType::string:
        return storage == SQLITE_TEXT;
    case AttributeType::date: {
        if (!isNumber)
            return false;
        const double seconds = sqlite3_column_double(statement, column);
        // The bound keeps readMSecs() in range: 1e14 seconds are 1e17 ms, well below the qint64
        // limit of about 9.2e18. Infinities are refused as well.
        return std::isfinite(seconds) && std::abs(seconds) <= 1e14;
    }
    case AttributeType::boolean: {
        // Any storage other than an integer becomes -1 and so fails the test below.
        const qint64 number = storage == SQLITE_INTEGER ? sqlite3_column_int64(statement, column) : -1;
        return number == 0 || number == 1;
    }
    case AttributeType::integer64:
        return storage == SQLITE_INTEGER;
    case AttributeType::real:
        // A whole number stored as an integer is accepted too; reading it as a double converts it.
        return isNumber;
    case AttributeType::bytes:
        return storage == SQLITE_BLOB;
    }
    return false;
}

// Call this only on a column that fits() accepted as a uuid, since it takes 36 bytes without
// looking at the length.
QUuid SqlSchema::readUuid(sqlite3_stmt *statement, int column)
{
    return parseUuid(QLatin1String(reinterpret_cast<const char *>(sqlite3_column_text(statement, column)), 36)).value_or(QUuid());
}

qint64 SqlSchema::readMSecs(sqlite3_stmt *statement, int column)
{
    // Rounding is needed to get the stored millisecond back: 1001 ms is stored as 1.001, and 1.001
    // * 1000 comes out just below 1001, which truncation would turn into 1000.
    return qint64(std::llround(sqlite3_column_double(statement, column) * 1000.0));
}

// Reads one column into a variant of the attribute's type. When the column does not fit, it
// returns false and leaves the value untouched; a NULL that is allowed becomes an invalid variant,
// which bind() writes as NULL again.
bool SqlSchema::read(const AttributeDescription &attribute, sqlite3_stmt *statement, int column, QVariant &value)
{
    if (!fits(attribute, statement, column))
        return false;
    if (sqlite3_column_type(statement, column) == SQLITE_NULL) {
        value = QVariant();
        return true;
    }
    switch (attribute.type) {
    case AttributeType::uuid:
        value = QVariant::fromValue(readUuid(statement, column));
        return true;
    case AttributeType::string:
        value = readText(statement, column);
        return true;
    case AttributeType::date:
        value = QDateTime::fromMSecsSinceEpoch(readMSecs(statement, column), Qt::UTC);
        return true;
    case AttributeType::boolean:
        value = sqlite3_column_int64(statement, column) == 1;
        return true;
    case AttributeType::integer64:
        value = qint64(sqlite3_column_int64(statement, column));
        return true;
    case AttributeType::real:
        value = sqlite3_column_double(statement, column);
        return true;
    case AttributeType::bytes:
        // An empty blob still gives a valid variant holding an empty array, so it stays distinct
        // from NULL.
        value = QByteArray(static_cast<const char *>(sqlite3_column_blob(statement, column)), sqlite3_column_bytes(statement, column));
        return true;
    }
    return false;
}

// Returns -1, 0 or 1 for a before, equal to or after b. Both values are read as the given
// attribute type.
int SqlSchema::compare(AttributeType type, const QVariant &a, const QVariant &b)
{
    // Absent values come first, as SQLite orders NULL.
    if (!a.isValid() || !b.isValid())
        return int(a.isValid()) - int(b.isValid());
    auto order = [](const auto &x, const auto &y) { return x < y ? -1 : (y < x ? 1 : 0); };
    switch (type) {
    // The text has a fixed width and its digits sort before its upper-case letters, so comparing
    // the fields as unsigned numbers gives the same result.
    case AttributeType::uuid: {
        // Field by field is the order of the uuids' texts.
        const QUuid x = a.toUuid();
        const QUuid y = b.toUuid();
        if (const int byFields = order(std::tie(x.data1, x.data2, x.data3), std::tie(y.data1, y.data2, y.data3)))
            return byFields;
        const int byBytes = std::memcmp(x.data4, y.data4, sizeof x.data4);
        // memcmp() promises only the sign of its result; this reduces it to -1, 0 or 1.
        return (byBytes > 0) - (byBytes < 0);
    }
    case AttributeType::string:
        // When both variants hold the expected type they are compared in place; otherwise both are
        // converted first. Dates and byte arrays below follow the same pattern.
        if (const QString *x = held<QString>(a), *y = held<QString>(b); x && y)
            return order(*x, *y);
        return order(a.toString(), b.toString());
    case AttributeType::date:
        if (const QDateTime *x = held<QDateTime>(a), *y = held<QDateTime>(b); x && y)
            return order(x->toMSecsSinceEpoch(), y->toMSecsSinceEpoch());
        return order(a.toDateTime().toMSecsSinceEpoch(), b.toDateTime().toMSecsSinceEpoch());
    case AttributeType::boolean:
        return order(int(a.toBool()), int(b.toBool()));
    case AttributeType::integer64:
        return order(a.toLongLong(), b.toLongLong());
    case AttributeType::real:
        return order(a.toDouble(), b.toDouble());
    case AttributeType::bytes:
        if (const QByteArray *x = held<QByteArray>(a), *y = held<QByteArray>(b); x && y)
            return order(*x, *y);
        return order(a.toByteArray(), b.toByteArray());
    }
    return 0;
}
