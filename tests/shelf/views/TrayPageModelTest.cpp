// SPDX-License-Identifier: GPL-3.0-or-later
#include "../../notch/NotchFixture.h"

#include "ClipboardItem.h"
#include "NotchViewServices.h"
#include "ShelfManaging.h"
#include "TrayPageModel.h"
#include "TrayPageServices.h"

#include "sharing/SharingServices.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace
{
// Checks the tray page's model against the real shelf of a whole environment. Except for
// detailText(), each test builds a Tray, changes the shelf through the model or directly, and then
// compares what the model reports with what the shelf holds. Items are named by the text idText()
// gives for their ids, so the model's rows and the shelf's items can be compared as plain string
// lists. Results are mostly read straight after a change, so the tests rely on the model following
// the shelf within the same call. Nearby sharing goes to the fixture's own object, which records
// transfers and lets a test end them.
QString idText(const QUuid &id)
{
    // toString() gives lower-case hex digits. The model's ids are upper case, so without toUpper()
    // no comparison with its rows would match.
    return id.toString(QUuid::WithoutBraces).toUpper();
}

/*!
 * The tray page's model over a whole environment's notch and its real shelf, with the services
 * the shelf made for the notch's views, and files made in a folder of the test's own.
 */
struct Tray {
    // The order of these members matters: services is built from the notch and its environment,
    // and page is asked of services. They are destroyed the other way round, so the model goes
    // before the services it was given.
    Notch n;
    NotchViewServices services{*n.notch, *n.f.environment};
    TrayPageModel model;
    // Removed with all its files when the Tray is destroyed, so no test sees another's files.
    QTemporaryDir folder;

    //! The services the shelf made for the notch's views.
    TrayPageServices *page = qobject_cast<TrayPageServices *>(services.pageServices(QStringLiteral("tray")));

    // page is the last member, so it is already set when the body hands it to the model.
    Tray() { model.setServices(page); }

    // Reaches the shelf through the environment rather than through the model, so a test can read
    // or change it independently of what it checks.
    [[nodiscard]] ShelfManaging &shelf() const { return n.f.environment->packageServices().get<ShelfManaging>(); }
    //! A file of \a size bytes in the folder, or a folder when \a size is negative.
    [[nodiscard]] QString make(const QString &name, qint64 size = 3) const
    {
        const QString path = folder.filePath(name);
        // make("README", 5) writes five bytes, a size of 0 leaves an empty file, and -1 makes a
        // folder instead.
        if (size < 0) {
            QDir().mkpath(path);
        } else {
            QFile file(path);
            if (file.open(QIODevice::WriteOnly))
                file.write(QByteArray(size, 'x'));
        }
        return path;
    }
    //! Puts a new file named \a name on the shelf and answers its id.
    QString add(const QString &name)
    {
        const QList<ShelfItem> added = shelf().add({QUrl::fromLocalFile(make(name))});
        // An empty list means the shelf took nothing; the empty text returned then is no item's
        // id.
        return added.isEmpty() ? QString() : idText(added.constFirst().id);
    }
    // Puts a clipboard entry on the shelf and answers the id of the shelf's first item. That is
    // the new entry as long as the shelf puts it in front; the test that uses this starts from an
    // empty shelf, where it is the only item.
    QString addClipboardEntry(const QString &preview)
    {
        ClipboardItem entry;
        entry.id = QUuid::createUuid();
        entry.preview = preview;
        shelf().add(entry);
        return idText(shelf().items().constFirst().id);
    }
    //! The rows' ids, in order.
    [[nodiscard]] QStringList rows() const
    {
        QStringList ids;
        for (int row = 0; row < model.rowCount(); ++row)
            ids << model.data(model.index(row), TrayPageModel::IdRole).toString();
        return ids;
    }
    // The shelf's ids in the same form as rows(), so comparing the two lists checks both content
    // and order.
    [[nodiscard]] QStringList shelfIds() const
    {
        QStringList ids;
        for (const ShelfItem &item : shelf().items())
            ids << idText(item.id);
        return ids;
    }
    [[nodiscard]] QString titleOf(const QString &id) const
    {
        for (const ShelfItem &item : shelf().items()) {
            if (idText(item.id) == id)
                return item.title;
        }
        return {};
    }
};
} // namespace

