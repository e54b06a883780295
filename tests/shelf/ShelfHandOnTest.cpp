// SPDX-License-Identifier: GPL-3.0-or-later
// What the shelf hands on, over a fake sharing layer: the file manager (and the folder when no
// file manager takes it), the path on the clipboard, the share menu, and transfers to nearby
// devices with their once-only completions.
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

#include <QApplication>
#include <QFile>
#include <QMenu>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace
{
// The service sits behind a pointer so that a test can destroy it while the fakes it used live on.
// It is declared after sharing, which its constructor takes, and so is also destroyed first.
struct Shelf : ShelfParts {
    FakeSharingServices sharing;
    std::unique_ptr<ShelfService> service = std::make_unique<ShelfService>(defaults, clipboard, workspace, pasteboard, sharing);

    // shelf->x reaches the service and shelf.x the fakes around it. After service.reset() the
    // arrow must not be used.
    ShelfService *operator->() const { return service.get(); }
    QString path(const QString &name) const { return folder.filePath(name); }
    //! A file made in the folder and put on the shelf.
    ShelfItem add(const QString &name)
    {
        return service->add({file(name)}).constFirst();
    }
    // The entry goes to the shelf alone and has no file behind it. The front item is returned,
    // which is the new one only as long as the shelf puts new items first.
    ShelfItem addEntry()
    {
        ClipboardItem entry;
        entry.id = QUuid::createUuid();
        entry.preview = QStringLiteral("copied");
        service->add(entry);
        return service->items().constFirst();
    }
};

//! The share menu on screen, or null.
QMenu *shareMenu()
{
    // Only a visible menu counts, so a menu that was closed but not yet deleted reads as none.
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (widget->objectName() == ShelfService::shareMenuName && widget->isVisible())
            return qobject_cast<QMenu *>(widget);
    }
    return nullptr;
}

} // namespace

