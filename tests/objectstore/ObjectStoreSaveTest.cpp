// SPDX-License-Identifier: GPL-3.0-or-later
// What a save writes: only the records changed since the last save, each once. Rows written are
// counted by triggers in the store file itself, so the count is what SQLite really did.
#include "StoreFixture.h"

#include "objectstore/StoreError.h"

#include <QRegularExpression>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

using namespace StoreFixture;

namespace
{
/*!
 * Logs every row written to the clipboard table of a store file, through triggers it adds to
 * the file on a connection of its own.
 */
class WriteLog
{
public:
    // Needs clipboard_record to exist already, because SQLite refuses a trigger on a missing
    // table; the tests construct the log after a first save. The triggers stay in the file and
    // fire for writes from other connections too, the store's among them. They run in the writing
    // transaction, so a write that is rolled back leaves no log row.
    explicit WriteLog(const QString &path)
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(path);
        m_ready = db.open();
        for (const char *statement : {
                 "CREATE TABLE write_log (operation TEXT NOT NULL, id TEXT NOT NULL)",
                 "CREATE TRIGGER log_insert AFTER INSERT ON clipboard_record BEGIN INSERT INTO write_log VALUES ('INSERT', NEW.id); END",
                 "CREATE TRIGGER log_update AFTER UPDATE ON clipboard_record BEGIN INSERT INTO write_log VALUES ('UPDATE', NEW.id); END",
                 "CREATE TRIGGER log_delete AFTER DELETE ON clipboard_record BEGIN INSERT INTO write_log VALUES ('DELETE', OLD.id); END",
             }) {
            QSqlQuery query(db);
            // After the first failure the remaining statements are skipped, and isReady() reports
            // false so that a test stops before it trusts an empty log.
            if (m_ready && !query.exec(QString::fromLatin1(statement))) {
                qWarning() << query.lastError().text();
                m_ready = false;
            }
        }
    }
    ~WriteLog()
    {
        // The temporary handle is gone by the end of this statement. Qt warns that a connection is
        // still in use if one is left when removeDatabase() runs.
        QSqlDatabase::database(connection, false).close();
        QSqlDatabase::removeDatabase(connection);
    }

    [[nodiscard]] bool isReady() const { return m_ready; }

    //! The rows written since the last call, as "OPERATION id", and forgets them.
    QStringList take()
    {
        QStringList written;
        QSqlDatabase db = QSqlDatabase::database(connection, false);
        QSqlQuery query(db);
        // The rowid order is the order in which the triggers fired, so the list also shows the
        // sequence of writes.
        if (query.exec(QStringLiteral("SELECT operation, id FROM write_log ORDER BY rowid"))) {
            while (query.next())
                written.append(query.value(0).toString() + QLatin1Char(' ') + query.value(1).toString());
        }
        // Ends the SELECT before the same query object deletes the rows, so that no read is still
        // open on the table.
        query.finish();
        query.exec(QStringLiteral("DELETE FROM write_log"));
        return written;
    }

    // Formats an expected entry to match take(): the id must have the same text as the id column,
    // which is upper case without braces.
    static QString row(const char *operation, const std::shared_ptr<ClipboardRecord> &record)
    {
        return QLatin1String(operation) + QLatin1Char(' ') + record->id().toString(QUuid::WithoutBraces).toUpper();
    }

private:
    // The name is fixed and Qt keeps connections by name, so two WriteLog objects must not be
    // alive at once.
    static inline const QString connection = QStringLiteral("write-log");
    bool m_ready = false;
};

// The order of the attributes is a contract: Note returns and reads its values by position as id,
// text, createdAt. The static local gives the description one address that stays valid until the
// program ends.
const EntityDescription &noteEntity()
{
    static const EntityDescription entity{
        QStringLiteral("Note"),
        QStringLiteral("note"),
        {
            {QStringLiteral("id"), QStringLiteral("id"), AttributeType::uuid},
            {QStringLiteral("text"), QStringLiteral("text"), AttributeType::string},
            {QStringLiteral("createdAt"), QStringLiteral("created_at"), AttributeType::date},
        },
        {QStringLiteral("createdAt")},
    };
    return entity;
}

