// SPDX-License-Identifier: GPL-3.0-or-later
// The clipboard history and the workspaces over a real in-memory object store.
#include "ClipboardService.h"
#include "TavikError.h"
#include "WorkspaceService.h"

#include "FakeSystemWorkspace.h"
#include "FakeWindowControlling.h"
#include "ManualScheduler.h"
#include "TavikErrorTesting.h"

#include "ClipboardPackage.h"
#include "PackageStore.h"
#include "WorkspacesPackage.h"
#include "objectstore/ModelContext.h"

#include <QSignalSpy>
#include <QTest>

namespace
{
// Takes seconds since the epoch in UTC, so at(1000) is 00:16:40 on 1 January 1970. Such small
// values suffice because the tests compare the order of dates, not their distance from today.
QDateTime at(qint64 seconds)
{
    return QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC);
}

// Every call draws a new id, so a test that wants to recognise a record later keeps the returned
// pointer. The payload is the plain bytes "sealed", not the output of an encryptor; the services
// here are built without one and leave it unopened.
std::shared_ptr<ClipboardRecord> clip(const QDateTime &createdAt, bool pinned = false)
{
    return std::make_shared<ClipboardRecord>(QUuid::createUuid(), createdAt, createdAt, QStringLiteral("text"),
                                             QStringLiteral("org.example.Editor"), pinned, QByteArrayLiteral("sealed"),
                                             QString(64, QLatin1Char('a')), 6);
}

// Keeps the order of the records, so comparing two id lists checks the sorting as well as the
// membership. The auto parameter lets it take the lists of both services, as both hold pointers to
// records with an id().
QList<QUuid> idsOf(const auto &records)
{
    QList<QUuid> ids;
    for (const auto &record : records)
        ids.append(record->id());
    return ids;
}
} // namespace

// The tests write records through one ModelContext and look at them through a service that has its
// own context over the same container. What passes between the two goes through the container: the
// writer has to save() and the service has to reload(). Checks on what a service stored go the
// other way, with a fresh reader context.
class StoredServicesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls init() before each test function and again before each data row, so every row
    // of the create test starts with an empty store. Both packages share one container.
    void init() { m_container = packageStore<ClipboardPackage, WorkspacesPackage>(true); }
    void cleanup() { m_container.reset(); }

    void clipboardWithoutEncryptorPausesAndRefusesToStore();
    void clipboardReloadListsStoredRecordsNewestFirst();
    void clearHistoryDeletesPinnedRecordsToo();
    void createTrimsTheNameAndStoresTheRecord_data();
    void createTrimsTheNameAndStoresTheRecord();
    void reloadListsWorkspacesMostRecentlyUpdatedFirst();

private:
    [[nodiscard]] std::unique_ptr<ModelContext> newContext() const { return std::make_unique<ModelContext>(m_container); }
    // The null second argument is the missing encryptor. Each test of the clipboard therefore runs
    // against a paused service, which still lists and deletes records but opens none.
    [[nodiscard]] std::unique_ptr<ClipboardService> newClipboard() const
    {
        return std::make_unique<ClipboardService>(newContext(), nullptr, ClipboardRetentionPolicy::standard());
    }

    std::shared_ptr<ModelContainer> m_container;
};

void StoredServicesTest::clipboardWithoutEncryptorPausesAndRefusesToStore()
{
    const auto clipboard = newClipboard();
    // The error is set by construction alone, before any reload() or insert().
    QCOMPARE(clipboard->storageError(),
             std::optional<QString>(u"The keyring encryption key is unavailable. Monitoring resumes once the keyring is unlocked."_qs));
    QVERIFY(!clipboard->isMonitoring());
    QVERIFY(clipboard->records().isEmpty());
    QVERIFY(clipboard->items().isEmpty());
    QCOMPARE(clipboard->policy(), ClipboardRetentionPolicy::standard());

    // errorOf() turns the error raised by the lambda into a value, so kind and message are
    // compared together. The message differs from the storageError() text above: one explains a
    // refused insert, the other the paused state.
    const auto error = errorOf([&] {
        clipboard->insert(ClipboardPayload{ClipboardKind::text, QStringLiteral("hello"), std::nullopt, {}}, std::nullopt);
    });
    QCOMPARE(error, std::optional(TavikError::encryptionUnavailable(QStringLiteral("The device key is unavailable."))));
    // Reading the store again shows that the refused text was not written to it either, which the
    // list in memory alone would not tell.
    clipboard->reload();
    QVERIFY(clipboard->records().isEmpty());
}