// The fake layer records calls as they are made, so most results can be checked right after the
// call. Only window focus has to be waited for.
class ShelfHandOnTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Closing a menu hides it, so shareMenu() no longer finds it and the loop moves on until none
    // is left.
    void cleanup()
    {
        // A menu a failed check left open.
        while (QMenu *menu = shareMenu())
            menu->close();
    }

    void revealShowsTheFileOrItsFolder()
    {
        Shelf shelf;
        const ShelfItem item = shelf.add(QStringLiteral("Roadmap.txt"));
        shelf->reveal(item);
        // One request holding one URL: the outer list counts the calls, the inner one the files in
        // a call.
        QCOMPARE(shelf.sharing.shownInFileManager, (QList<QList<QUrl>>{{QUrl::fromLocalFile(item.value)}}));
        QVERIFY(shelf.workspace.openedURLs.isEmpty());

        // No file manager takes it: the folder the file is in opens instead.
        shelf.sharing.fileManagerShows = false;
        shelf->reveal(item);
        // The URL is that of the folder and not of the file, which would open the document itself.
        QCOMPARE(shelf.workspace.openedURLs, QList<QUrl>{QUrl::fromLocalFile(shelf.folder.path())});
    }

    void copyPathPutsThePathAsText()
    {
        Shelf shelf;
        // The quotes and the accented letter show that the path goes out as it is, with no quoting
        // or escaping: é becomes the two UTF-8 bytes C3 A9.
        const ShelfItem item = shelf.add(QStringLiteral("a \"quoted\" name \u00e9.txt"));
        shelf->copyPath(item);
        QCOMPARE(shelf.pasteboard.writes(),
                 (QList<QList<Pasteboard::Item>>{{{QStringLiteral("text/plain;charset=utf-8"), item.value.toUtf8()}}}));

        // Another application keeps the clipboard: nothing is written, and the shelf says so in its log.
        shelf.pasteboard.setRefusesWrites(true);
        // Announced before the call that causes it. QtTest fails the test if the warning never
        // comes, so this also checks that the shelf logs it.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("not copied")));
        shelf->copyPath(item);
        // The one write is the copy made before the refusal.
        QCOMPARE(shelf.pasteboard.writes().size(), 1);
    }

    void nothingIsHandedOnForWhatDoesNotResolve()
    {
        Shelf shelf;
        // The item is made while the file exists and keeps its path afterwards. Only the file on
        // disk goes away.
        const ShelfItem gone = shelf.add(QStringLiteral("gone.txt"));
        QVERIFY(QFile::remove(gone.value));
        const ShelfItem entry = shelf.addEntry();
        // With the file manager declining, a reveal that went ahead would also open a folder, so
        // the check on openedURLs below can catch it.
        shelf.sharing.fileManagerShows = false;
        for (const ShelfItem &item : {gone, entry}) {
            shelf->reveal(item);
            shelf->copyPath(item);
        }
        QVERIFY(shelf.sharing.shownInFileManager.isEmpty());
        QVERIFY(shelf.workspace.openedURLs.isEmpty());
        QVERIFY(shelf.pasteboard.writes().isEmpty());
    }

    void shareOffersTheTargetsForTheFilesThatResolve_data()
    {
        QTest::addColumn<QList<ShareTarget>>("targets");
        QTest::addColumn<QStringList>("titles");
        QTest::newRow("both") << QList<ShareTarget>{ShareTarget::email, ShareTarget::openWith} << QStringList{"Email\u2026", "Open With\u2026"};
        QTest::newRow("mail only") << QList<ShareTarget>{ShareTarget::email} << QStringList{"Email\u2026"};
    }
    void shareOffersTheTargetsForTheFilesThatResolve()
    {
        QFETCH(QList<ShareTarget>, targets);
        QFETCH(QStringList, titles);
        Shelf shelf;
        shelf.sharing.targets = targets;
        const ShelfItem kept = shelf.add(QStringLiteral("kept.txt"));
        const ShelfItem gone = shelf.add(QStringLiteral("gone.txt"));
        // Removed after it was added, so the shelf holds an item whose path leads nowhere.
        QVERIFY(QFile::remove(gone.value));
        QQuickWindow window;
        window.resize(300, 200);
        window.show();

        // Two of the three items lead to no file, and the good one comes last, so stopping at the
        // first bad item would show here.
        shelf->share({gone, shelf.addEntry(), kept}, window.contentItem());
        const QList<QUrl> offered{QUrl::fromLocalFile(kept.value)};
        // The layer is asked once, and only about the file that is left after the others are
        // dropped.
        QCOMPARE(shelf.sharing.targetRequests, QList<QList<QUrl>>{offered});
        QMenu *menu = shareMenu();
        QVERIFY(menu);
        QCOMPARE(::menuTitles(menu), titles);
        // The last entry is Open With in the first row and Email in the second, so this checks
        // that each entry stands for the target at its own place in the list.
        menu->actions().constLast()->trigger();
        QCOMPARE(shelf.sharing.shares.size(), 1);
        QCOMPARE(shelf.sharing.shares.constFirst().target, targets.constLast());
        QCOMPARE(shelf.sharing.shares.constFirst().urls, offered);
        // The parent is the window that holds the anchor item, so that a dialog can be placed over
        // it.
        QCOMPARE(shelf.sharing.shares.constFirst().parent.data(), static_cast<QWindow *>(&window));
    }

    void shareWithoutAnchorUsesTheKeyWindow()
    {
        Shelf shelf;
        const ShelfItem item = shelf.add(QStringLiteral("kept.txt"));
        // No window has the focus: there is nowhere to show the menu.
        QVERIFY(!QGuiApplication::focusWindow());
        shelf->share({item});
        QVERIFY(!shareMenu());
        // The shelf gives up before it asks for targets, not after.
        QVERIFY(shelf.sharing.targetRequests.isEmpty());

        QQuickWindow window;
        window.resize(300, 200);
        window.show();
        window.requestActivate();
        // Activation comes later, from the window system. Sharing before the focus has arrived
        // would repeat the case above and show nothing.
        QTRY_COMPARE(QGuiApplication::focusWindow(), &window);
        shelf->share({item});
        QVERIFY(shareMenu());
        // The menu stands in for no anchor here, so the parent checked next can only come from the
        // focus window.
        shareMenu()->actions().constFirst()->trigger();
        QCOMPARE(shelf.sharing.shares.constFirst().parent.data(), static_cast<QWindow *>(&window));
    }

    void shareShowsNothingWithoutFilesOrTargets()
    {
        Shelf shelf;
        QQuickWindow window;
        window.show();
        // Only clipboard entries: nothing to offer, the desktop is not even asked.
        shelf->share({shelf.addEntry(), shelf.addEntry()}, window.contentItem());
        QVERIFY(shelf.sharing.targetRequests.isEmpty());
        QVERIFY(!shareMenu());
        shelf->share({}, window.contentItem());
        QVERIFY(!shareMenu());
        // Files, but nothing on this desktop takes them.
        shelf.sharing.targets.clear();
        shelf->share({shelf.add(QStringLiteral("kept.txt"))}, window.contentItem());
        // This is the first request of the test: the calls with clipboard entries and with an
        // empty list made none.
        QCOMPARE(shelf.sharing.targetRequests.size(), 1);
        QVERIFY(!shareMenu());
    }

    void nearbyTransfersEndOnceEach()
    {
        Shelf shelf;
        shelf.sharing.offersNearbySharing = true;
        QVERIFY(shelf->isNearbySharingAvailable());
        // Counts changes to the set of running transfers. Two starts and two ends make the 4
        // expected at the end, and repeated reports must add nothing.
        QSignalSpy changed(shelf.service.get(), &ShelfManaging::sharingDelegatesChanged);
        int firstDone = 0;
        int secondDone = 0;
        const QList<QUrl> first{QUrl::fromLocalFile(shelf.add(QStringLiteral("a")).value)};
        const QList<QUrl> second{QUrl::fromLocalFile(shelf.add(QStringLiteral("b")).value)};
        // Both counters are captured by reference and live until the test ends, longer than the
        // transfers that raise them.
        shelf->sendViaAirDrop(first, [&] { ++firstDone; });
        shelf->sendViaAirDrop(second, [&] { ++secondDone; });
        QCOMPARE(shelf->sharingDelegates().size(), 2);
        QCOMPARE(changed.count(), 2);
        QCOMPARE(shelf.sharing.transfers.size(), 2);
        QCOMPARE(shelf.sharing.transfers.at(0).urls, first);
        QCOMPARE(shelf.sharing.transfers.at(1).urls, second);

        // The second ends first, with a failure: only its entry goes, only its completion runs.
        const std::shared_ptr<NearbyTransferDelegate> secondDelegate = shelf.sharing.transfers.at(1).delegate;
        // The delegate is held by a shared pointer of the test's own, so it can still be called
        // after the shelf has dropped its entry.
        secondDelegate->didFailToShareItems(QStringLiteral("declined"));
        QCOMPARE(secondDone, 1);
        QCOMPARE(firstDone, 0);
        QCOMPARE(shelf->sharingDelegates().size(), 1);
        // Compares the pointers, to show that the entry left is the one of the first transfer and
        // not merely that one is left.
        QVERIFY(shelf->sharingDelegates().cbegin().value() == shelf.sharing.transfers.at(0).delegate);
        // Reports after the first do nothing, success or failure.
        secondDelegate->didShareItems();
        secondDelegate->didFailToShareItems(QString());
        QCOMPARE(secondDone, 1);

        const std::shared_ptr<NearbyTransferDelegate> firstDelegate = shelf.sharing.transfers.at(0).delegate;
        firstDelegate->didShareItems();
        firstDelegate->didFailToShareItems(QString());
        QCOMPARE(firstDone, 1);
        QVERIFY(shelf->sharingDelegates().isEmpty());
        QCOMPARE(changed.count(), 4);
    }

    void aTransferEndsAfterTheShelfIsGone()
    {
        Shelf shelf;
        shelf.sharing.offersNearbySharing = true;
        int done = 0;
        shelf->sendViaAirDrop({QUrl::fromLocalFile(shelf.add(QStringLiteral("a")).value)}, [&] { ++done; });
        const std::shared_ptr<NearbyTransferDelegate> delegate = shelf.sharing.transfers.constFirst().delegate;
        // Only the service goes. The fake layer still holds the transfer, as a desktop would while
        // it is sending.
        shelf.service.reset();
        delegate->didShareItems();
        // The completion belongs to the caller, so it runs even with no shelf left to remove the
        // entry from.
        QCOMPARE(done, 1);
    }

    void nothingToSendCompletesAtOnce_data()
    {
        QTest::addColumn<bool>("available");
        QTest::addColumn<bool>("withFiles");
        // Either reason is enough by itself, and the last row has both at once.
        QTest::newRow("an empty list") << true << false;
        QTest::newRow("no nearby sharing") << false << true;
        QTest::newRow("neither") << false << false;
    }
    void nothingToSendCompletesAtOnce()
    {
        QFETCH(bool, available);
        QFETCH(bool, withFiles);
        Shelf shelf;
        shelf.sharing.offersNearbySharing = available;
        const QList<QUrl> urls = withFiles ? QList<QUrl>{QUrl::fromLocalFile(shelf.add(QStringLiteral("a")).value)} : QList<QUrl>();
        int done = 0;
        shelf->sendViaAirDrop(urls, [&] { ++done; });
        // Checked straight after the call, so the completion must have run inside it. A caller
        // waiting for it would otherwise wait for good.
        QCOMPARE(done, 1);
        QVERIFY(shelf->sharingDelegates().isEmpty());
        QVERIFY(shelf.sharing.transfers.isEmpty());
        // Without a completion there is nothing to run.
        shelf->sendViaAirDrop(urls);
        QVERIFY(shelf.sharing.transfers.isEmpty());
    }
};

QTEST_MAIN(ShelfHandOnTest)
#include "ShelfHandOnTest.moc"
