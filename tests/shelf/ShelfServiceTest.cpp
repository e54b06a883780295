// SPDX-License-Identifier: GPL-3.0-or-later
// The shelf's list over a memory defaults store and real files in a temporary folder: what it
// keeps and in which order, what it stores and reads back, what it drops, and what survives a
// damaged stored value.
#include "ClipboardItem.h"
#include "ClipboardPackage.h"
#include "ClipboardRetentionPolicy.h"
#include "ClipboardService.h"
#include "FakeSharingServices.h"
#include "FakeSystemWorkspace.h"
#include "MemoryPasteboard.h"
#include "PackageStore.h"
#include "ShelfParts.h"
#include "ShelfService.h"

#include "defaults/MemoryDefaults.h"
#include "objectstore/ModelContext.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace
{
// The whole-second UTC base for every expected date here. The fixture's clock starts from it, so
// the first reading is 05:06:08.
const QDateTime start(QDate(2026, 3, 4), QTime(5, 6, 7), Qt::UTC);

//! A shelf over memory defaults, with files of its own and a clock that moves a second per reading.
struct Shelf : ShelfParts {
    FakeSharingServices sharing;
    QDateTime clock = start;
    // Declared last so that it is destroyed first: the service was given the store, the sharing
    // fake and a lambda that reads `clock`, and all of these must outlive it. The lambda captures
    // `this`, so a Shelf must stay where it is once make() has run.
    std::unique_ptr<ShelfService> service;

    // Builds the service over whatever the store and folder hold at that moment. Tests that need a
    // stored value set it before this call, and a second call acts as a restart of the application
    // on the same data.
    ShelfService &make()
    {
        // Without this, the assignment below would build the new service while the old one was
        // still alive, and two would share one store for a moment.
        service.reset();
        service = std::make_unique<ShelfService>(defaults, clipboard, workspace, pasteboard, sharing, [this] {
            // The clock moves before it is read, so no two readings are equal. The newest-first
            // checks rely on this, as two items with the same date would have no defined order
            // between them.
            clock = clock.addSecs(1);
            return clock;
        });
        return *service;
    }
    // `shelf->` reaches the service, while `shelf.` reaches the fixture with its store and folder.
    // The pointer is null until make() has run.
    ShelfService *operator->() const { return service.get(); }

    QString path(const QString &name) const { return folder.filePath(name); }
    // Makes the files in index order, so when they are added in that order the highest number is
    // the newest. The prefix keeps two batches in the same folder apart.
    QList<QUrl> files(int count, const QString &prefix = QStringLiteral("f")) const
    {
        QList<QUrl> urls;
        for (int i = 0; i < count; ++i)
            urls.append(file(prefix + QString::number(i)));
        return urls;
    }
    //! The stored list, read back as the shelf reads it.
    [[nodiscard]] QList<ShelfItem> stored() const
    {
        QList<ShelfItem> items;
        // Reads the store itself rather than asking the service, so comparing the result with
        // items() shows that the save really happened. Both a missing value and one that is not a
        // list give an empty result.
        const std::optional<QByteArray> data = defaults.data(ShelfService::storageKey);
        if (!data)
            return items;
        // An element that cannot be read becomes a default item instead of being left out, so it
        // still takes its place in the list and a comparison with items() shows the damage.
        for (const ShelfItemReading &reading : ShelfItem::decodeList(*data, start).value_or(QList<ShelfItemReading>()))
            items.append(reading.item.value_or(ShelfItem()));
        return items;
    }
};

// Reduces a list to its titles, so that one comparison checks order, count and identity together.
QStringList titles(const QList<ShelfItem> &items)
{
    QStringList names;
    for (const ShelfItem &item : items)
        names.append(item.title);
    return names;
}

// Returns the first item with this title, or null. The pointer leads into the list passed in, so
// it must not be used after that list is changed or destroyed.
const ShelfItem *find(const QList<ShelfItem> &items, const QString &title)
{
    for (const ShelfItem &item : items) {
        if (item.title == title)
            return &item;
    }
    return nullptr;
}

// Each call makes a new id, so two entries are the same only when a test passes the same object
// twice. Fields other than these three keep their defaults.
ClipboardItem clipboardItem(ClipboardKind kind, const QString &preview)
{
    ClipboardItem item;
    item.id = QUuid::createUuid();
    item.kind = kind;
    item.preview = preview;
    return item;
}

//! A stored element as another writer of the format leaves it.
QJsonObject storedItem(const QString &title, const QString &value, double createdAt, const QString &kind = QStringLiteral("file"))
{
    // Only the basic fields are written; tests insert `isPinned`, `pinOrder` or `bookmarkData`
    // where they need them. The id is in upper case without braces, the same form the shelf uses
    // for the value of a clipboard entry.
    return QJsonObject{{QStringLiteral("id"), QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper()},
                       {QStringLiteral("kind"), kind},
                       {QStringLiteral("title"), title},
                       {QStringLiteral("value"), value},
                       {QStringLiteral("createdAt"), createdAt}};
}
} // namespace