// Holds a pointer to the entity, not a copy, which works because noteEntity() returns a static
// object.
const SchemaDescription &noteSchema()
{
    static const SchemaDescription schema{QVersionNumber(1, 0, 0), {&noteEntity()}};
    return schema;
}
} // namespace

//! A record that counts how often the store reads its values.
class Note final : public PersistentModel
{
    Q_OBJECT

public:
    Note(const QUuid &id, const QString &text, const QDateTime &createdAt)
        : m_id(id)
        , m_text(text)
        , m_createdAt(createdAt)
    {
    }

    // Shared by every Note in whatever context, so a test has to reset it just before the step it
    // measures.
    static inline int s_valueReads = 0;

    static const EntityDescription &entity() { return noteEntity(); }
    // Builds a note from values in the order of noteEntity(): 0 is the id, 1 the text, 2 the date.
    static std::shared_ptr<Note> fromAttributeValues(const QVariantList &values)
    {
        return std::make_shared<Note>(values.at(0).toUuid(), values.at(1).toString(), values.at(2).toDateTime());
    }

    void setText(const QString &text)
    {
        m_text = text;
        // Comes after the assignment, so that whoever reacts to the change reads the new text.
        didChange();
    }

    [[nodiscard]] const EntityDescription &entityDescription() const override { return entity(); }
    [[nodiscard]] QVariantList attributeValues() const override
    {
        // Counts here because this is where a note hands out its values; the method is const, so
        // the counter cannot be an ordinary member.
        ++s_valueReads;
        return {QVariant::fromValue(m_id), m_text, m_createdAt};
    }

protected:
    // Overwrites the members directly instead of going through setText(), so didChange() is not
    // called from here. The positions must match those in attributeValues().
    void applyAttributeValues(const QVariantList &values) override
    {
        m_id = values.at(0).toUuid();
        m_text = values.at(1).toString();
        m_createdAt = values.at(2).toDateTime();
    }

private:
    QUuid m_id;
    QString m_text;
    QDateTime m_createdAt;
};

// Checks on two levels that a save touches only what changed: WriteLog counts the rows written to
// a file, and Note counts the values read from records.
class ObjectStoreSaveTest : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString storePath() const { return m_dir.filePath(QStringLiteral("store/TavikSchemaV1.sqlite")); }