// Qt Test runs the private slots in the order they are declared. A slot with a partner ending in
// _data runs once for each row that partner adds, with a new Tray each time where it uses one.
class TrayPageModelTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void emptyTrayAndListFollowTheShelf();
    void clearRemovesOnlyUnpinnedItems_data();
    void clearRemovesOnlyUnpinnedItems();
    void tappingTwiceSelectsAndDeselects();
    void removedItemsLeaveTheSelection();
    void countsCountOnlyItemsOnTheShelf();
    void headerActionsOnTheSelection();
    void sendingNearby_data();
    void sendingNearby();
    void menuEntries_data();
    void menuEntries();
    void detailText_data();
    void detailText();
    void sizeIsReadAsShownAndAFolderHasNone();
    void highlightFollowsTheDragSession();
};

void TrayPageModelTest::emptyTrayAndListFollowTheShelf()
{
    Tray t;
    QVERIFY(t.model.isEmpty());
    QCOMPARE(t.model.count(), 0);

    // The spy starts before the first add, so it sees one countChanged for each of the two files
    // and nothing from setting up.
    QSignalSpy counts(&t.model, &TrayPageModel::countChanged);
    const QString first = t.add(QStringLiteral("a.txt"));
    const QString second = t.add(QStringLiteral("b.txt"));
    QCOMPARE(counts.size(), 2);
    QVERIFY(!t.model.isEmpty());
    QCOMPARE(t.model.countText(), QStringLiteral("2"));
    QCOMPARE(t.model.countAccessibilityLabel(), QStringLiteral("2 files"));
    // In the shelf's own order, every item shown.
    QCOMPARE(t.rows(), t.shelfIds());
    QVERIFY(t.rows().contains(first) && t.rows().contains(second));

    // A row keeps its place in the model when another item moves in front of it: pinning moves,
    // it does not make the rows again.
    QSignalSpy resets(&t.model, &QAbstractItemModel::modelReset);
    QSignalSpy moves(&t.model, &QAbstractItemModel::rowsMoved);
    // The last row is pinned because it has somewhere to go: of two rows, the second moves in
    // front of the first. That must show as a single rowsMoved and no modelReset, so a view keeps
    // its tiles.
    t.model.togglePin(t.rows().constLast());
    QCOMPARE(resets.size(), 0);
    QCOMPARE(moves.size(), 1);
    QCOMPARE(t.rows(), t.shelfIds());
    // Pinned items come first, so the row just moved is now row 0.
    QVERIFY(t.model.data(t.model.index(0), TrayPageModel::PinnedRole).toBool());

    // Removing goes through the model, and the shelf is then asked directly, so a model that only
    // hid its rows would fail here.
    t.model.remove(first);
    t.model.remove(second);
    QVERIFY(t.model.isEmpty());
    QVERIFY(t.shelf().items().isEmpty());
}

void TrayPageModelTest::clearRemovesOnlyUnpinnedItems_data()
{
    QTest::addColumn<QList<bool>>("pinned");
    QTest::newRow("all pinned") << QList<bool>{true, true, true};
    // Four files with file-0 and file-2 pinned: clear() has to leave those two and take file-1 and
    // file-3.
    QTest::newRow("a mix") << QList<bool>{true, false, true, false};
    QTest::newRow("none pinned") << QList<bool>{false, false};
}

void TrayPageModelTest::clearRemovesOnlyUnpinnedItems()
{
    QFETCH(QList<bool>, pinned);
    Tray t;
    for (int i = 0; i < pinned.size(); ++i) {
        const QString id = t.add(QStringLiteral("file-%1.txt").arg(i));
        if (pinned[i])
            t.model.togglePin(id);
    }
    // Read back from the shelf rather than gathered while adding, since pinning moves items and
    // the shelf's order need not be the order in which they were added.
    QStringList pinnedBefore;
    for (const ShelfItem &item : t.shelf().items()) {
        if (item.isPinned)
            pinnedBefore << idText(item.id);
    }

    t.model.clear();

    // The pinned stay, in their order; the files themselves stay on disk.
    QCOMPARE(t.shelfIds(), pinnedBefore);
    QCOMPARE(t.rows(), pinnedBefore);
    for (int i = 0; i < pinned.size(); ++i)
        QVERIFY(QFile::exists(t.folder.filePath(QStringLiteral("file-%1.txt").arg(i))));
}