void StoredServicesTest::clipboardReloadListsStoredRecordsNewestFirst()
{
    ModelContext writer(m_container);
    // Inserted as 1000, 3000, 2000, so neither the insertion order nor its reverse gives the
    // expected 3000, 2000, 1000.
    const auto older = clip(at(1000));
    const auto newest = clip(at(3000), true);
    const auto middle = clip(at(2000));
    for (const auto &record : {older, newest, middle})
        writer.insert(record);
    // The service reads through a context of its own, so the records have to reach the container
    // first.
    writer.save();

    const auto clipboard = newClipboard();
    QSignalSpy records(clipboard.get(), &ClipboardService::recordsChanged);
    QSignalSpy items(clipboard.get(), &ClipboardService::itemsChanged);
    clipboard->reload();
    QCOMPARE(idsOf(clipboard->records()), (QList<QUuid>{newest->id(), middle->id(), older->id()}));
    QCOMPARE(records.count(), 1);
    // Without an encryptor nothing is opened, but the items are announced anew every time.
    QVERIFY(clipboard->items().isEmpty());
    QCOMPARE(items.count(), 1);

    // The second reload finds the same three records: recordsChanged stays at 1 while itemsChanged
    // goes from 1 to 2.
    clipboard->reload();
    QCOMPARE(records.count(), 1);
    QCOMPARE(items.count(), 2);
}

void StoredServicesTest::clearHistoryDeletesPinnedRecordsToo()
{
    ModelContext writer(m_container);
    writer.insert(clip(at(1000), true));
    writer.insert(clip(at(2000)));
    writer.save();

    const auto clipboard = newClipboard();
    clipboard->reload();
    QCOMPARE(clipboard->records().size(), 2);
    // The spies come after the reload, so the counts below belong to clearHistory() alone.
    QSignalSpy records(clipboard.get(), &ClipboardService::recordsChanged);
    QSignalSpy items(clipboard.get(), &ClipboardService::itemsChanged);

    clipboard->clearHistory();
    QVERIFY(clipboard->records().isEmpty());
    QVERIFY(clipboard->items().isEmpty());
    QCOMPARE(records.count(), 1);
    // The items were empty before as well; clearing announces them all the same.
    QCOMPARE(items.count(), 1);
    // The storage error stays until the history is reset by a stored item.
    QVERIFY(clipboard->storageError().has_value());

    // A new context looks past the service's own list and shows that the deletion reached the
    // container.
    ModelContext reader(m_container);
    QVERIFY(reader.fetch<ClipboardRecord>(ClipboardRecord::newestFirst()).empty());
}

void StoredServicesTest::createTrimsTheNameAndStoresTheRecord_data()
{
    QTest::addColumn<QString>("requested");
    QTest::addColumn<QString>("stored");
    QTest::newRow("plain") << QStringLiteral("Deep Work") << QStringLiteral("Deep Work");
    QTest::newRow("surrounding space and line breaks") << QStringLiteral(" \t Deep Work\n\r\n") << QStringLiteral("Deep Work");
    QTest::newRow("inner space kept") << QStringLiteral("  Deep   Work ") << QStringLiteral("Deep   Work");
    QTest::newRow("empty") << QString() << QStringLiteral("Untitled Workspace");
    // Trimming leaves nothing here, so the default name applies as it does for the empty request.
    QTest::newRow("only white space") << QStringLiteral(" \n\t ") << QStringLiteral("Untitled Workspace");
}