private Q_SLOTS:
    // Qt Test runs this before each test function and each data row. The directory is shared by
    // the whole run, so the database must go together with its write-ahead log and shared-memory
    // file; this also discards the triggers of an earlier WriteLog.
    void init()
    {
        for (const char *suffix : {"", "-wal", "-shm"})
            QFile::remove(storePath() + QLatin1String(suffix));
    }

    // The vector keeps all 5000 records alive in the context while one is changed, so the save has
    // to pick that one out of many unchanged ones.
    void changingOneOfManyHeldRecordsWritesOneRow()
    {
        constexpr int count = 5000;
        auto container = openFile(storePath());
        {
            ModelContext writer(container);
            for (int i = 0; i < count; ++i)
                writer.insert(clip(at(1000 + i)));
            writer.save();
        }
        WriteLog log(storePath());
        QVERIFY(log.isReady());

        ModelContext context(container);
        const auto records = context.fetch<ClipboardRecord>(ClipboardRecord::newestFirst());
        QCOMPARE(records.size(), size_t(count));
        // Newest first, index 0 is the record made with i = 4999, so index 2500 is the one made
        // with i = 2499.
        const auto changed = records.at(count / 2);
        changed->setIsPinned(true);
        context.save();
        QCOMPARE(log.take(), QStringList{WriteLog::row("UPDATE", changed)});

        // A second save without a new edit must write nothing, which shows that the first one
        // cleared the pending change.
        context.save();
        QCOMPARE(log.take(), QStringList());
        // A new context reads the stored rows, so the count of one pinned record does not come
        // from the objects edited above.
        ModelContext reader(container);
        const auto reread = reader.fetch<ClipboardRecord>(ClipboardRecord::newestFirst());
        QCOMPARE(std::count_if(reread.begin(), reread.end(), [](const auto &record) { return record->isPinned(); }), std::ptrdiff_t(1));
    }

    // The edit column holds steps separated by spaces, carried out in order before one save. The
    // written column holds the operations expected in the log, which are the net effect and not
    // one per step.
    void eachPendingChangeIsWrittenOnce_data()
    {
        QTest::addColumn<QString>("edit");
        QTest::addColumn<QStringList>("written");
        QTest::newRow("inserted") << QStringLiteral("insert") << QStringList{QStringLiteral("INSERT")};
        QTest::newRow("changed") << QStringLiteral("change") << QStringList{QStringLiteral("UPDATE")};
        QTest::newRow("deleted") << QStringLiteral("remove") << QStringList{QStringLiteral("DELETE")};
        QTest::newRow("inserted, then removed") << QStringLiteral("insert remove") << QStringList();
        // Removing a stored record and inserting it again leaves the row as it was, so neither a
        // DELETE nor an INSERT is expected.
        QTest::newRow("deleted, then inserted again") << QStringLiteral("remove insert") << QStringList();
        // The reinsertion cancels the deletion but not the earlier edit, so one UPDATE remains.
        QTest::newRow("changed, deleted, inserted again") << QStringLiteral("change remove insert") << QStringList{QStringLiteral("UPDATE")};
    }

    void eachPendingChangeIsWrittenOnce()
    {
        QFETCH(QString, edit);
        QFETCH(QStringList, written);
        auto container = openFile(storePath());
        ModelContext context(container);
        // Stays in the context unedited; if the save wrote it as well, its id would turn up in the
        // log and fail the comparison.
        const auto untouched = clip(at(1));
        const auto stored = clip(at(2));
        context.insert(untouched);
        context.insert(stored);
        context.save();
        WriteLog log(storePath());
        QVERIFY(log.isReady());

        const auto fresh = clip(at(3));
        // The first step decides which record is used: "insert remove" works on a record the store
        // has never seen, while "remove insert" and "change remove insert" work on the one saved
        // above.
        const bool isNew = edit.startsWith(QLatin1String("insert"));
        const auto record = isNew ? fresh : stored;
        for (const QString &step : edit.split(QLatin1Char(' '))) {
            if (step == QLatin1String("insert"))
                context.insert(record);
            else if (step == QLatin1String("remove"))
                context.remove(record);
            else
                record->setLastUsedAt(at(50));
        }
        // hasChanges() must agree with the net effect: after "insert remove" it is already false
        // before the save.
        QCOMPARE(context.hasChanges(), !written.isEmpty());
        context.save();
        QStringList expected;
        for (const QString &operation : std::as_const(written))
            expected.append(WriteLog::row(qPrintable(operation), record));
        QCOMPARE(log.take(), expected);
        QVERIFY(!context.hasChanges());

        context.save();
        QCOMPARE(log.take(), QStringList());
    }

    // A failed save must neither lose the pending changes nor count them as written. The test
    // fails a save, removes the cause and saves again.
    void changesOfAFailedSaveAreWrittenByTheNextOne()
    {
        auto container = openFile(storePath());
        ModelContext first(container);
        ModelContext second(container);
        const auto kept = clip(at(1));
        first.insert(kept);
        first.save();
        WriteLog log(storePath());
        QVERIFY(log.isReady());

        // The same id from another context breaks uniqueness, so the whole save fails.
        const auto duplicate = std::make_shared<ClipboardRecord>(kept->id(), at(2), at(2), QStringLiteral("text"), std::nullopt, false,
                                                                 QByteArrayLiteral("other"), QString(), 5);
        const auto fresh = clip(at(3));
        // The valid record goes in before the one that clashes, so a save that kept part of its
        // work could leave this row behind.
        second.insert(fresh);
        second.insert(duplicate);
        QVERIFY_THROWS_EXCEPTION(StoreError, second.save());
        // Empty although the triggers may have fired: undoing the transaction removes their log
        // rows together with the record rows.
        QCOMPARE(log.take(), QStringList());

        // The duplicate never reached the file, so taking it out must not produce a DELETE. The
        // fresh record is still pending and gives the single INSERT expected below.
        second.remove(duplicate);
        second.save();
        QCOMPARE(log.take(), QStringList{WriteLog::row("INSERT", fresh)});
        second.save();
        QCOMPARE(log.take(), QStringList());
    }

    void saveReadsOnlyTheChangedRecords()
    {
        auto container = ModelContainer::open(noteSchema(), {QStringLiteral("Notes"), true, QString()});
        {
            ModelContext writer(container);
            for (int i = 0; i < 1000; ++i)
                writer.insert(std::make_shared<Note>(QUuid::createUuid(), QStringLiteral("note %1").arg(i), at(i)));
            writer.save();
        }
        ModelContext context(container);
        const auto notes = context.fetch<Note>({QStringLiteral("createdAt"), SortOrder::forward});
        QCOMPARE(notes.size(), 1000u);

        // Discards whatever the inserts and saves above have counted, so that the numbers below
        // belong to this context's saves.
        Note::s_valueReads = 0;
        context.save();
        QCOMPARE(Note::s_valueReads, 0);
        // Dates rise with i, so index 10 is "note 10". The edit leaves createdAt alone, which is
        // why the reader below finds the note at the same index.
        notes.at(10)->setText(QStringLiteral("edited"));
        context.save();
        QCOMPARE(Note::s_valueReads, 1);
        ModelContext reader(container);
        QCOMPARE(reader.fetch<Note>({QStringLiteral("createdAt"), SortOrder::forward}).at(10)->attributeValues().at(1).toString(),
                 QStringLiteral("edited"));
    }

    // Covers a fetch that starts inside another one on the same context, from a slot on the
    // changed signal; neither may lose rows to the other.
    void aListenerThatFetchesDuringAFetchSeesBothWhole()
    {
        auto container = openMemory();
        ModelContext context(container);
        std::vector<std::shared_ptr<ClipboardRecord>> records;
        for (int i = 0; i < 3; ++i) {
            records.push_back(clip(at(i)));
            context.insert(records.back());
        }
        context.save();

        // Changes the rows through another context, so the next fetch on the first one has new
        // values to bring into the objects it holds and emits changed for them.
        ModelContext other(container);
        for (const auto &record : other.fetch<ClipboardRecord>(ClipboardRecord::newestFirst()))
            record->setIsPinned(true);
        other.save();

        // The newest record is the fetch's first row, so its listener runs while the outer fetch
        // still has rows to read.
        size_t seenInside = 0;
        // Declared after the context and seenInside, so it is destroyed before them and takes the
        // connection along. The lambda, which refers to both, cannot then run on dead objects.
        QObject receiver;
        QObject::connect(records.back().get(), &PersistentModel::changed, &receiver,
                         [&] { seenInside = context.fetch<ClipboardRecord>(ClipboardRecord::newestFirst()).size(); });
        const auto fetched = context.fetch<ClipboardRecord>(ClipboardRecord::newestFirst());
        QCOMPARE(fetched.size(), 3u);
        // The variable starts at 0, so this also fails if the listener never ran.
        QCOMPARE(seenInside, 3u);
        // The later rows are pinned too, so the outer fetch went on reading after the nested one
        // had finished.
        for (const auto &record : records)
            QVERIFY(record->isPinned());
    }

    void namesOrderTheSameWithAndWithoutPendingChanges()
    {
        // SQLite orders text by its UTF-8 bytes, the store by UTF-16 code units: they differ for
        // characters above U+FFFF, and a fetch orders the same whichever of the two it starts from.
        ModelContext context(openMemory());
        // U+1F600 is D83D DE00 in UTF-16 and sorts before FFFD. In UTF-8 it starts with F0 and
        // U+FFFD with EF, which gives the opposite order, so these two names tell the two rules
        // apart.
        const auto high = workspace(QStringLiteral("\U0001F600"), at(1));
        const auto replacement = workspace(QStringLiteral("\uFFFD"), at(2));
        context.insert(high);
        context.insert(replacement);
        context.save();
        const SortDescriptor byName{QStringLiteral("name"), SortOrder::forward};
        const auto saved = context.fetch<WorkspaceRecord>(byName);
        QCOMPARE(saved.front(), high);

        // Left unsaved, so the next fetch has to merge a pending record with stored rows. The name
        // "a" sorts before both others under either rule.
        const auto pending = workspace(QStringLiteral("a"), at(3));
        context.insert(pending);
        const auto withPending = context.fetch<WorkspaceRecord>(byName);
        QCOMPARE(withPending.size(), 3u);
        QCOMPARE(withPending.at(0), pending);
        QCOMPARE(withPending.at(1), high);
        QCOMPARE(withPending.at(2), replacement);
    }

    // Accepted are hexadecimal digits in either case, grouped 8-4-4-4-12 and without braces. Each
    // rejected row breaks one part of that form.
    void storedIdentitiesAreReadOrLeftOut_data()
    {
        QTest::addColumn<QString>("storedId");
        QTest::addColumn<bool>("isRead");
        QTest::newRow("canonical") << QStringLiteral("0F8E2C74-7E77-4B8C-9D0A-5A1B2C3D4E5F") << true;
        QTest::newRow("lower case") << QStringLiteral("0f8e2c74-7e77-4b8c-9d0a-5a1b2c3d4e5f") << true;
        QTest::newRow("all zero") << QStringLiteral("00000000-0000-0000-0000-000000000000") << true;
        QTest::newRow("braces") << QStringLiteral("{0F8E2C74-7E77-4B8C-9D0A-5A1B2C3D4E5F}") << false;
        // Still 36 characters, but the first hyphen is at index 7 instead of 8, so a check of the
        // length alone would let it through.
        QTest::newRow("hyphen moved") << QStringLiteral("0F8E2C7-47E77-4B8C-9D0A-5A1B2C3D4E5F") << false;
        QTest::newRow("not hex") << QStringLiteral("0F8E2C74-7E77-4B8C-9D0A-5A1B2C3D4E5G") << false;
        // The last character is one UTF-16 unit but two bytes in UTF-8, so the text counts 36
        // characters and 37 bytes.
        QTest::newRow("non-ASCII, 36 characters") << QStringLiteral("0F8E2C74-7E77-4B8C-9D0A-5A1B2C3D4E5\u00E9") << false;
        QTest::newRow("no hyphens") << QStringLiteral("0F8E2C747E774B8C9D0A5A1B2C3D4E5F") << false;
    }

    void storedIdentitiesAreReadOrLeftOut()
    {
        QFETCH(QString, storedId);
        QFETCH(bool, isRead);
        {
            // Leaves a store file with its tables but no records, and the block closes it before
            // the row is added by hand.
            ModelContext context(openFile(storePath()));
            context.save();
        }
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("tamper"));
            db.setDatabaseName(storePath());
            QVERIFY(db.open());
            QSqlQuery query(db);
            // Writes the row with plain SQL, because a ClipboardRecord holds a QUuid and could not
            // carry these malformed texts.
            query.prepare(QStringLiteral("INSERT INTO clipboard_record VALUES (?, 7.0, 7.0, 'text', NULL, 0, x'00', 'f', 1)"));
            query.addBindValue(storedId);
            QVERIFY(query.exec());
            db.close();
        }
        // Must stand outside the block: db and query have to be destroyed before the connection is
        // removed.
        QSqlDatabase::removeDatabase(QStringLiteral("tamper"));

        ModelContext context(openFile(storePath()));
        // Has to be set before the fetch that logs the warning. Qt Test also fails the test if an
        // expected message never comes, so this proves that the row was reported. It is row 1
        // because the table was empty.
        if (!isRead)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^ClipboardRecord row 1 does not fit the schema")));
        const auto records = context.fetch<ClipboardRecord>(ClipboardRecord::newestFirst());
        QCOMPARE(records.size(), isRead ? 1u : 0u);
        if (isRead)
            QCOMPARE(records.front()->id(), QUuid::fromString(storedId));
    }
};

// Runs the tests with a QCoreApplication, so no display is needed. The .moc include below it is
// required because Q_OBJECT classes are defined in this source file.
QTEST_GUILESS_MAIN(ObjectStoreSaveTest)
#include "ObjectStoreSaveTest.moc"
