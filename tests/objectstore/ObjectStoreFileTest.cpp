// SPDX-License-Identifier: GPL-3.0-or-later
// The store file on disk: where it lives, who may read it, which files it refuses without
// touching them, and what a writer killed half-way leaves behind.
#include "StoreFixture.h"

#include "ModelContainerFactory.h"
#include "objectstore/StoreError.h"
#include "objectstore/StoreWriter.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <iostream>
#include <thread>

using namespace StoreFixture;

namespace
{
//! Runs \a statements on a plain SQLite connection to \a path.
bool runSql(const QString &path, const QStringList &statements)
{
    bool ok = true;
    {
        // The handle and the query live in this inner scope so that both are gone before
        // removeDatabase(), which wants no copy of the connection still in use. The name "raw" is
        // then free for the next call.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("raw"));
        db.setDatabaseName(path);
        ok = db.open();
        QSqlQuery query(db);
        for (const QString &statement : statements) {
            // After a failed open or statement the remaining statements are skipped, and the
            // caller gets false.
            if (ok && !query.exec(statement)) {
                qWarning() << statement << query.lastError().text();
                ok = false;
            }
        }
        query.finish();
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("raw"));
    return ok;
}

// Replaces the whole content but keeps an existing file's permissions. A failed open is not
// reported here.
void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(bytes);
}

//! A store of \a count records, closed again so that everything is in the main file.
void makeStore(const QString &path, int count, int payloadSize = 64)
{
    ModelContext context(openFile(path));
    // Times rise by one per record and the payload letters repeat after 26: record 0 holds 'a', 25
    // 'z', 26 'a' again.
    for (int i = 0; i < count; ++i)
        context.insert(clip(at(1000 + i), QByteArray(payloadSize, char('a' + i % 26))));
    context.save();
}

// Child mode: writes to the store at argv[3] until it is killed.
//  "hold": commits three records, then holds a large transaction open on a second connection.
//  "loop": saves batches of 20 records, one transaction each, announcing each commit.
int runWriter(const QString &mode, const QString &path)
{
    // The results 2, 3 and 4 tell which step of "hold" failed. In those cases the awaited line is
    // never printed, and the parent sees the process end instead.
    ModelContext context(openFile(path));
    if (mode == QLatin1String("hold")) {
        for (int i = 0; i < 3; ++i)
            context.insert(clip(at(10 + i), QByteArray(100, 'c')));
        // Committed before the second connection begins its transaction: these three records are
        // what must survive the kill.
        context.save();
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("writer"));
        db.setDatabaseName(path);
        if (!db.open() || !db.transaction())
            return 2;
        QSqlQuery query(db);
        // Changes the three committed rows too, so that a leak of the open transaction would show
        // in them as a pin and a payload of one zero byte.
        if (!query.exec(QStringLiteral("UPDATE clipboard_record SET is_pinned = 1, encrypted_payload = x'00'")))
            return 3;
        // Far more than the page cache holds, so uncommitted pages spill into the WAL file.
        const QByteArray large(200 * 1024, 'u');
        // 200 rows of 200 KiB make about 39 MiB, far above the 1 MiB the parent expects to find in
        // the WAL file.
        for (int i = 0; i < 200; ++i) {
            query.prepare(QStringLiteral("INSERT INTO clipboard_record VALUES (?, 1.0, 1.0, 'text', NULL, 0, ?, 'f', 1)"));
            query.addBindValue(QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper());
            query.addBindValue(large);
            if (!query.exec())
                return 4;
        }
        // std::endl flushes. Standard output is a pipe here, so an unflushed line would stay in
        // the buffer while the process waits below, and the parent would not see it.
        std::cout << "in-transaction" << std::endl;
        std::getchar(); // wait to be killed
        return 0;
    }
    // There is no way out of this loop but the kill. Batch 1 has the times 100 to 119, batch 2 200
    // to 219, so the times of different batches do not overlap.
    for (int batch = 1;; ++batch) {
        for (int i = 0; i < 20; ++i)
            context.insert(clip(at(batch * 100 + i), QByteArray(50 * 1024, char('a' + batch % 26))));
        context.save();
        std::cout << "saved " << batch << std::endl;
    }
}
} // namespace

