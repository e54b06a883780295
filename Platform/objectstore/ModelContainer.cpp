// SPDX-License-Identifier: GPL-3.0-or-later
#include "ModelContainer.h"

#include "SqlSchema_p.h"
#include "StoreError.h"
#include "files/PrivateFiles.h"

#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>

#include <sqlite3.h>

#include <optional>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcObjectStore, "tavikly.platform.objectstore", QtInfoMsg)

namespace
{
QString systemError()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

enum class StoreContents { empty, matchingSchema };

/*!
 * Reads what the file holds without writing to it. Throws StoreError naming the reason when
 * the file is not a store of this configuration and schema version.
 */
StoreContents inspect(sqlite3 *db, const SchemaDescription &schema, const QString &configurationName, const QString &path)
{
    QStringList tables;
    bool anything = false;
    if (const std::optional<QString> error = SqlSchema::run(db, QStringLiteral("SELECT type, name FROM sqlite_master"), {}, [&](sqlite3_stmt *row) {
            anything = true;
            if (SqlSchema::readText(row, 0) == QLatin1String("table"))
                tables.append(SqlSchema::readText(row, 1));
        }))
        throw StoreError(QStringLiteral("The store file %1 is not a readable database: %2").arg(path, *error));
    if (!anything)
        return StoreContents::empty;
    if (!tables.contains(SqlSchema::metaTable))
        throw StoreError(QStringLiteral("The store file %1 is a database of another application.").arg(path));

    const QHash<QString, QString> meta = SqlSchema::readMeta(db);
    const QString configuration = meta.value(SqlSchema::configurationKey);
    if (configuration != configurationName)
        throw StoreError(QStringLiteral("The store file %1 holds the configuration \"%2\", not \"%3\".")
                             .arg(path, configuration, configurationName));
    const QString versionText = meta.value(SqlSchema::versionKey);
    qsizetype suffix = 0;
    const QVersionNumber version = QVersionNumber::fromString(versionText, &suffix);
    if (version.isNull() || suffix != versionText.size())
        throw StoreError(QStringLiteral("The store file %1 records an unreadable schema version \"%2\".").arg(path, versionText));
    if (version > schema.version)
        throw StoreError(QStringLiteral("The store file %1 was written by a newer version of the application (schema %2; this version reads %3).")
                             .arg(path, version.toString(), schema.version.toString()));
    if (version != schema.version)
        throw StoreError(QStringLiteral("The store file %1 records schema %2, which this version cannot migrate to %3.")
                             .arg(path, version.toString(), schema.version.toString()));

    for (const EntityDescription *entity : schema.entities) {
        if (SqlSchema::columns(db, entity->table) != SqlSchema::expectedColumns(*entity))
            throw StoreError(QStringLiteral("The store file %1 has a table %2 that does not match the schema.").arg(path, entity->table));
    }

    // A damaged page deep in the file would otherwise only show at the first fetch or save.
    std::optional<QString> verdict;
    if (const std::optional<QString> error =
            SqlSchema::run(db, QStringLiteral("PRAGMA quick_check"), {}, [&](sqlite3_stmt *row) {
                if (!verdict)
                    verdict = SqlSchema::readText(row, 0);
            });
        error || !verdict)
        throw StoreError(QStringLiteral("The store file %1 cannot be checked: %2").arg(path, error.value_or(QString())));
    if (*verdict != QLatin1String("ok"))
        throw StoreError(QStringLiteral("The store file %1 is damaged: %2").arg(path, *verdict));
    return StoreContents::matchingSchema;
}

//! Tightens an existing file to 0600; a missing one is fine (WAL companions come and go).
void makePrivate(const QString &path)
{
    struct stat info {};
    const QByteArray name = QFile::encodeName(path);
    if (::stat(name.constData(), &info) != 0)
        return;
    if ((info.st_mode & 07777) != 0600 && ::chmod(name.constData(), 0600) != 0)
        qCWarning(lcObjectStore, "cannot make %s private: %s", name.constData(), std::strerror(errno));
}
} // namespace

std::shared_ptr<ModelContainer> ModelContainer::open(const SchemaDescription &schema, const StoreConfiguration &configuration)
{
    SqlSchema::checkIdentifiers(schema);
    std::shared_ptr<ModelContainer> container(new ModelContainer(schema, configuration));
    if (configuration.isStoredInMemoryOnly)
        container->openInMemory();
    else
        container->openFile();
    return container;
}

ModelContainer::ModelContainer(const SchemaDescription &schema, const StoreConfiguration &configuration)
    : m_schema(schema)
    , m_configuration(configuration)
{
}