void TrayPageModelTest::tappingTwiceSelectsAndDeselects()
{
    Tray t;
    const QString id = t.add(QStringLiteral("a.txt"));
    // With a second file on the shelf, the picked row has to be looked up by its id instead of
    // being taken for row 0.
    t.add(QStringLiteral("b.txt"));
    QSignalSpy selections(&t.model, &TrayPageModel::selectionChanged);
    QVERIFY(!t.model.isSelecting());

    t.model.toggleSelection(id);
    QVERIFY(t.model.isSelecting());
    QCOMPARE(t.model.selectedText(), QStringLiteral("1 selected"));
    QCOMPARE(t.model.selection(), QStringList{id});
    QVERIFY(t.model.data(t.model.index(int(t.rows().indexOf(id))), TrayPageModel::SelectedRole).toBool());

    t.model.toggleSelection(id);
    QVERIFY(!t.model.isSelecting());
    QVERIFY(t.model.selection().isEmpty());
    // One signal for picking and one for letting go.
    QCOMPARE(selections.size(), 2);
}

void TrayPageModelTest::removedItemsLeaveTheSelection()
{
    Tray t;
    const QString a = t.add(QStringLiteral("a.txt"));
    const QString b = t.add(QStringLiteral("b.txt"));
    const QString c = t.add(QStringLiteral("c.txt"));

    // The only picked item removed with its tile's button: back to "Clear".
    t.model.toggleSelection(a);
    t.model.remove(a);
    QVERIFY(!t.model.isSelecting());
    QVERIFY(t.model.selection().isEmpty());

    // Another item leaving keeps the pick.
    t.model.toggleSelection(b);
    // Only b is picked at this point, so removing c must leave the pick alone.
    t.model.remove(c);
    QCOMPARE(t.model.selection(), QStringList{b});

    // A file gone from disk leaves the shelf when it is pruned, and the pick with it.
    QVERIFY(QFile::remove(t.folder.filePath(QStringLiteral("b.txt"))));
    // The shelf is told to look for missing files here, so the test depends on no timing of its
    // own checks.
    t.shelf().pruneMissingItems();
    // a and c were removed above, so pruning b empties the tray.
    QVERIFY(t.model.isEmpty());
    QVERIFY(t.model.selection().isEmpty());
}

void TrayPageModelTest::countsCountOnlyItemsOnTheShelf()
{
    Tray t;
    const QString a = t.add(QStringLiteral("a.txt"));
    t.add(QStringLiteral("b.txt"));
    // A freshly made id, so it matches no item on the shelf.
    const QString stale = idText(QUuid::createUuid());

    // An id that matches nothing is neither counted nor acted on, and a first reading keeps it.
    TrayPageModel fresh;
    // The selection is set before the services on purpose: the first reading of the shelf then
    // finds a selection already there and must not trim it.
    fresh.setSelection({stale, a});
    fresh.setServices(t.page);
    QCOMPARE(fresh.count(), 2);
    // The selection holds two ids, but only a is on the shelf, so the count and its text say 1
    // while selection() still answers both.
    QCOMPARE(fresh.selectedCount(), 1);
    QCOMPARE(fresh.selectedText(), QStringLiteral("1 selected"));
    QCOMPARE(fresh.selection(), (QStringList{stale, a}));

    fresh.setSelection({stale});
    QVERIFY(!fresh.isSelecting());
    // Removing a selection that matches nothing leaves both files where they are.
    fresh.removeSelection();
    QCOMPARE(fresh.count(), 2);

    // The next change of the shelf's ids drops it.
    t.add(QStringLiteral("c.txt"));
    QVERIFY(fresh.selection().isEmpty());
    QCOMPARE(fresh.count(), 3);
}

