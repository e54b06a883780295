// SPDX-License-Identifier: GPL-3.0-or-later
#include "StoreFixture.h"

#include "objectstore/StoreError.h"

#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace StoreFixture;

namespace
{
// Carries one full set of field values through the data table. The rows fill it by position, so
// the order of the fields matters.
struct ClipboardValues {
    QUuid id;
    QDateTime createdAt;
    QDateTime lastUsedAt;
    QString kindRawValue;
    // Distinguishes no source (std::nullopt) from a source that is an empty text.
    std::optional<QString> source;
    bool isPinned;
    QByteArray payload;
    QString fingerprint;
    qint64 byteCount;
};

// A failing QCOMPARE returns from this helper only. The test is marked as failed, but its caller
// carries on after the call.
void compareRecord(const ClipboardRecord &record, const ClipboardValues &v)
{
    QCOMPARE(record.id(), v.id);
    QCOMPARE(record.createdAt(), v.createdAt);
    QCOMPARE(record.lastUsedAt(), v.lastUsedAt);
    QCOMPARE(record.kindRawValue(), v.kindRawValue);
    QCOMPARE(record.sourceBundleIdentifier(), v.source);
    QCOMPARE(record.isPinned(), v.isPinned);
    QCOMPARE(record.encryptedPayload(), v.payload);
    QCOMPARE(record.fingerprint(), v.fingerprint);
    QCOMPARE(record.byteCount(), v.byteCount);
}

// Keeps the order of the records, so comparing two lists checks the sorting as well as the
// contents. It takes any range of pointers to records with an id().
QList<QUuid> ids(const auto &records)
{
    QList<QUuid> result;
    for (const auto &record : records)
        result.append(record->id());
    return result;
}

// Reads the first column of the first row over a connection of its own, past the store. If opening
// or the query fails, or there is no row, the result is a null string, which does not equal the
// text a caller expects.
QString executeScalar(const QString &path, const QString &sql)
{
    QString value;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("probe"));
        db.setDatabaseName(path);
        if (db.open()) {
            QSqlQuery query(db);
            if (query.exec(sql) && query.next())
                value = query.value(0).toString();
        }
        db.close();
    }
    // The inner block has ended by now, so no QSqlDatabase or QSqlQuery still uses the connection
    // that is removed.
    QSqlDatabase::removeDatabase(QStringLiteral("probe"));
    return value;
}
} // namespace

// Lets QTest::addColumn and QFETCH carry the struct as a metatype. The macro has to stand at
// global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(ClipboardValues)

class ObjectStoreTest : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString storePath() const { return m_dir.filePath(QStringLiteral("store/TavikSchemaV1.sqlite")); }