void StoredServicesTest::createTrimsTheNameAndStoresTheRecord()
{
    QFETCH(QString, requested);
    QFETCH(QString, stored);

    // The three fakes are declared before the service and so are destroyed after it.
    FakeWindowControlling windowManager;
    FakeSystemWorkspace system;
    ManualScheduler scheduler;
    WorkspaceService service(newContext(), windowManager, system, scheduler);
    service.reload();
    QVERIFY(service.workspaces().isEmpty());
    QVERIFY(!service.isLaunching());

    const QList<WorkspaceEntry> entries{
        {QUuid::createUuid(), WorkspaceEntryKind::website, QStringLiteral("Docs"), QStringLiteral("https://example.org"), std::nullopt}};
    const QList<WindowPlacement> placements{
        {QUuid::createUuid(), QStringLiteral("org.example.Editor"), QStringLiteral("Notes"), 1, NormalizedRect{0, 0, 0.5, 1}}};
    QSignalSpy changes(&service, &WorkspaceService::workspacesChanged);
    // Taken just before the call, as the lower bound for a creation date that comes from the real
    // clock.
    const QDateTime before = QDateTime::currentDateTimeUtc();
    const auto record = service.create(requested, entries, placements);

    QCOMPARE(record->name(), stored);
    QVERIFY(!record->id().isNull());
    QVERIFY(record->createdAt() >= before);
    QCOMPARE(record->updatedAt(), record->createdAt());
    QCOMPARE(record->entries(), entries);
    QCOMPARE(record->placements(), placements);
    // Compares pointers: the list holds the very record that create() returned, not an equal copy.
    QCOMPARE(service.workspaces(), QList<std::shared_ptr<WorkspaceRecord>>{record});
    QCOMPARE(changes.count(), 1);

    // Saved, not only pending: another context reads it back.
    ModelContext reader(m_container);
    const auto read = reader.fetch<WorkspaceRecord>(WorkspaceRecord::recentlyUpdatedFirst());
    QCOMPARE(read.size(), size_t(1));
    QCOMPARE(read.front()->id(), record->id());
    QCOMPARE(read.front()->name(), stored);
    QCOMPARE(read.front()->entries(), entries);
}

void StoredServicesTest::reloadListsWorkspacesMostRecentlyUpdatedFirst()
{
    ModelContext writer(m_container);
    // Sets the creation and update dates apart from each other, which create() does not do. The
    // entries and placements are passed as bytes, each an empty JSON array.
    auto make = [](const QString &name, const QDateTime &created, const QDateTime &updated) {
        return std::make_shared<WorkspaceRecord>(QUuid::createUuid(), name, created, updated, QByteArrayLiteral("[]"),
                                                 QByteArrayLiteral("[]"));
    };
    // Created in one order, updated in another: the list follows the updates.
    const auto a = make(QStringLiteral("A"), at(1000), at(5000));
    const auto b = make(QStringLiteral("B"), at(2000), at(3000));
    const auto c = make(QStringLiteral("C"), at(3000), at(4000));
    for (const auto &record : {a, b, c})
        writer.insert(record);
    // By update the order is A (5000), C (4000), B (3000). By creation, newest first, it would be
    // C, B, A, and as inserted A, B, C, so the check below tells the three apart.
    writer.save();

    FakeWindowControlling windowManager;
    FakeSystemWorkspace system;
    ManualScheduler scheduler;
    WorkspaceService service(newContext(), windowManager, system, scheduler);
    // Construction reads nothing, although three workspaces are already stored; the list is filled
    // by reload().
    QVERIFY(service.workspaces().isEmpty());
    service.reload();
    QCOMPARE(idsOf(service.workspaces()), (QList<QUuid>{a->id(), c->id(), b->id()}));

    // A created workspace is the most recent one.
    const auto created = service.create(QStringLiteral("New"), {}, {});
    QCOMPARE(service.workspaces().size(), 4);
    // The new record carries today's date, far later than at(5000), and takes its place at the
    // front without another reload().
    QCOMPARE(service.workspaces().first(), created);
}

// Runs the tests with a QCoreApplication, so no display is needed. The moc file is included below
// because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(StoredServicesTest)
#include "StoredServicesTest.moc"