void TrayPageModelTest::headerActionsOnTheSelection()
{
    Tray t;
    const QString a = t.add(QStringLiteral("a.txt"));
    const QString b = t.add(QStringLiteral("b.txt"));
    const QString c = t.add(QStringLiteral("c.txt"));
    // Two of three files are picked, so both ending the pick and removing it have something to get
    // wrong with b.
    t.model.toggleSelection(a);
    t.model.toggleSelection(c);

    // "Done" empties the pick; nothing leaves the shelf.
    t.model.endSelection();
    QVERIFY(!t.model.isSelecting());
    QCOMPARE(t.model.count(), 3);

    // "Remove" takes the picked items off the shelf (pinned ones too), and the pick follows.
    t.model.toggleSelection(a);
    // c is pinned before it is picked. clear() spares pinned items but removeSelection() does not,
    // so of a, b and c only b remains.
    t.model.togglePin(c);
    t.model.toggleSelection(c);
    t.model.removeSelection();
    QCOMPARE(t.shelfIds(), QStringList{b});
    QVERIFY(t.model.selection().isEmpty());
    QVERIFY(QFile::exists(t.folder.filePath(QStringLiteral("a.txt"))));
}

void TrayPageModelTest::sendingNearby_data()
{
    // The two flags give four rows: header or menu, each with and without nearby sharing on offer.
    QTest::addColumn<bool>("available");
    QTest::addColumn<bool>("fromMenu");
    QTest::newRow("header, no nearby sharing") << false << false;
    QTest::newRow("header, nearby sharing") << true << false;
    QTest::newRow("menu, no nearby sharing") << false << true;
    QTest::newRow("menu, nearby sharing") << true << true;
}

void TrayPageModelTest::sendingNearby()
{
    QFETCH(bool, available);
    QFETCH(bool, fromMenu);
    Tray t;
    // Decides whether the fixture's sharing object offers nearby sharing at all, so it is set
    // before the first send.
    t.n.sharing.offersNearbySharing = available;
    const QString a = t.add(QStringLiteral("a.txt"));
    // Put on the shelf first and deleted from disk below. Nothing prunes the shelf, so the item
    // stays listed while its file is missing.
    const QString gone = t.add(QStringLiteral("gone.txt"));
    const QString b = t.add(QStringLiteral("b.txt"));
    QVERIFY(QFile::remove(t.folder.filePath(QStringLiteral("gone.txt"))));
    QSignalSpy notices(&t.model, &TrayPageModel::noticeChanged);

    // Only vanished files: nothing is sent and nothing said.
    t.model.toggleSelection(gone);
    if (fromMenu)
        t.model.sendNearby(gone);
    else
        t.model.sendSelectionNearby();
    // This holds for the rows without nearby sharing too: with no file left to send, not even the
    // notice that sharing is unavailable appears.
    QVERIFY(t.n.sharing.transfers.isEmpty());
    QCOMPARE(notices.size(), 0);

    t.model.toggleSelection(a);
    t.model.toggleSelection(b);
    if (fromMenu)
        t.model.sendNearby(a);
    else
        t.model.sendSelectionNearby();
    // The pick stays as it was.
    QCOMPARE(t.model.selectedCount(), 3);

    // What a transfer should carry, in the shelf's order rather than the order of picking. From
    // the menu it is a alone, although three items are picked; from the header it is a and b. The
    // vanished file is in neither.
    QList<QUrl> expected;
    for (const ShelfItem &item : t.shelf().items()) {
        const QString id = idText(item.id);
        if (id == a || (!fromMenu && id == b))
            expected << QUrl::fromLocalFile(t.folder.filePath(item.title));
    }
    if (available) {
        QCOMPARE(t.n.sharing.transfers.size(), 1);
        QCOMPARE(t.n.sharing.transfers.constFirst().urls, expected);
        QVERIFY(t.model.notice().isEmpty());
        // Ends the send the way the sharing object reports success; a send that worked leaves no
        // notice.
        t.n.sharing.transfers.first().delegate->didShareItems();
        QVERIFY(t.model.notice().isEmpty());
    } else {
        // The shelf ends the send at once; the page says why nothing happened, for a while.
        QVERIFY(t.n.sharing.transfers.isEmpty());
        QCOMPARE(t.model.notice(), TrayPageModel::nearbyUnavailableNotice);
        // The two steps add up to exactly noticeLifetime: the notice is still there 1 ms short of
        // it and gone when it is reached.
        t.n.advance(TrayPageModel::noticeLifetime - 1ms);
        QCOMPARE(t.model.notice(), TrayPageModel::nearbyUnavailableNotice);
        t.n.advance(1ms);
        QVERIFY(t.model.notice().isEmpty());
    }
}