ModelContainer::~ModelContainer()
{
    // SQLite closes a connection only once its statements are finalised.
    m_statements.clear();
    sqlite3_close(m_handle);
}

const EntityDescription *ModelContainer::entity(const QString &name) const
{
    for (const EntityDescription *entity : m_schema.entities) {
        if (entity->name == name)
            return entity;
    }
    return nullptr;
}

void ModelContainer::StatementFinalizer::operator()(sqlite3_stmt *statement) const
{
    sqlite3_finalize(statement);
}

sqlite3_stmt *ModelContainer::statement(Statement kind, const EntityDescription *entity, int sortIndex, SortOrder order)
{
    for (const PreparedStatement &prepared : m_statements) {
        if (prepared.kind == kind && prepared.entity == entity && prepared.sortIndex == sortIndex && prepared.order == order)
            return prepared.statement.get();
    }
    QString sql;
    switch (kind) {
    case Statement::begin:
        sql = QStringLiteral("BEGIN");
        break;
    case Statement::commit:
        sql = QStringLiteral("COMMIT");
        break;
    case Statement::rollback:
        sql = QStringLiteral("ROLLBACK");
        break;
    case Statement::insert:
        sql = SqlSchema::insertStatement(*entity);
        break;
    case Statement::update:
        sql = SqlSchema::updateStatement(*entity);
        break;
    case Statement::remove:
        sql = SqlSchema::deleteStatement(*entity);
        break;
    case Statement::select:
        sql = SqlSchema::selectStatement(*entity, sortIndex, order);
        break;
    }
    const QByteArray text = sql.toUtf8();
    sqlite3_stmt *prepared = nullptr;
    if (sqlite3_prepare_v3(m_handle, text.constData(), int(text.size()), SQLITE_PREPARE_PERSISTENT, &prepared, nullptr) != SQLITE_OK) {
        sqlite3_finalize(prepared);
        throw StoreError(QStringLiteral("The store cannot prepare \"%1\": %2").arg(sql, QString::fromUtf8(sqlite3_errmsg(m_handle))));
    }
    m_statements.push_back({kind, entity, sortIndex, order, std::unique_ptr<sqlite3_stmt, StatementFinalizer>(prepared)});
    return prepared;
}

void ModelContainer::openInMemory()
{
    m_handle = SqlSchema::open(QStringLiteral(":memory:"), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                               QStringLiteral("The temporary store cannot be opened: "));
    SqlSchema::create(m_handle, m_schema, m_configuration.name);
}

void ModelContainer::openFile()
{
    const QString path = QFileInfo(m_configuration.filePath).absoluteFilePath();
    QString error;
    if (!PrivateFiles::ensureDirectory(QFileInfo(path).absolutePath(), &error))
        throw StoreError(QStringLiteral("The store folder cannot be created: %1").arg(error));

    // The file is made here, 0600, so SQLite (which gives -wal and -shm the main file's
    // permissions) never creates any of the three with the process umask.
    const QByteArray name = QFile::encodeName(path);
    bool created = false;
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd >= 0) {
        ::close(fd);
        created = true;
    } else if (errno != EEXIST) {
        throw StoreError(QStringLiteral("The store file %1 cannot be created: %2").arg(path, systemError()));
    }

    StoreContents contents = StoreContents::empty;
    if (!created) {
        struct stat info {};
        if (::stat(name.constData(), &info) != 0)
            throw StoreError(QStringLiteral("The store file %1 cannot be read: %2").arg(path, systemError()));
        if (!S_ISREG(info.st_mode))
            throw StoreError(QStringLiteral("The store file %1 is not a regular file.").arg(path));
        // Look first through a read-only connection, so a file that is not ours is never written.
        sqlite3 *check = SqlSchema::open(path, SQLITE_OPEN_READONLY, QStringLiteral("The store file %1 cannot be opened: ").arg(path));
        try {
            contents = inspect(check, m_schema, m_configuration.name, path);
        } catch (...) {
            sqlite3_close(check);
            throw;
        }
        sqlite3_close(check);
    }

    m_handle = SqlSchema::open(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, QStringLiteral("The store file %1 cannot be opened: ").arg(path));
    SqlSchema::configureFileConnection(m_handle, path);
    if (contents == StoreContents::empty)
        SqlSchema::create(m_handle, m_schema, m_configuration.name);
    makePrivate(path);
    makePrivate(path + QStringLiteral("-wal"));
    makePrivate(path + QStringLiteral("-shm"));
}