// Each private slot is one test, and a slot ending in `_data` supplies the rows for the test it is
// named after, which then runs once per row. Every test builds its own Shelf, so none depends on
// what another left behind or on the order they run in.
class ShelfServiceTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void addedFilesComeFirstAndAreStored()
    {
        Shelf shelf;
        shelf.make();
        // Attached after make(), so it counts only the signals of the two additions.
        QSignalSpy changed(shelf.service.get(), &ShelfManaging::itemsChanged);
        const QList<ShelfItem> first = shelf->add({shelf.file(QStringLiteral("Roadmap.txt"))});
        const QList<ShelfItem> second = shelf->add({shelf.file(QStringLiteral("Brief.md"))});
        QCOMPARE(changed.count(), 2);
        QCOMPARE(titles(shelf->items()), (QStringList{"Brief.md", "Roadmap.txt"}));
        // add() returns the items as the shelf holds them, with the generated id and date, so the
        // answers of both calls joined newest first equal the whole list.
        QCOMPARE(shelf->items(), second + first);
        QCOMPARE(shelf.stored(), shelf->items());

        const ShelfItem &item = first.constFirst();
        QCOMPARE(item.kind, ShelfItemKind::file);
        QCOMPARE(item.value, shelf.path(QStringLiteral("Roadmap.txt")));
        QVERIFY(!item.isPinned);
        // This is the first reading of the clock, so building the shelf over an empty store must
        // not have taken one.
        QCOMPARE(item.createdAt, start.addSecs(1));
        QCOMPARE(item.availability, ShelfItemAvailability::available);
        QVERIFY(!item.bookmarkData);
        QVERIFY(!item.pinOrder);
        // The stored form: a data value, paths written with "\/".
        QVERIFY(shelf.defaults.data(ShelfService::storageKey)->contains(QDir(shelf.folder.path()).path().replace("/", "\\/").toUtf8()));
    }

    // Only unpinned items count towards the limit of 80, so `kept` is the pinned count plus at
    // most 80. With 5 pinned and 90 unpinned it is 5 + 80 = 85, and with 90 pinned and 1 unpinned
    // it is 91.
    void limits_data()
    {
        QTest::addColumn<int>("pinned");
        QTest::addColumn<int>("unpinned");
        QTest::addColumn<bool>("oneCall");
        QTest::addColumn<int>("kept");

        QTest::newRow("81 unpinned keep the 80 newest") << 0 << 81 << false << 80;
        QTest::newRow("5 pinned and 90 unpinned keep 85") << 5 << 90 << false << 85;
        QTest::newRow("100 new in one call keep the 80 newest") << 0 << 100 << true << 80;
        QTest::newRow("pinned are never trimmed") << 90 << 1 << false << 91;
    }
    void limits()
    {
        QFETCH(int, pinned);
        QFETCH(int, unpinned);
        QFETCH(bool, oneCall);
        QFETCH(int, kept);
        Shelf shelf;
        shelf.make();
        // Each file is pinned before the next is added, so at most one item is unpinned at any
        // time in this loop and the limit cannot cut one that is meant to be pinned.
        for (const QUrl &url : shelf.files(pinned, QStringLiteral("pinned"))) {
            const QUuid id = shelf->add({url}).constFirst().id;
            shelf->togglePin(id);
        }
        const QList<QUrl> urls = shelf.files(unpinned);
        if (oneCall) {
            // Every one is answered, though the save keeps only the newest.
            QCOMPARE(shelf->add(urls).size(), unpinned);
        } else {
            // One call per file means one save per file, so the limit is applied again and again,
            // unlike in the branch above where a single save cuts the whole batch.
            for (const QUrl &url : urls)
                shelf->add({url});
        }
        QCOMPARE(shelf->items().size(), kept);
        QCOMPARE(shelf.stored(), shelf->items());
        const QStringList names = titles(shelf->items());
        // Pinned first, the last pinned on top; then the others newest first, the oldest gone.
        for (int i = 0; i < pinned; ++i)
            QCOMPARE(names.at(i), QStringLiteral("pinned%1").arg(pinned - 1 - i));
        // For 5 pinned and 90 unpinned this is 80: positions 0 to 4 hold pinned4 down to pinned0,
        // and positions 5 to 84 hold f89 down to f10. The ten oldest, f0 to f9, are gone.
        const int unpinnedKept = kept - pinned;
        for (int i = 0; i < unpinnedKept; ++i)
            QCOMPARE(names.at(pinned + i), QStringLiteral("f%1").arg(unpinned - 1 - i));
    }

    // A stored shelf longer than the shelf keeps (written by hand, or by another program) is cut
    // when read, as a save would cut it: the pinned all kept, the newest of the rest.
    void aLongStoredShelfIsCutWhenRead()
    {
        Shelf shelf;
        QList<ShelfItem> stored;
        // Dates rise with the index, so the list is stored oldest first, the reverse of what a
        // save would write. That lets the checks below tell a mere cut from a cut with sorting.
        for (int i = 0; i < 2000; ++i) {
            ShelfItem item;
            item.id = QUuid::createUuid();
            item.kind = ShelfItemKind::file;
            item.title = QStringLiteral("f%1").arg(i);
            // The files must exist, because a shelf drops items with missing files when it starts,
            // and the count would then no longer show the limit alone.
            item.value = shelf.file(item.title).toLocalFile();
            item.createdAt = start.addSecs(i);
            item.isPinned = i < 3;
            if (item.isPinned)
                item.pinOrder = i;
            stored.append(item);
        }
        shelf.defaults.setData(ShelfService::storageKey, ShelfItem::encodeList(stored).value());
        // Taken after the test's own write, so that any difference later comes from the service.
        const int writes = shelf.defaults.writeCount();
        shelf.make();
        QCOMPARE(shelf->items().size(), ShelfService::unpinnedLimit + 3);
        // The stored order stays: the three pinned, then the newest 80 of the rest.
        const QStringList names = titles(shelf->items());
        // Of the 1997 unpinned items the newest 80 are f1920 to f1999. The pinned ones stand as
        // f0, f1, f2, while a save would put the highest pin order first and give f2, f1, f0.
        QCOMPARE(names.mid(0, 4), (QStringList{"f0", "f1", "f2", "f1920"}));
        QCOMPARE(names.last(), QStringLiteral("f1999"));
        // Nothing is written for reading it.
        QCOMPARE(shelf.defaults.writeCount(), writes);
    }

    void pinningOrdersThePinned()
    {
        Shelf shelf;
        shelf.make();
        // The ids are kept because positions change with every pin, while an id stays with its
        // item.
        const QUuid a = shelf->add({shelf.file(QStringLiteral("A"))}).constFirst().id;
        const QUuid b = shelf->add({shelf.file(QStringLiteral("B"))}).constFirst().id;
        shelf->add({shelf.file(QStringLiteral("C"))});
        shelf->togglePin(a);
        shelf->togglePin(b);
        QCOMPARE(titles(shelf->items()), (QStringList{"B", "A", "C"}));
        // Each newly pinned item gets a higher order than those before it, and the highest stands
        // first: A got 1, then B got 2 and moved above it.
        QCOMPARE(shelf->items().at(0).pinOrder, std::optional<qint64>(2));
        QCOMPARE(shelf->items().at(1).pinOrder, std::optional<qint64>(1));
        QCOMPARE(shelf.stored(), shelf->items());

        // Unpinned, B goes back among the others by its date, without an order.
        shelf->togglePin(b);
        // C was added after B, so its date is newer and B lands behind it. Having been pinned
        // gives B no advantage.
        QCOMPARE(titles(shelf->items()), (QStringList{"A", "C", "B"}));
        QVERIFY(!find(shelf->items(), QStringLiteral("B"))->isPinned);
        QVERIFY(!find(shelf->items(), QStringLiteral("B"))->pinOrder);

        // An id not on the shelf changes and stores nothing.
        const int writes = shelf.defaults.writeCount();
        shelf->togglePin(QUuid::createUuid());
        QCOMPARE(shelf.defaults.writeCount(), writes);
    }

    void storedPinnedWithoutOrderSortsAfterOrderedOnes()
    {
        Shelf shelf;
        // The dates work against the expected result: this item is newer (100) than the ordered
        // one (1), so only the rule that an item with a pin order goes before one without can put
        // it second.
        QJsonObject unordered = storedItem(QStringLiteral("unordered"), shelf.file(QStringLiteral("u")).toLocalFile(), 100);
        unordered.insert(QStringLiteral("isPinned"), true);
        QJsonObject ordered = storedItem(QStringLiteral("ordered"), shelf.file(QStringLiteral("o")).toLocalFile(), 1);
        ordered.insert(QStringLiteral("isPinned"), true);
        ordered.insert(QStringLiteral("pinOrder"), 1);
        const QJsonObject loose = storedItem(QStringLiteral("loose"), shelf.file(QStringLiteral("l")).toLocalFile(), 200);
        // The unpinned item is stored in front of the pinned ones, which a save would never do, so
        // the two checks below can tell the list as read from the list as sorted.
        shelf.defaults.setData(ShelfService::storageKey, QJsonDocument(QJsonArray{loose, unordered, ordered}).toJson());
        shelf.make();
        // Shown as stored until the first change.
        QCOMPARE(titles(shelf->items()), (QStringList{"loose", "unordered", "ordered"}));
        shelf->add({shelf.file(QStringLiteral("new"))});
        QCOMPARE(titles(shelf->items()), (QStringList{"ordered", "unordered", "new", "loose"}));
    }

    void reAddingRefreshesTheDate()
    {
        Shelf shelf;
        shelf.make();
        const QUrl url = shelf.file(QStringLiteral("Roadmap.txt"));
        // A copy, taken to compare with the item after it has been refreshed.
        const ShelfItem original = shelf->add({url}).constFirst();
        shelf->add({shelf.file(QStringLiteral("Other.txt"))});
        shelf->togglePin(original.id);

        // The file under the same path, given another way: the item keeps its title and pin.
        const QUrl sameFile = QUrl::fromLocalFile(shelf.folder.path() + QStringLiteral("/./sub/../Roadmap.txt"));
        const QList<ShelfItem> again = shelf->add({sameFile});
        QCOMPARE(again.size(), 1);
        QCOMPARE(again.constFirst().id, original.id);
        QCOMPARE(again.constFirst().title, QStringLiteral("Roadmap.txt"));
        QVERIFY(again.constFirst().isPinned);
        // Adding a pinned item again does not count as pinning it again: its order stays 1 and
        // only the date moves.
        QCOMPARE(again.constFirst().pinOrder, std::optional<qint64>(1));
        QVERIFY(again.constFirst().createdAt > original.createdAt);
        QCOMPARE(shelf->items().size(), 2);
        QCOMPARE(shelf->items().constFirst(), again.constFirst());

        // Unpinned, a refreshed item moves to the front of the unpinned ones.
        shelf->togglePin(original.id);
        // Roadmap.txt was added first but refreshed after Other.txt was added, so its new date
        // puts it in front once the pin no longer decides.
        QCOMPARE(titles(shelf->items()), (QStringList{"Roadmap.txt", "Other.txt"}));
        shelf->add({shelf.file(QStringLiteral("Other.txt"))});
        QCOMPARE(titles(shelf->items()), (QStringList{"Other.txt", "Roadmap.txt"}));
    }

    void sameFileTwiceInOneCall()
    {
        Shelf shelf;
        shelf.make();
        const QUrl url = shelf.file(QStringLiteral("twice"));
        // The answer has one entry for each accepted URL, in the order given, even when two URLs
        // lead to the same item. A caller can therefore match results to what it passed in.
        const QList<ShelfItem> added = shelf->add({url, url});
        QCOMPARE(added.size(), 2);
        QCOMPARE(added.at(0).id, added.at(1).id);
        QCOMPARE(shelf->items().size(), 1);
    }

    // A drop of a thousand files is one addition: one save, one change, each file an item of its
    // own (the last first), a file dropped twice and one already kept counted once; the limit of
    // unpinned items holds as for any save.
    void aDropOfManyFilesIsOneAddition()
    {
        Shelf shelf;
        shelf.make();
        const QUrl kept = shelf.file(QStringLiteral("kept"));
        shelf->add({kept});
        QList<QUrl> dropped = shelf.files(1000);
        // The list now has 1002 entries: f0 to f999, then f3 again at index 1000 and the file
        // already on the shelf at index 1001.
        dropped << dropped.at(3) << kept;
        // Attached after the first addition, so that only the drop is counted.
        QSignalSpy changed(shelf.service.get(), &ShelfManaging::itemsChanged);
        const int writes = shelf.defaults.writeCount();

        const QList<ShelfItem> added = shelf->add(dropped);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(shelf.defaults.writeCount(), writes + 1);
        QCOMPARE(added.size(), dropped.size());
        QCOMPARE(added.at(1001).id, shelf->items().constFirst().id); // "kept", re-added last, is the newest
        QCOMPARE(added.at(1000).id, added.at(3).id);
        QCOMPARE(shelf->items().size(), ShelfService::unpinnedLimit);
        // A repeated file takes the date of its last mention, so f3 passes f999 although it also
        // came near the start. The 1001 different files leave 80 items.
        QCOMPARE(titles(shelf->items()).mid(0, 3), (QStringList{"kept", "f3", "f999"}));
    }

    void pathsCompareInOneNormalForm()
    {
        // "é" composed and decomposed name the same file to the user, and to the shelf.
        Shelf shelf;
        shelf.make();
        // Here "é" is the single code point U+00E9. Form D below turns it into "e" followed by the
        // combining accent U+0301, so the two paths differ as strings and in length.
        const QString composed = QStringLiteral("caf\u00e9.txt");
        const QUrl url = shelf.file(composed);
        const QString decomposed = shelf.path(composed).normalized(QString::NormalizationForm_D);
        const QList<ShelfItem> again = shelf->add({url, QUrl::fromLocalFile(decomposed)});
        QCOMPARE(again.at(0).id, again.at(1).id);
        QCOMPARE(shelf->items().size(), 1);
    }

    void onlyLocalFilesAreTaken_data()
    {
        QTest::addColumn<QUrl>("url");
        QTest::newRow("a link") << QUrl(QStringLiteral("https://tavikly.example/a.txt"));
        // QUrl counts every `file` URL as local, even one with a host, so a check with
        // isLocalFile() alone would accept this row.
        QTest::newRow("a file of another host") << QUrl(QStringLiteral("file://elsewhere/etc/hosts"));
        QTest::newRow("no path") << QUrl(QStringLiteral("file:"));
        // This one has the right scheme and a path, but the path does not start at the root, so
        // what it names would depend on the current directory.
        QTest::newRow("a relative path") << QUrl(QStringLiteral("file:notes.txt"));
        QTest::newRow("an empty URL") << QUrl();
    }
    void onlyLocalFilesAreTaken()
    {
        QFETCH(QUrl, url);
        Shelf shelf;
        shelf.make();
        const QUrl kept = shelf.file(QStringLiteral("kept"));
        // The refused URL comes first, to show that it does not stop the ones after it. It leaves
        // no entry in the answer, so two URLs give one item here.
        const QList<ShelfItem> added = shelf->add({url, kept});
        QCOMPARE(titles(added), QStringList{"kept"});
        QCOMPARE(titles(shelf->items()), QStringList{"kept"});
    }

    void emptyListStillSaves()
    {
        Shelf shelf;
        // Stored oldest first: the save puts it in order.
        shelf.defaults.setData(ShelfService::storageKey,
                               QJsonDocument(QJsonArray{storedItem(QStringLiteral("old"), shelf.file(QStringLiteral("old")).toLocalFile(), 1),
                                                        storedItem(QStringLiteral("new"), shelf.file(QStringLiteral("new")).toLocalFile(), 2)})
                                   .toJson());
        shelf.make();
        QCOMPARE(titles(shelf->items()), (QStringList{"old", "new"}));
        // add() also has a form that takes a clipboard entry, so the list type is spelled out.
        // Even with nothing to add the call saves, and that save sorts the list.
        QVERIFY(shelf->add(QList<QUrl>()).isEmpty());
        QCOMPARE(titles(shelf.stored()), (QStringList{"new", "old"}));
    }

    void removeOfAnUnknownIdStillSaves()
    {
        Shelf shelf;
        QJsonArray stored;
        // Dates run from 0 to 81, oldest first. With 82 items and a limit of 80, f0 and f1 are the
        // two that go when the list is read.
        for (int i = 0; i < 82; ++i)
            stored.append(storedItem(QStringLiteral("f%1").arg(i), shelf.file(QStringLiteral("f%1").arg(i)).toLocalFile(), i));
        shelf.defaults.setData(ShelfService::storageKey, QJsonDocument(stored).toJson());
        shelf.make();
        // Read, the two oldest are already cut; the rest keeps the stored order until a save.
        QCOMPARE(shelf->items().size(), 80);
        QCOMPARE(shelf->items().constFirst().title, QStringLiteral("f2"));
        // Unlike togglePin(), which writes nothing for an unknown id, remove() saves in any case,
        // and the new order shows it.
        shelf->remove(QUuid::createUuid());
        // Sorted: the newest first.
        QCOMPARE(shelf->items().size(), 80);
        QCOMPARE(shelf->items().constFirst().title, QStringLiteral("f81"));
        QCOMPARE(shelf->items().constLast().title, QStringLiteral("f2"));
        QCOMPARE(shelf.stored(), shelf->items());

        // Position 1 holds f80, right behind f81.
        const QUuid id = shelf->items().at(1).id;
        shelf->remove(id);
        QCOMPARE(shelf->items().size(), 79);
        QVERIFY(!find(shelf->items(), QStringLiteral("f80")));
    }

    void pruneDropsGoneFilesOnly()
    {
        Shelf shelf;
        shelf.make();
        const QUrl gone = shelf.file(QStringLiteral("gone.txt"));
        // A folder and a clipboard entry join the two files, so the prune meets an item that is a
        // directory and one that has no path at all.
        QDir(shelf.folder.path()).mkdir(QStringLiteral("Folder"));
        shelf->add({gone, shelf.file(QStringLiteral("kept.txt")), QUrl::fromLocalFile(shelf.path(QStringLiteral("Folder")))});
        QVERIFY(shelf->add(clipboardItem(ClipboardKind::text, QStringLiteral("a copied text"))));
        QCOMPARE(shelf->items().size(), 4);

        // The file is deleted behind the shelf's back, and nothing tells the service about it.
        QVERIFY(QFile::remove(gone.toLocalFile()));
        // Until the prune it stays listed, but it no longer resolves.
        QCOMPARE(shelf->items().size(), 4);
        QVERIFY(!shelf->resolvedURL(*find(shelf->items(), QStringLiteral("gone.txt"))));
        QSignalSpy changed(shelf.service.get(), &ShelfManaging::itemsChanged);
        shelf->pruneMissingItems();
        QCOMPARE(changed.count(), 1);
        // The clipboard entry stays although its value names no file, because a prune looks for
        // missing files only among items that stand for one.
        QCOMPARE(titles(shelf->items()), (QStringList{"a copied text", "Folder", "kept.txt"}));
        QCOMPARE(shelf.stored(), shelf->items());

        // Nothing gone: nothing changes and nothing is written.
        const int writes = shelf.defaults.writeCount();
        shelf->pruneMissingItems();
        QCOMPARE(shelf.defaults.writeCount(), writes);
        QCOMPARE(changed.count(), 1);

        // A restart prunes too: the folder went while the application was not running.
        QVERIFY(QDir(shelf.path(QStringLiteral("Folder"))).removeRecursively());
        // The new service prunes while it is being built and also saves the result, as the stored
        // list checked below no longer holds the folder.
        shelf.make();
        QCOMPARE(titles(shelf->items()), (QStringList{"a copied text", "kept.txt"}));
        QCOMPARE(titles(shelf.stored()), (QStringList{"a copied text", "kept.txt"}));
    }

    // The clipboard and link rows use the path of a file that exists, so only their kind can be
    // the reason they do not resolve. Values that begin with `@` name cases whose text depends on
    // the temporary folder and is built in the test.
    void resolvedURL_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("resolves");

        QTest::newRow("a file") << "file" << "kept.txt" << true;
        QTest::newRow("a folder") << "folder" << "." << true;
        QTest::newRow("a gone file") << "file" << "gone.txt" << false;
        QTest::newRow("a clipboard entry") << "clipboard" << "kept.txt" << false;
        QTest::newRow("a link") << "url" << "kept.txt" << false;
        QTest::newRow("a relative path") << "file" << "@relative" << false;
        QTest::newRow("an empty path") << "file" << "@empty" << false;
        QTest::newRow("a path with a NUL") << "file" << "@nul" << false;
    }
    void resolvedURL()
    {
        QFETCH(QString, kind);
        QFETCH(QString, value);
        QFETCH(bool, resolves);
        Shelf shelf;
        (void)shelf.file(QStringLiteral("kept.txt")); // only its file is wanted
        ShelfItem item;
        // The optional is dereferenced unchecked, so every row must give the exact stored name of
        // a kind.
        item.kind = *fromRawValue<ShelfItemKind>(kind);
        // The relative path does lead to the existing file from the current directory, so it is
        // refused for being relative. The one with a NUL would also find that file if it were cut
        // at the NUL, as C string functions do.
        if (value == QLatin1String("@relative"))
            item.value = QDir(QDir::currentPath()).relativeFilePath(shelf.path(QStringLiteral("kept.txt")));
        else if (value == QLatin1String("@empty"))
            item.value = QString();
        else if (value == QLatin1String("@nul"))
            item.value = shelf.path(QStringLiteral("kept.txt")) + QChar::Null;
        else
            item.value = QDir::cleanPath(shelf.path(value));
        shelf.make();
        // The item was never added to this shelf: resolvedURL() judges the item it is given, not
        // the list.
        const std::optional<QUrl> url = shelf->resolvedURL(item);
        QCOMPARE(url.has_value(), resolves);
        if (resolves)
            QCOMPARE(*url, QUrl::fromLocalFile(item.value));
    }

    // What is on disk decides the kind where the path exists. Where it does not, a trailing slash
    // is the only hint: "Archive/" becomes a folder and "Archive" a file.
    void folderTest_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("makeFolder");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("title");

        QTest::newRow("a folder") << "Projects" << true << "folder" << "Projects";
        QTest::newRow("a folder given with a slash") << "Projects/" << true << "folder" << "Projects";
        QTest::newRow("a gone folder given with a slash") << "Archive/" << false << "folder" << "Archive";
        QTest::newRow("a gone path without one") << "Archive" << false << "file" << "Archive";
        QTest::newRow("a file") << "notes.txt" << false << "file" << "notes.txt";
    }
    void folderTest()
    {
        QFETCH(QString, name);
        QFETCH(bool, makeFolder);
        QFETCH(QString, kind);
        QFETCH(QString, title);
        Shelf shelf;
        shelf.make();
        // The folder is made under `title`, the name without the slash. Both "Archive" rows make
        // nothing, so they also show that add() accepts a path that does not exist.
        if (makeFolder)
            QVERIFY(QDir(shelf.folder.path()).mkdir(title));
        else if (name == QLatin1String("notes.txt"))
            (void)shelf.file(name);
        const QList<ShelfItem> added = shelf->add({QUrl::fromLocalFile(shelf.folder.path() + QLatin1Char('/') + name)});
        QCOMPARE(added.size(), 1);
        QCOMPARE(rawValue(added.constFirst().kind), kind);
        QCOMPARE(added.constFirst().title, title);
        // Kept without the slash, as the path it names.
        QCOMPARE(added.constFirst().value, shelf.path(title));
    }

    void aLinkToAFolderIsKeptAsTheLink()
    {
        Shelf shelf;
        shelf.make();
        QVERIFY(QDir(shelf.folder.path()).mkdir(QStringLiteral("Target")));
        // The first argument is the existing target and the second the link to create. The kind
        // checked below comes from the target, while path and title are those of the link.
        QVERIFY(QFile::link(shelf.path(QStringLiteral("Target")), shelf.path(QStringLiteral("Shortcut"))));
        const ShelfItem item = shelf->add({QUrl::fromLocalFile(shelf.path(QStringLiteral("Shortcut")))}).constFirst();
        QCOMPARE(item.kind, ShelfItemKind::folder);
        QCOMPARE(item.value, shelf.path(QStringLiteral("Shortcut")));
        QCOMPARE(item.title, QStringLiteral("Shortcut"));
    }

    // A row with an empty preview expects a title chosen by kind. The image kind appears both
    // ways, to show that a preview takes the place of that title.
    void clipboardEntries_data()
    {
        QTest::addColumn<ClipboardKind>("kind");
        QTest::addColumn<QString>("preview");
        QTest::addColumn<QString>("title");

        QTest::newRow("text") << ClipboardKind::text << QString() << "Text";
        QTest::newRow("rich text") << ClipboardKind::richText << QString() << "Rich Text";
        QTest::newRow("link") << ClipboardKind::url << QString() << "Link";
        QTest::newRow("image") << ClipboardKind::image << QString() << "Image";
        QTest::newRow("files") << ClipboardKind::files << QString() << "Files";
        QTest::newRow("a preview") << ClipboardKind::image << "640 \u00d7 400 image" << "640 \u00d7 400 image";
    }
    void clipboardEntries()
    {
        QFETCH(ClipboardKind, kind);
        QFETCH(QString, preview);
        QFETCH(QString, title);
        Shelf shelf;
        shelf.make();
        // Something older must be on the shelf, or being first would prove nothing about the
        // order.
        shelf->add({shelf.file(QStringLiteral("older"))});
        const ClipboardItem entry = clipboardItem(kind, preview);
        QVERIFY(shelf->add(entry));
        QVERIFY(shelf->add(entry));
        // No de-duplication: twice given, twice kept, the newest first.
        QCOMPARE(shelf->items().size(), 3);
        const ShelfItem &item = shelf->items().constFirst();
        // Each addition makes a shelf item with its own id, though both carry the same clipboard
        // entry's id as their value. Removing or pinning one therefore leaves the other alone.
        QVERIFY(item.id != shelf->items().at(1).id);
        QCOMPARE(item.kind, ShelfItemKind::clipboard);
        QCOMPARE(item.title, title);
        QCOMPARE(item.value, entry.id.toString(QUuid::WithoutBraces).toUpper());
        QVERIFY(!item.bookmarkData);
        QCOMPARE(shelf.stored(), shelf->items());
        QVERIFY(!shelf->resolvedURL(item));
    }

    void damagedStoredValues_data()
    {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<QStringList>("kept");

        // Filled in with the test's own paths.
        const QByteArray good = R"({"id":"6F1C2A3B-4D5E-4F60-8A9B-0C1D2E3F4A5B","kind":"file","title":"good","value":"@good","createdAt":1})";
        // The second element is sound JSON, but its kind is "File" where the stored name is
        // "file", and it has no date. Only that element is lost and the good one beside it stays.
        QTest::newRow("one bad element") << QByteArray("[" + good + R"(,{"id":"6F1C2A3B-4D5E-4F60-8A9B-0C1D2E3F4A5C","kind":"File","title":"t","value":"v"}])")
                                         << QStringList{"good"};
        QTest::newRow("an element that is no object") << QByteArray("[7," + good + "]") << QStringList{"good"};
        // This row is valid JSON with an object at the top, and the next is cut off in the middle.
        // Neither gives a list, so nothing can be kept from them.
        QTest::newRow("no array") << QByteArray(R"({"items":[]})") << QStringList();
        QTest::newRow("no JSON") << QByteArray("[{\"id\":") << QStringList();
    }
    void damagedStoredValues()
    {
        QFETCH(QByteArray, stored);
        QFETCH(QStringList, kept);
        Shelf shelf;
        // The path is put in before storing, and `stored` itself is changed, so the checks below
        // compare the saved copy with the exact bytes the shelf was given.
        stored.replace("@good", shelf.file(QStringLiteral("good")).toLocalFile().toUtf8());
        shelf.defaults.setData(ShelfService::storageKey, stored);
        // This must come before make(), because the warning is logged while the service is built.
        // QtTest fails the test if the announced message never arrives, so the line also checks
        // that the damage is reported.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("skipped|not a JSON array")));
        shelf.make();
        QCOMPARE(titles(shelf->items()), kept);
        QCOMPARE(shelf.defaults.data(ShelfService::unreadableKey), std::optional<QByteArray>(stored));

        // The next save writes what was read; the copy stays as it was.
        shelf->add({shelf.file(QStringLiteral("new"))});
        QCOMPARE(titles(shelf.stored()), QStringList{"new"} + kept);
        QCOMPARE(shelf.defaults.data(ShelfService::unreadableKey), std::optional<QByteArray>(stored));
    }

    void aValueOfAnotherKindIsKeptAsWell()
    {
        Shelf shelf;
        // The same text stored as data would be a valid empty list. Here it is a string value, and
        // the type alone makes it unreadable.
        shelf.defaults.setString(ShelfService::storageKey, QStringLiteral("[]"));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("not a JSON array")));
        shelf.make();
        QVERIFY(shelf->items().isEmpty());
        // The copy is read back as a string, so it was kept with its own type and not turned into
        // data.
        QCOMPARE(shelf.defaults.string(ShelfService::unreadableKey), std::optional<QString>(QStringLiteral("[]")));
    }

    void aReadableValueIsNotCopied()
    {
        Shelf shelf;
        shelf.defaults.setData(ShelfService::storageKey, "[]");
        shelf.make();
        QVERIFY(!shelf.defaults.contains(ShelfService::unreadableKey));
        // Nothing stored at all: an empty shelf, and nothing written.
        Shelf empty;
        empty.make();
        QCOMPARE(empty.defaults.writeCount(), 0);
    }

    void storedFieldsGoBackAsTheyCame()
    {
        Shelf shelf;
        QJsonObject marked = storedItem(QStringLiteral("marked"), shelf.file(QStringLiteral("marked")).toLocalFile(), 10);
        // This decodes to the eight letters of "bookmark" and two 0xFF bytes. Those bytes are not
        // valid text, so passing them through a string would damage them, and they give the
        // slashes that the stored form escapes.
        marked.insert(QStringLiteral("bookmarkData"), QStringLiteral("Ym9va21hcmv//w=="));
        // A link entry this shelf never makes, and whose value it never looks at.
        const QJsonObject link = storedItem(QStringLiteral("link"), QStringLiteral("https://tavikly.example/"), 5, QStringLiteral("url"));
        shelf.defaults.setData(ShelfService::storageKey, QJsonDocument(QJsonArray{marked, link}).toJson());
        shelf.make();
        QCOMPARE(shelf->items().size(), 2);
        // The first item is the marked one and the length of 10 is given in full, so all bytes are
        // compared.
        QCOMPARE(*shelf->items().constFirst().bookmarkData, QByteArray("bookmark\xff\xff", 10));

        // Re-added, and saved with others: the bytes and the link entry stay.
        shelf->add({shelf.file(QStringLiteral("marked")), shelf.file(QStringLiteral("other"))});
        QVERIFY(shelf.defaults.data(ShelfService::storageKey)->contains(R"("bookmarkData":"Ym9va21hcmv\/\/w==")"));
        // Held in a local variable because the pointers from find() lead into it and are used on
        // the lines below.
        const QList<ShelfItem> stored = shelf.stored();
        const ShelfItem *kept = find(stored, QStringLiteral("marked"));
        QVERIFY(kept);
        QCOMPARE(*kept->bookmarkData, QByteArray("bookmark\xff\xff", 10));
        const ShelfItem *keptLink = find(stored, QStringLiteral("link"));
        QVERIFY(keptLink);
        QCOMPARE(keptLink->kind, ShelfItemKind::url);
        QCOMPARE(keptLink->value, QStringLiteral("https://tavikly.example/"));
    }
};

// Makes a main() with a QCoreApplication, so the tests run without a display. The moc include
// after it is needed because the Q_OBJECT class is defined in this source file and not in a
// header.
QTEST_GUILESS_MAIN(ShelfServiceTest)
#include "ShelfServiceTest.moc"