void TrayPageModelTest::menuEntries_data()
{
    QTest::addColumn<QString>("what");
    QTest::addColumn<QStringList>("entries");
    // These four need a file on disk, so they are left out for clipboard entries and for files
    // that are gone.
    const QStringList fileEntries{QStringLiteral("reveal"), QStringLiteral("copyPath"), QStringLiteral("share"), QStringLiteral("nearby")};
    const QStringList end{QStringLiteral("divider"), QStringLiteral("remove")};
    QTest::newRow("clipboard entry") << QStringLiteral("clipboard") << QStringList{QStringLiteral("pin")} + end;
    QTest::newRow("pinned clipboard entry") << QStringLiteral("pinned clipboard") << QStringList{QStringLiteral("unpin")} + end;
    QTest::newRow("file") << QStringLiteral("file") << QStringList{QStringLiteral("pin")} + fileEntries + end;
    QTest::newRow("folder") << QStringLiteral("folder") << QStringList{QStringLiteral("pin")} + fileEntries + end;
    // A missing file gets the same menu as a clipboard entry: pin, divider, remove.
    QTest::newRow("file gone from disk") << QStringLiteral("gone") << QStringList{QStringLiteral("pin")} + end;
}

void TrayPageModelTest::menuEntries()
{
    QFETCH(QString, what);
    QFETCH(QStringList, entries);
    Tray t;
    QString id;
    // Matches both "clipboard" and "pinned clipboard"; the prefix checked below tells them apart.
    if (what.endsWith(QLatin1String("clipboard"))) {
        id = t.addClipboardEntry(QStringLiteral("copied text"));
        if (what.startsWith(QLatin1String("pinned")))
            t.model.togglePin(id);
    } else if (what == QLatin1String("folder")) {
        id = idText(t.shelf().add({QUrl::fromLocalFile(t.make(QStringLiteral("Photos"), -1))}).constFirst().id);
    } else {
        id = t.add(QStringLiteral("a.txt"));
        // The file is deleted after it was added, so the item is on the shelf and only its file is
        // missing.
        if (what == QLatin1String("gone"))
            QVERIFY(QFile::remove(t.folder.filePath(QStringLiteral("a.txt"))));
    }
    QCOMPARE(t.model.menuEntries(id), entries);
    // An id the shelf does not know gets no menu at all, not even "remove".
    QVERIFY(t.model.menuEntries(idText(QUuid::createUuid())).isEmpty());
}

void TrayPageModelTest::detailText_data()
{
    QTest::addColumn<QUrl>("url");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("size");
    QTest::addColumn<QString>("expected");
    // Stands for an item with no file to point at; the kind alone then decides the text.
    const QUrl noURL;
    QTest::newRow("file without extension") << QUrl::fromLocalFile(QStringLiteral("/tmp/README")) << QStringLiteral("file")
                                            << QStringLiteral("5 bytes") << QStringLiteral("File \u00B7 5 bytes");
    QTest::newRow("file with extension") << QUrl::fromLocalFile(QStringLiteral("/tmp/report.pdf")) << QStringLiteral("file")
                                         << QStringLiteral("2 kB") << QStringLiteral("PDF \u00B7 2 kB");
    // With no size the separator goes too, leaving "MD" alone.
    QTest::newRow("size not read") << QUrl::fromLocalFile(QStringLiteral("/tmp/notes.md")) << QStringLiteral("file") << QString()
                                   << QStringLiteral("MD");
    QTest::newRow("folder") << QUrl::fromLocalFile(QStringLiteral("/tmp/Photos")) << QStringLiteral("folder") << QString()
                            << QStringLiteral("Folder");
    // An extension wins over the kind: a folder named Foo.app reads "APP", not "Folder".
    QTest::newRow("folder with an extension") << QUrl::fromLocalFile(QStringLiteral("/tmp/Foo.app")) << QStringLiteral("folder")
                                              << QString() << QStringLiteral("APP");
    QTest::newRow("clipboard entry") << noURL << QStringLiteral("clipboard") << QString() << QStringLiteral("Clipboard");
    QTest::newRow("folder gone") << noURL << QStringLiteral("folder") << QString() << QStringLiteral("Folder");
    // Only the last part of the path counts. Taking everything after the last dot of the whole
    // path would give "2/Makefile" here.
    QTest::newRow("dot in a folder above") << QUrl::fromLocalFile(QStringLiteral("/tmp/v1.2/Makefile")) << QStringLiteral("file")
                                           << QString() << QStringLiteral("File");
}