// The tests share one temporary folder, whose data folder is emptied before each of them. For the
// crash tests the program starts itself again as a child that writes to the same path, and the
// parent then opens what the killed child left.
class ObjectStoreFileTest : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    // Spelled out by hand instead of asked from the factory, so that the factory's own answer can
    // be checked against it. It holds only while XDG_DATA_HOME points to the data folder below
    // m_dir, as initTestCase() sets it.
    QString path() const { return m_dir.filePath(QStringLiteral("data/com.zelmor.Tavik/TavikSchemaV1.sqlite")); }

    // Runs this same program in child mode and returns once it has printed the awaited line. The
    // process is also returned when it did not start or ended early, so callers look at its
    // state() before they go on. It belongs to the test object.
    QProcess *startWriter(const QString &mode, const QByteArray &awaitedLine)
    {
        auto *writer = new QProcess(this);
        // The child's warnings go straight to the test's error output, while its standard output
        // stays on the pipe to be read line by line.
        writer->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        writer->start(QCoreApplication::applicationFilePath(), {QStringLiteral("--writer"), mode, path()});
        if (!writer->waitForStarted())
            return writer;
        while (writer->state() == QProcess::Running) {
            // Lines already buffered are looked at first, since waitForReadyRead() waits for new
            // data and would block on a line that has already come. A line that arrived only in
            // part leads to another round.
            if (!writer->canReadLine() && !writer->waitForReadyRead(60000))
                break;
            while (writer->canReadLine()) {
                // Trimming drops the line end, and the whole line must match: "saved 3" is not
                // found in "saved 30".
                if (writer->readLine().trimmed() == awaitedLine)
                    return writer;
            }
        }
        return writer;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // Must be set before the first container is made, as the factory's path follows it.
        // Otherwise the tests would work on the store in the user's own data folder.
        qputenv("XDG_DATA_HOME", QFile::encodeName(m_dir.filePath(QStringLiteral("data"))));
    }

    void init()
    {
        // Qt Test calls init() before each test function and each data row, so the store of one
        // row, with its WAL companions, does not reach the next.
        QDir(m_dir.filePath(QStringLiteral("data"))).removeRecursively();
    }

    void factoryMakesAPrivateStoreUnderTheDataFolder()
    {
        QCOMPARE(ModelContainerFactory::storeFilePath(), path());
        auto container = ModelContainerFactory::make(false);
        QCOMPARE(container->configuration().filePath, path());
        ModelContext context(container);
        context.insert(clip(at(1)));
        context.save();

        QCOMPARE(mode(QFileInfo(path()).absolutePath()), 0700);
        QCOMPARE(mode(path()), 0600);
        // WAL: the companions exist while the store is open, and are private too.
        QCOMPARE(mode(path() + QStringLiteral("-wal")), 0600);
        QCOMPARE(mode(path() + QStringLiteral("-shm")), 0600);

        // The meta table is read over a plain connection, so the check rests on what the file
        // holds and not on the store's own reading of it.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("meta"));
        db.setDatabaseName(path());
        QVERIFY(db.open());
        QSqlQuery query(db);
        QVERIFY(query.exec(QStringLiteral("SELECT key, value FROM meta ORDER BY key")));
        QStringList meta;
        while (query.next())
            meta.append(query.value(0).toString() + QLatin1Char('=') + query.value(1).toString());
        QCOMPARE(meta, (QStringList{QStringLiteral("configuration=TavikSchemaV1"), QStringLiteral("entities=ClipboardRecord,WorkspaceRecord"),
                                    QStringLiteral("schemaVersion=1.0.0")}));
        QVERIFY(query.exec(QStringLiteral("PRAGMA journal_mode")) && query.next());
        QCOMPARE(query.value(0).toString(), QStringLiteral("wal"));
        query.finish();
        db.close();
        // No inner scope ends this handle, so it is emptied by hand before its connection is
        // removed.
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("meta"));

        // A second container on the same file sees the same records.
        ModelContext second(ModelContainerFactory::make(false));
        QCOMPARE(second.fetch<ClipboardRecord>(ClipboardRecord::newestFirst()).size(), 1u);
    }

    void aWriterStoresRowsAContextTakesIn()
    {
        auto container = ModelContainerFactory::make(false);
        ModelContext context(container);
        const auto kept = clip(at(1));
        const auto expired = clip(at(2));
        context.insert(kept);
        context.insert(expired);
        // Gives the expired record a row in the file, which the writer can then delete.
        context.save();

        // Written on a thread of its own, as a large copy is: one row in, one out, in one commit.
        auto writer = StoreWriter::forContainer(*container);
        QVERIFY(writer);
        const auto written = clip(at(3));
        std::optional<std::vector<qint64>> rowids;
        // Joined at once, so rowids is read only after the thread has ended. The checks stay
        // outside, as a failing QVERIFY in the lambda would leave just the lambda and not the
        // test.
        std::thread([&] {
            rowids = writer->write(ClipboardRecord::entity(), {written->attributeValues()}, {QVariant::fromValue(expired->id())});
        }).join();
        QVERIFY(rowids && rowids->size() == 1);
        QVERIFY(context.takeStored(written, rowids->front()));
        // The file has already lost this row, so the context only lets go of its object. Neither
        // this nor takeStored() may count as a change, or the next save would write the same work
        // again.
        context.forgetStored(expired);
        QVERIFY(!context.hasChanges());
        QVERIFY(!expired->modelContext());
        // Compares pointers, not contents: the fetch must hand back the very objects the context
        // holds, the newer at(3) before at(1).
        QCOMPARE(context.fetch<ClipboardRecord>(ClipboardRecord::newestFirst()), (std::vector<std::shared_ptr<ClipboardRecord>>{written, kept}));

        // A change to a taken record is saved as to any fetched one.
        written->setIsPinned(true);
        context.save();
        QVERIFY(ModelContext(container).fetch<ClipboardRecord>(ClipboardRecord::newestFirst()).front()->isPinned());

        // A row a fetch met first is that fetch's record; a write asked back before its commit stores nothing.
        const auto late = clip(at(4));
        rowids = writer->write(ClipboardRecord::entity(), {late->attributeValues()}, {});
        // This fetch makes its own object for the new row, so the context already has a record for
        // it and takeStored() must turn the second object down.
        QCOMPARE(context.fetch<ClipboardRecord>(ClipboardRecord::newestFirst()).size(), 3u);
        QVERIFY(!context.takeStored(late, rowids->front()));
        // The callback answers false, so the write gives no row ids and the count below stays at
        // three: kept, written and late.
        QVERIFY(!writer->write(ClipboardRecord::entity(), {clip(at(5))->attributeValues()}, {}, [] { return false; }));
        QCOMPARE(ModelContext(container).fetch<ClipboardRecord>(ClipboardRecord::newestFirst()).size(), 3u);

        // A store in memory has no writer: it lives in its container's one connection.
        QVERIFY(!StoreWriter::forContainer(*ModelContainerFactory::make(true)));
    }

    void existingStoreIsMadePrivateAndEmptyFileIsInitialised()
    {
        QVERIFY(QDir().mkpath(QFileInfo(path()).absolutePath()));
        writeBytes(path(), QByteArray());
        // This is mode 0644, readable by group and others, which opening the store must narrow to
        // 0600.
        QVERIFY(QFile::setPermissions(path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther));
        {
            // The scope closes the first container, so the second opening meets a store that
            // already has its tables, where the first met an empty file.
            ModelContext context(ModelContainerFactory::make(false));
            QVERIFY(context.fetch<WorkspaceRecord>(WorkspaceRecord::recentlyUpdatedFirst()).empty());
            QCOMPARE(mode(path()), 0600);
        }
        QVERIFY(QFile::setPermissions(path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther));
        auto container = ModelContainerFactory::make(false);
        QCOMPARE(mode(path()), 0600);
    }

    void refusesFilesItCannotUseAndLeavesThemAlone_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::newRow("random bytes") << QStringLiteral("random");
        QTest::newRow("text file") << QStringLiteral("text");
        QTest::newRow("header overwritten") << QStringLiteral("header");
        QTest::newRow("damaged page") << QStringLiteral("page");
        QTest::newRow("truncated") << QStringLiteral("truncate");
        QTest::newRow("another application's database") << QStringLiteral("foreign");
        QTest::newRow("newer schema version") << QStringLiteral("newer");
        QTest::newRow("older schema version") << QStringLiteral("older");
        QTest::newRow("unreadable version") << QStringLiteral("garbled");
        QTest::newRow("another configuration") << QStringLiteral("configuration");
        QTest::newRow("table without a column") << QStringLiteral("columns");
        QTest::newRow("a folder") << QStringLiteral("folder");
    }

    void refusesFilesItCannotUseAndLeavesThemAlone()
    {
        // Four kinds are built from nothing: random, text, folder and foreign. The other eight
        // begin as a healthy store and get one fault each.
        QFETCH(QString, damage);
        const QString file = path();
        QVERIFY(QDir().mkpath(QFileInfo(file).absolutePath()));
        if (damage == QLatin1String("random")) {
            QByteArray bytes(64 * 1024, '\0');
            // The fixed seed gives the same bytes on each run, so a failure can be repeated.
            QRandomGenerator generator(7);
            for (char &byte : bytes)
                byte = char(generator.bounded(256));
            writeBytes(file, bytes);
        } else if (damage == QLatin1String("text")) {
            writeBytes(file, QByteArrayLiteral("{\"clipboard\": []}\n"));
        } else if (damage == QLatin1String("folder")) {
            QVERIFY(QDir().mkpath(file));
        } else if (damage == QLatin1String("foreign")) {
            QVERIFY(runSql(file, {QStringLiteral("CREATE TABLE notes (id INTEGER PRIMARY KEY, body TEXT)"),
                                  QStringLiteral("INSERT INTO notes (body) VALUES ('keep me')")}));
        } else {
            // 60 payloads of 3000 bytes are 180000 bytes, about 44 pages of 4096, so the page
            // scrambled below (bytes 16384 to 20479) lies well inside the file.
            makeStore(file, 60, 3000);
            const QByteArray original = readBytes(file);
            QVERIFY(original.size() > 8 * 4096);
            QByteArray bytes = original;
            if (damage == QLatin1String("header")) {
                // An SQLite file starts with a 16-byte format string. Only that is replaced, and
                // the length stays the same.
                bytes.replace(0, 16, QByteArray(16, 'X'));
                writeBytes(file, bytes);
            } else if (damage == QLatin1String("page")) {
                // Page 3 onwards hold the records' b-tree: scramble one page's header and cells.
                bytes.replace(4 * 4096, 4096, QByteArray(4096, '\x5a'));
                writeBytes(file, bytes);
            } else if (damage == QLatin1String("truncate")) {
                writeBytes(file, bytes.left(bytes.size() / 2));
            } else if (damage == QLatin1String("newer")) {
                QVERIFY(runSql(file, {QStringLiteral("UPDATE meta SET value = '1.1.0' WHERE key = 'schemaVersion'")}));
            } else if (damage == QLatin1String("older")) {
                QVERIFY(runSql(file, {QStringLiteral("UPDATE meta SET value = '0.9.0' WHERE key = 'schemaVersion'")}));
            } else if (damage == QLatin1String("garbled")) {
                QVERIFY(runSql(file, {QStringLiteral("UPDATE meta SET value = '1.0.0-beta' WHERE key = 'schemaVersion'")}));
            } else if (damage == QLatin1String("configuration")) {
                QVERIFY(runSql(file, {QStringLiteral("UPDATE meta SET value = 'OtherSchema' WHERE key = 'configuration'")}));
            } else if (damage == QLatin1String("columns")) {
                // The missing column is in the workspace table while the records are in the
                // clipboard table, so the check must cover tables that hold no rows.
                QVERIFY(runSql(file, {QStringLiteral("ALTER TABLE workspace_record DROP COLUMN placements_data")}));
            }
        }
        // The raw edits above ran through WAL-mode connections that have closed: all is in the file.
        const QByteArray before = readBytes(file);
        const int modeBefore = mode(file);

        try {
            auto container = ModelContainerFactory::make(false);
            QFAIL("the factory opened a store it cannot use");
        } catch (const StoreError &error) {
            // The message must name the file, so that a user can tell which one was refused.
            QVERIFY2(error.description().contains(file), qPrintable(error.description()));
        }
        QCOMPARE(readBytes(file), before);
        // The refusal has to come before the permissions are narrowed: a file that is not ours
        // keeps its mode as well as its bytes.
        QCOMPARE(mode(file), modeBefore);
        QVERIFY(!QFileInfo::exists(file + QStringLiteral("-wal")) || QFileInfo(file + QStringLiteral("-wal")).size() == 0);

        // The fallback still works, and a second attempt fails the same way.
        QVERIFY(ModelContainerFactory::make(true));
        QVERIFY_THROWS_EXCEPTION(StoreError, ModelContainerFactory::make(false));
        QCOMPARE(readBytes(file), before);
    }

    void withoutRegisteredRecordsTheFileIsNotOpened()
    {
        makeStore(path(), 2);
        const QByteArray before = readBytes(path());
        // The registered entities are shared by the whole process, so they are kept here and put
        // back for the last part of this test and for those that follow.
        const QList<const EntityDescription *> registered = ModelContainerFactory::schema().entities;
        ModelContainerFactory::setEntities({});
        QVERIFY_THROWS_EXCEPTION(StoreError, ModelContainerFactory::make(false));
        ModelContainerFactory::setEntities(registered);
        QCOMPARE(readBytes(path()), before);
        ModelContext context(ModelContainerFactory::make(false));
        QCOMPARE(context.fetch<ClipboardRecord>(ClipboardRecord::newestFirst()).size(), 2u);
    }

    void opensAgainOnceTheFileIsReadable()
    {
        makeStore(path(), 5);
        const QByteArray good = readBytes(path());
        QByteArray damaged = good;
        damaged.replace(0, 16, QByteArray(16, '\0'));
        writeBytes(path(), damaged);
        QVERIFY_THROWS_EXCEPTION(StoreError, ModelContainerFactory::make(false));
        // With the good bytes back the same call must succeed, so a failed opening may not be
        // remembered.
        writeBytes(path(), good);
        ModelContext context(ModelContainerFactory::make(false));
        QCOMPARE(context.fetch<ClipboardRecord>(ClipboardRecord::newestFirst()).size(), 5u);
    }

    void writerKilledMidTransactionLeavesCommittedData()
    {
        QProcess *writer = startWriter(QStringLiteral("hold"), "in-transaction");
        QVERIFY2(writer->state() == QProcess::Running, "the writer did not reach its transaction");
        // Shows that uncommitted pages really reached the disk. Without them the opening below
        // would have nothing to discard.
        QVERIFY(QFileInfo(path() + QStringLiteral("-wal")).size() > 1024 * 1024);
        writer->kill();
        QVERIFY(writer->waitForFinished());
        // A crash exit confirms that the kill ended the writer, and not one of its own return
        // codes.
        QCOMPARE(writer->exitStatus(), QProcess::CrashExit);

        // SQLite reads the WAL only up to the last commit, so the pages of the open transaction
        // are ignored.
        ModelContext context(openFile(path()));
        const auto records = context.fetch<ClipboardRecord>(ClipboardRecord::newestFirst());
        QCOMPARE(records.size(), 3u);
        for (const auto &record : records) {
            QVERIFY(!record->isPinned());
            QCOMPARE(record->encryptedPayload(), QByteArray(100, 'c'));
        }
        // The store must also take new writes: the dead writer's lock may not outlive it.
        context.insert(clip(at(99)));
        context.save();
        QCOMPARE(mode(path()), 0600);
        QCOMPARE(mode(path() + QStringLiteral("-wal")), 0600);
    }

    void writerKilledWhileSavingLeavesWholeSaves()
    {
        QProcess *writer = startWriter(QStringLiteral("loop"), "saved 3");
        QVERIFY2(writer->state() == QProcess::Running, "the writer did not save three batches");
        writer->kill();
        QVERIFY(writer->waitForFinished());

        ModelContext context(ModelContainerFactory::make(false));
        const auto records = context.fetch<ClipboardRecord>(ClipboardRecord::newestFirst());
        // Three announced batches of 20 give at least 60 records. The writer runs on until the
        // kill, so there may be more, but only in steps of 20: a remainder would mean a save
        // stored in part.
        QVERIFY(records.size() >= 60);
        QCOMPARE(records.size() % 20, 0u);
        for (const auto &record : records)
            QCOMPARE(record->encryptedPayload().size(), 50 * 1024);
    }
};

int main(int argc, char **argv)
{
    // Created before the child branch as well, since the SQL drivers are plugins that need an
    // application object.
    QCoreApplication app(argc, argv);
    // Four arguments are the program, "--writer", the mode and the path. Other command lines go to
    // Qt Test unchanged.
    if (argc == 4 && qstrcmp(argv[1], "--writer") == 0)
        return runWriter(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    ObjectStoreFileTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "ObjectStoreFileTest.moc"