private Q_SLOTS:
    // Gives every test and data row a fresh store. The two side files must go with the database,
    // since a leftover write-ahead log does not belong to the next file of that name.
    void init()
    {
        for (const char *suffix : {"", "-wal", "-shm"})
            QFile::remove(storePath() + QLatin1String(suffix));
    }

    // The rows sit at the edges of what a column can hold: milliseconds, dates with zero and
    // negative arguments, absent and empty values, non-ASCII text and the largest 64-bit count.
    void clipboardRecordRoundTripsEveryField_data()
    {
        QTest::addColumn<ClipboardValues>("values");
        // 18 bytes from the hex text and 1000 bytes of 0xFF make 1018, which the first row also
        // uses as its byte count. The data starts with a zero byte and is not valid UTF-8, so it
        // survives only if handled as raw bytes.
        const QByteArray sealed = QByteArray::fromHex("00112233445566778899aabbccddeeff0102") + QByteArray(1000, '\xff');
        QTest::newRow("full") << ClipboardValues{QUuid::createUuid(), at(1765500000, 123), at(1765500100, 999), QStringLiteral("richText"),
                                                 QStringLiteral("org.gnome.TextEditor"), true, sealed, QString(64, QLatin1Char('f')),
                                                 sealed.size()};
        // Absent and empty are different: the empty source stays an empty text.
        QTest::newRow("no source") << ClipboardValues{QUuid::createUuid(), at(0), at(-1, 500), QStringLiteral("image"), std::nullopt,
                                                      false, QByteArrayLiteral("x"), QStringLiteral("ab"), 1};
        // The fifth value is a QString() inside the optional, so it counts as present, unlike the
        // std::nullopt of the row above.
        QTest::newRow("empty texts and bytes") << ClipboardValues{QUuid(), at(1), at(1), QString(), QString(), false, QByteArray(),
                                                                  QString(), 0};
        // The fingerprint contains a quote and SQL, which would break a statement built by joining
        // strings. The count 2^63 - 1 has no exact double, so it would change if it passed through
        // one, and the payload of three zero bytes would be lost if treated as a C string.
        QTest::newRow("unknown kind, large count") << ClipboardValues{QUuid::createUuid(), at(4102444800), at(4102444800),
                                                                      QStringLiteral("TEXT ☃"), QStringLiteral("ünï\u202e"), true,
                                                                      QByteArray(3, '\0'), QStringLiteral("'; DROP TABLE meta; --"),
                                                                      std::numeric_limits<qint64>::max()};
    }

    void clipboardRecordRoundTripsEveryField()
    {
        QFETCH(ClipboardValues, values);
        {
            // The block ends the context and its container, so the fetch below has to read from
            // the file and cannot be given the same object.
            ModelContext context(openFile(storePath()));
            context.insert(std::make_shared<ClipboardRecord>(values.id, values.createdAt, values.lastUsedAt, values.kindRawValue,
                                                             values.source, values.isPinned, values.payload, values.fingerprint,
                                                             values.byteCount));
            context.save();
        }
        ModelContext reopened(openFile(storePath()));
        const auto records = reopened.fetch<ClipboardRecord>(ClipboardRecord::newestFirst());
        QCOMPARE(records.size(), 1u);
        compareRecord(*records.front(), values);
        QCOMPARE(records.front()->sourceBundleIdentifier().has_value(), values.source.has_value());
    }

    // Checks the stored bytes of the entries and placements as well as the values decoded from
    // them, against the record that was saved.
    void workspaceRecordRoundTripsEveryField()
    {
        const WorkspaceEntry entry{QUuid::createUuid(), WorkspaceEntryKind::file, QStringLiteral("notes.txt"),
                                   QStringLiteral("/home/u/notes.txt"), QByteArrayLiteral("\x01\x02")};
        // The four fractions are exact in binary (for example 0.125 is 1/8), so they can be
        // compared for equality after a round trip. Two of them, -0.25 and 1.5, lie outside the
        // range 0 to 1.
        const WindowPlacement placement{QUuid::createUuid(), QStringLiteral("org.gnome.Terminal"), QStringLiteral("~"), 7,
                                        {-0.25, 0.5, 1.5, 0.125}};
        // The name has spaces and a newline around it; the stored name is expected to be just
        // "Writing".
        auto record = WorkspaceRecord::make(QStringLiteral("  Writing \n"), {entry}, {placement});
        // The id and dates are not passed in but taken from the finished record, so they are noted
        // here for comparison with the reopened store.
        const QUuid id = record->id();
        const QDateTime createdAt = record->createdAt();
        const QDateTime updatedAt = record->updatedAt();
        {
            ModelContext context(openFile(storePath()));
            context.insert(record);
            context.save();
        }
        ModelContext reopened(openFile(storePath()));
        const auto records = reopened.fetch<WorkspaceRecord>(WorkspaceRecord::recentlyUpdatedFirst());
        QCOMPARE(records.size(), 1u);
        const auto &stored = records.front();
        QCOMPARE(stored->id(), id);
        QCOMPARE(stored->name(), QStringLiteral("Writing"));
        QCOMPARE(stored->createdAt(), createdAt);
        QCOMPARE(stored->updatedAt(), updatedAt);
        QCOMPARE(stored->entriesData(), record->entriesData());
        QCOMPARE(stored->placementsData(), record->placementsData());
        QCOMPARE(stored->entries(), QList<WorkspaceEntry>{entry});
        QCOMPARE(stored->placements(), QList<WindowPlacement>{placement});
    }

    // A fetch must order stored and unsaved records together, and in the same way as after the
    // save. Three records end up sharing the date at(200), so the rule for ties is tested too.
    void fetchSortsWithPendingChanges()
    {
        auto container = openMemory();
        ModelContext context(container);
        auto older = clip(at(100));
        auto newest = clip(at(300));
        auto tieFirst = clip(at(200));
        auto tieSecond = clip(at(200));
        // The order of insertion matters: tieFirst goes in before tieSecond, which settles their
        // order when the dates are equal.
        for (const auto &record : {older, tieFirst, newest, tieSecond})
            context.insert(record);
        context.save();

        auto newestFirst = ids(context.fetch<ClipboardRecord>(ClipboardRecord::newestFirst()));
        // Equal dates: the later stored record comes first in reverse order, last going forward.
        QCOMPARE(newestFirst, (QList<QUuid>{newest->id(), tieSecond->id(), tieFirst->id(), older->id()}));
        auto oldestFirst = ids(context.fetch<ClipboardRecord>({QStringLiteral("createdAt"), SortOrder::forward}));
        QCOMPARE(oldestFirst, (QList<QUuid>{older->id(), tieFirst->id(), tieSecond->id(), newest->id()}));

        // Unsaved: a new record, a changed date and a deletion already show in this context.
        auto pending = clip(at(200));
        context.insert(pending);
        older->setCreatedAt(at(400));
        context.remove(newest);
        newestFirst = ids(context.fetch<ClipboardRecord>(ClipboardRecord::newestFirst()));
        // The changed date moves older from last place to first (400), and newest is gone. The
        // pending record shares 200 with the two ties and comes before them, as if it had been
        // stored last.
        QCOMPARE(newestFirst, (QList<QUuid>{older->id(), pending->id(), tieSecond->id(), tieFirst->id()}));

        ModelContext other(container);
        // Nothing is saved yet, so the other context still sees the four original records,
        // including the one removed here.
        QCOMPARE(other.fetch<ClipboardRecord>(ClipboardRecord::newestFirst()).size(), 4u);
        context.save();
        // After the save the other context gets the order that the first one showed while the
        // changes were pending.
        QCOMPARE(ids(other.fetch<ClipboardRecord>(ClipboardRecord::newestFirst())), newestFirst);
    }

    // The variables do not match the record names: a is called "b" and b is called "a". By update
    // time the order is 30, 20, 10, so b, c, a; by name it is b, a, c.
    void workspacesSortByUpdateAndName()
    {
        ModelContext context(openMemory());
        auto a = workspace(QStringLiteral("b"), at(10));
        auto b = workspace(QStringLiteral("a"), at(30));
        auto c = workspace(QStringLiteral("c"), at(20));
        for (const auto &record : {a, b, c})
            context.insert(record);
        context.save();
        QCOMPARE(ids(context.fetch<WorkspaceRecord>(WorkspaceRecord::recentlyUpdatedFirst())), (QList<QUuid>{b->id(), c->id(), a->id()}));
        QCOMPARE(ids(context.fetch<WorkspaceRecord>({QStringLiteral("name"), SortOrder::forward})), (QList<QUuid>{b->id(), a->id(), c->id()}));
    }

    // A sort has to name an attribute the entity lists as sortable. A real attribute that is not
    // listed, a text with SQL in it and the column's name in place of the attribute createdAt are
    // refused alike.
    void fetchRefusesUnlistedSorts_data()
    {
        QTest::addColumn<QString>("attribute");
        QTest::newRow("not sortable") << QStringLiteral("encryptedPayload");
        QTest::newRow("unknown") << QStringLiteral("createdAt; DROP TABLE meta");
        QTest::newRow("column name") << QStringLiteral("created_at");
    }

    void fetchRefusesUnlistedSorts()
    {
        QFETCH(QString, attribute);
        ModelContext context(openMemory());
        context.insert(clip(at(1)));
        context.save();
        QVERIFY_THROWS_EXCEPTION(StoreError, context.fetch<ClipboardRecord>({attribute, SortOrder::reverse}));
        // The refusal must leave the context usable, so an allowed sort still returns the record.
        QCOMPARE(context.fetch<ClipboardRecord>(ClipboardRecord::newestFirst()).size(), 1u);
    }

    // Follows one row through insert, change and delete across two contexts. Each sees the other's
    // work once it is saved and it fetches again.
    void twoContextsSeeEachOthersSaves()
    {
        auto container = openFile(storePath());
        ModelContext clipboard(container);
        ModelContext other(container);

        auto record = clip(at(50));
        clipboard.insert(record);
        QVERIFY(other.fetch<ClipboardRecord>(ClipboardRecord::newestFirst()).empty());
        clipboard.save();

        const auto seen = other.fetch<ClipboardRecord>(ClipboardRecord::newestFirst());
        QCOMPARE(seen.size(), 1u);
        // Each context has its own object for the row, and the two are matched by
        // persistentModelID() instead of by pointer.
        QVERIFY(seen.front() != record);
        QCOMPARE(seen.front()->persistentModelID(), record->persistentModelID());
        // The same context hands out the same object for the same row.
        QCOMPARE(other.fetch<ClipboardRecord>(ClipboardRecord::newestFirst()).front(), seen.front());

        seen.front()->setIsPinned(true);
        other.save();
        // Created after the other context's save and before this context's fetch, so it counts
        // just the signal that the refresh causes.
        QSignalSpy changed(record.get(), &PersistentModel::changed);
        const auto refreshed = clipboard.fetch<ClipboardRecord>(ClipboardRecord::newestFirst());
        // The refresh updates the object already handed out instead of replacing it, so pointers
        // held by callers stay current.
        QCOMPARE(refreshed.front(), record);
        QVERIFY(record->isPinned());
        QCOMPARE(changed.count(), 1);

        other.remove(seen.front());
        other.save();
        // The context that deletes a record lets go of it once the save is done. The other one
        // does so at its next fetch, when it finds the row gone, as checked at the end.
        QVERIFY(seen.front()->modelContext() == nullptr);
        QVERIFY(clipboard.fetch<ClipboardRecord>(ClipboardRecord::newestFirst()).empty());
        QVERIFY(record->modelContext() == nullptr);
    }

    // Two promises are tested: a failed save leaves the store as it was, and the context keeps its
    // changes until they are saved or rolled back.
    void failedSaveChangesNothingAndStaysPending()
    {
        auto container = openMemory();
        ModelContext first(container);
        ModelContext second(container);
        auto kept = clip(at(1));
        first.insert(kept);
        first.save();

        // The same id from another context breaks uniqueness: nothing of that save may land.
        auto duplicate = std::make_shared<ClipboardRecord>(kept->id(), at(2), at(2), QStringLiteral("text"), std::nullopt, false,
                                                           QByteArrayLiteral("other"), QString(), 5);
        auto fresh = clip(at(3));
        second.insert(fresh);
        second.insert(duplicate);
        // Uses try instead of QVERIFY_THROWS_EXCEPTION because the text of the error is checked
        // too: it must name the entity.
        try {
            second.save();
            QFAIL("a save that breaks uniqueness succeeded");
        } catch (const StoreError &error) {
            QVERIFY(error.description().contains(QLatin1String("ClipboardRecord")));
        }
        QVERIFY(second.hasChanges());
        // The fresh record was valid and inserted first, yet it must not be stored either, because
        // a save is all or nothing.
        QCOMPARE(ids(first.fetch<ClipboardRecord>(ClipboardRecord::newestFirst())), QList<QUuid>{kept->id()});

        // Drops both pending inserts and detaches their records. The save that follows has nothing
        // left to write, so it does not fail on the duplicate again.
        second.rollback();
        QVERIFY(!second.hasChanges());
        QVERIFY(fresh->modelContext() == nullptr);
        second.save();
        QCOMPARE(ids(second.fetch<ClipboardRecord>(ClipboardRecord::newestFirst())), QList<QUuid>{kept->id()});
    }

    // Stacks two edits and a deletion on one record; a single rollback has to undo all three.
    void rollbackRestoresStoredValues()
    {
        ModelContext context(openMemory());
        auto record = clip(at(10));
        context.insert(record);
        context.save();
        record->setIsPinned(true);
        record->setLastUsedAt(at(20));
        context.remove(record);
        QVERIFY(context.fetch<ClipboardRecord>(ClipboardRecord::newestFirst()).empty());
        context.rollback();
        QVERIFY(!record->isPinned());
        QCOMPARE(record->lastUsedAt(), at(10));
        // Compares pointers: after the rollback the context returns the same object, not a new
        // copy of the row.
        QCOMPARE(context.fetch<ClipboardRecord>(ClipboardRecord::newestFirst()).front(), record);
    }

    // Records a fetch made hold their stored values only as their own members until changed.
    void fetchedRecordsRestoreWhatWasStored()
    {
        auto container = openFile(storePath());
        {
            ModelContext writer(container);
            writer.insert(clip(at(10)));
            writer.insert(workspace(QStringLiteral("Desk"), at(10)));
            writer.save();
        }
        ModelContext context(container);
        const auto record = context.fetch<ClipboardRecord>(ClipboardRecord::newestFirst()).front();
        const auto desk = context.fetch<WorkspaceRecord>(WorkspaceRecord::recentlyUpdatedFirst()).front();

        record->setIsPinned(true);
        record->setLastUsedAt(at(20));
        // A second entity is edited as well, so the one rollback has to restore records of both
        // types.
        desk->setName(QStringLiteral("Renamed"));
        context.rollback();
        QVERIFY(!record->isPinned());
        QCOMPARE(record->lastUsedAt(), at(10));
        QCOMPARE(desk->name(), QStringLiteral("Desk"));
        QVERIFY(!context.hasChanges());

        // Deleted and inserted again unchanged, it has nothing to save.
        context.remove(record);
        // Both calls cancel out because the values are the stored ones; with an edit in between,
        // the record would still need an update.
        context.insert(record);
        QVERIFY(!context.hasChanges());

        // Another context stores newer values: a changed record keeps its own, and rolls back to those.
        record->setIsPinned(true);
        {
            ModelContext other(container);
            // The fetched vector is a temporary that dies with this statement, so the context
            // itself has to keep the changed record until the save below.
            other.fetch<ClipboardRecord>(ClipboardRecord::newestFirst()).front()->setLastUsedAt(at(30));
            other.save();
        }
        // This fetch meets a row that changed in the store while the record has an unsaved edit.
        // The record's visible values win, so lastUsedAt stays at(10), but the newer row becomes
        // what a rollback returns to.
        QCOMPARE(context.fetch<ClipboardRecord>(ClipboardRecord::newestFirst()).front(), record);
        QVERIFY(record->isPinned());
        QCOMPARE(record->lastUsedAt(), at(10));
        context.rollback();
        QVERIFY(!record->isPinned());
        // The value is at(30) and not the at(10) that was first fetched, so the rollback goes back
        // to the stored row as last seen.
        QCOMPARE(record->lastUsedAt(), at(30));

        // A change saved after the rollback writes the newer stored values with it.
        record->setIsPinned(true);
        // If the context still held the old values, this save could write at(10) over the other
        // context's at(30); the reader below checks that it does not.
        context.save();
        ModelContext reader(container);
        const auto stored = reader.fetch<ClipboardRecord>(ClipboardRecord::newestFirst()).front();
        QVERIFY(stored->isPinned());
        QCOMPARE(stored->lastUsedAt(), at(30));
        QCOMPARE(stored->kindRawValue(), QStringLiteral("text"));
        QCOMPARE(stored->sourceBundleIdentifier(), std::optional<QString>(QStringLiteral("org.example.Editor")));
    }

    // A record belongs to one context at a time. Inserting it into a second one is refused with a
    // warning, not an exception, and the owner stays the same.
    void recordsOfAnotherContextAreRefused()
    {
        auto container = openMemory();
        ModelContext first(container);
        ModelContext second(container);
        auto record = clip(at(1));
        first.insert(record);
        QTest::ignoreMessage(QtWarningMsg, "a record of another context cannot be inserted");
        second.insert(record);
        QCOMPARE(record->modelContext(), &first);
        // Must write nothing. The first context has not saved either, so the store is still empty
        // in the fetch below.
        second.save();
        QVERIFY(second.fetch<ClipboardRecord>(ClipboardRecord::newestFirst()).empty());
    }

    // Rows that cannot be turned into a record are skipped with a warning each, and a later save
    // must not delete them.
    void malformedRowsAreLeftOutAndKept()
    {
        {
            ModelContext context(openFile(storePath()));
            context.insert(clip(at(5)));
            context.save();
        }
        // %1 is the id and %2 the pinned flag, so each statement below can spoil one of them and
        // keep the other valid.
        const QString insert = QStringLiteral(
            "INSERT INTO clipboard_record VALUES (%1, 7.0, 7.0, 'text', NULL, %2, x'00', 'f', 1)");
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("tamper"));
            db.setDatabaseName(storePath());
            QVERIFY(db.open());
            QSqlQuery query(db);
            QVERIFY(query.exec(insert.arg(QStringLiteral("'not-a-uuid'"), QStringLiteral("0"))));
            // Here the id is a proper UUID and the flag is the text 'yes' where a number belongs,
            // so this row fails on its value and not on its identity.
            QVERIFY(query.exec(insert.arg(QStringLiteral("'%1'").arg(QUuid::createUuid().toString(QUuid::WithoutBraces)),
                                          QStringLiteral("'yes'"))));
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("tamper"));

        ModelContext context(openFile(storePath()));
        // Row 1 is the valid record saved above, so the malformed rows are 2 and 3. Each
        // ignoreMessage() call accounts for one message, which is why it is called twice.
        const QRegularExpression leftOut(QStringLiteral("^ClipboardRecord row [23] does not fit the schema"));
        QTest::ignoreMessage(QtWarningMsg, leftOut);
        QTest::ignoreMessage(QtWarningMsg, leftOut);
        const auto records = context.fetch<ClipboardRecord>(ClipboardRecord::newestFirst());
        QCOMPARE(records.size(), 1u);
        // Gives the save something to write, so the count below is taken after a real write to the
        // table.
        records.front()->setIsPinned(true);
        context.save();
        // Counted with plain SQL because a fetch would leave out the two malformed rows: 1 valid
        // and 2 malformed make 3.
        QCOMPARE(executeScalar(storePath(), QStringLiteral("SELECT count(*) FROM clipboard_record")), QStringLiteral("3"));
    }

    void containerReleasesItsConnection()
    {
        // Declared outside the block so that it outlives its context and can be checked after that
        // is gone.
        std::shared_ptr<ClipboardRecord> record = clip(at(1));
        {
            auto container = openFile(storePath());
            auto memory = openMemory();
            ModelContext context(container);
            context.insert(record);
            // Drops the test's own reference, leaving the context as the one that must keep the
            // container alive for the save.
            container.reset();
            // The context keeps its container open: the save lands in the write-ahead log, which
            // SQLite removes as the file's last connection closes.
            context.save();
            QVERIFY(QFileInfo::exists(storePath() + QStringLiteral("-wal")));
        }
        // The destroyed context must have cleared this link; otherwise the setter on the next line
        // would reach a context that no longer exists.
        QVERIFY(record->modelContext() == nullptr);
        record->setIsPinned(true); // detached: stored nowhere, and no crash
        QCOMPARE(QFileInfo::exists(storePath() + QStringLiteral("-wal")), false);
    }

    // Two in-memory containers must not share a database, although both are opened in the same
    // way.
    void inMemoryContainersAreSeparate()
    {
        auto first = openMemory();
        auto second = openMemory();
        ModelContext a(first);
        a.insert(clip(at(1)));
        a.save();
        ModelContext b(second);
        QVERIFY(b.fetch<ClipboardRecord>(ClipboardRecord::newestFirst()).empty());
        // A new context on the first container still finds the record, so the empty result above
        // comes from separation and not from lost data.
        QCOMPARE(ModelContext(first).fetch<ClipboardRecord>(ClipboardRecord::newestFirst()).size(), 1u);
    }
};

// Needs no GUI platform, because the tests use just core, SQL and test classes.
QTEST_GUILESS_MAIN(ObjectStoreTest)
#include "ObjectStoreTest.moc"