void TrayPageModelTest::detailText()
{
    QFETCH(QUrl, url);
    QFETCH(QString, kind);
    QFETCH(QString, size);
    QFETCH(QString, expected);
    QCOMPARE(TrayPageModel::detailText(url, kind, size), expected);
}

void TrayPageModelTest::sizeIsReadAsShownAndAFolderHasNone()
{
    Tray t;
    QCOMPARE(TrayPageModel::fileSizeText(QUrl::fromLocalFile(t.make(QStringLiteral("README"), 5))), QStringLiteral("5 bytes"));
    // 1600 bytes are 1.6 kB, shown without decimals as 2 kB.
    QCOMPARE(TrayPageModel::fileSizeText(QUrl::fromLocalFile(t.make(QStringLiteral("big.bin"), 1600))), QStringLiteral("2 kB"));
    // The units are steps of 1000 with one decimal for megabytes: 2,345,678 bytes give 2.3 MB,
    // where steps of 1024 would give 2.2.
    QCOMPARE(TrayPageModel::fileSizeText(QUrl::fromLocalFile(t.make(QStringLiteral("huge.bin"), 2'345'678))), QStringLiteral("2.3 MB"));
    // From here on there is no size to tell: a folder, a missing file and an empty URL all give
    // empty text, which detailText() turns into a label without a size.
    QCOMPARE(TrayPageModel::fileSizeText(QUrl::fromLocalFile(t.make(QStringLiteral("Foo.app"), -1))), QString());
    QCOMPARE(TrayPageModel::fileSizeText(QUrl::fromLocalFile(t.folder.filePath(QStringLiteral("missing")))), QString());
    QCOMPARE(TrayPageModel::fileSizeText(QUrl()), QString());
}

void TrayPageModelTest::highlightFollowsTheDragSession()
{
    Tray t;
    // Without nearby sharing on offer there would be no transfer for the drop below to keep the
    // card lit.
    t.n.sharing.offersNearbySharing = true;
    QSignalSpy changes(&t.model, &TrayPageModel::highlightedDropTargetChanged);

    // No drag: nothing lights, whatever target is chosen.
    t.n.notch->drops().setSelectedTarget(NotchDropTarget::airDrop);
    QCOMPARE(t.model.highlightedDropTarget(), QString());

    // The airDrop target chosen before the drag does not carry over: a drag that begins lights the
    // tray.
    t.n.notch->drops().setDragTargeted(true);
    QCOMPARE(t.model.highlightedDropTarget(), QStringLiteral("tray"));
    t.n.notch->drops().setSelectedTarget(NotchDropTarget::airDrop);
    QCOMPARE(t.model.highlightedDropTarget(), QStringLiteral("airDrop"));

    // A drop on the nearby side keeps its card lit until the send ends.
    QVERIFY(t.n.notch->drops().performDrop({QUrl::fromLocalFile(t.make(QStringLiteral("drop.txt")))}));
    QCOMPARE(t.model.highlightedDropTarget(), QStringLiteral("airDrop"));
    QCOMPARE(t.n.sharing.transfers.size(), 1);
    t.n.sharing.transfers.first().delegate->didShareItems();
    // The end of the send is followed by work left with the scheduler; the highlight is read once
    // that has run.
    t.n.f.scheduler.runPending();
    QCOMPARE(t.model.highlightedDropTarget(), QString());
    // A lower bound rather than an exact count: the values read above change three times, and the
    // signal may come more often than that.
    QVERIFY(changes.size() >= 4);
}

QTEST_MAIN(TrayPageModelTest)
#include "TrayPageModelTest.moc"
