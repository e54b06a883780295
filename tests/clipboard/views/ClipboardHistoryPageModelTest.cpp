// SPDX-License-Identifier: GPL-3.0-or-later
// The clipboard page's view-model over the views' services made of real parts, with a clipboard
// that has a key: the selection rule, the count, the content test, the copy, shelf and clear
// actions with their banners.
#include "ClipboardHistoryPageModel.h"
#include "ClipboardImageProvider.h"
#include "ClipboardPageFixture.h"

#include "AppSettings.h"
#include "TavikError.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

using namespace std::chrono_literals;

// Puts entries into a fixture's clipboard service and watches what the page model makes of them:
// filtered rows, selected id, count and banners. A typical test fills the store, creates the model
// and calls setServices(), after which the newest entry is already selected; later captures and
// deletions go through the same service and reach the model from there. The selection is held by
// id, so rows may shift around it. Actions such as copying are checked at the far end, on the
// doubles for pasteboard, keystrokes and shelf. The closing tests leave the model and check how
// ClipboardImageProvider decodes, cuts and serves stored pictures.
class ClipboardHistoryPageModelTest : public QObject
{
    Q_OBJECT

private:
    //! The preview of the selected item, or "" when none is selected.
    static QString selectedPreview(const ClipboardHistoryPageModel &model)
    {
        return model.selectedItem().preview;
    }

private Q_SLOTS:
    void shownPageSelectsTheNewest()
    {
        // The fixture comes before the model so that the model is destroyed first, while the
        // services it points to still exist. servicesGoingFirstLeaveAnEmptyPage covers the other
        // order.
        ClipboardPageFixture f;
        f.addText(QStringLiteral("oldest"));
        f.addText(QStringLiteral("newest"));
        ClipboardHistoryPageModel model;
        QCOMPARE(model.selectedID(), QString());
        model.setServices(&f.services);
        QCOMPARE(selectedPreview(model), QStringLiteral("newest"));
        QCOMPARE(model.selectedIndex(), 0);
    }

    void typingKeepsOrMovesTheSelection_data()
    {
        QTest::addColumn<QString>("selected");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("expected");
        // Stored newest first: "beta two", "alpha two", "alpha one".
        QTest::newRow("selection still matches") << "alpha one" << "ALPHA" << "alpha one";
        // "two" matches "beta two" and "alpha two" but not the selected "alpha one", so the
        // selection moves to the upper of the two matches.
        QTest::newRow("selection no longer matches: newest match") << "alpha one" << "two" << "beta two";
        // The empty expected text also stands for hasSelection() being false in the test body.
        QTest::newRow("nothing matches: no selection") << "alpha one" << "gamma" << "";
        // The oldest entry is selected here: had the spaces been searched for literally, or the
        // selection been reset, it would not survive.
        QTest::newRow("spaces only list everything") << "alpha one" << "   " << "alpha one";
        // None of the three texts contains the word "text", so the match can come only from the
        // title of the entry's kind.
        QTest::newRow("kind title matches every text") << "alpha two" << "text" << "alpha two";
    }
    void typingKeepsOrMovesTheSelection()
    {
        QFETCH(QString, selected);
        QFETCH(QString, query);
        QFETCH(QString, expected);
        ClipboardPageFixture f;
        QHash<QString, QString> ids;
        // Added oldest first, which the model lists in reverse: "beta two" is row 0 and "alpha
        // one" row 2. The ids are kept because select() takes an id, not a text.
        for (const char *text : {"alpha one", "alpha two", "beta two"})
            ids.insert(QLatin1String(text), f.addText(QLatin1String(text)));
        ClipboardHistoryPageModel model;
        model.setServices(&f.services);
        model.select(ids.value(selected));
        // Confirms the starting point, since setServices() has already selected the newest entry
        // by itself.
        QCOMPARE(selectedPreview(model), selected);

        model.setQuery(query);
        QCOMPARE(selectedPreview(model), expected);
        QCOMPARE(model.hasSelection(), !expected.isEmpty());
    }

    void noMatchThenErasedQuerySelectsTheNewest()
    {
        ClipboardPageFixture f;
        f.addText(QStringLiteral("first"));
        f.addText(QStringLiteral("second"));
        ClipboardHistoryPageModel model;
        model.setServices(&f.services);
        model.setQuery(QStringLiteral("zzz"));
        QVERIFY(!model.hasSelection());
        // The query without a match has dropped the selection, so erasing it starts from none and
        // falls back to row 0.
        model.setQuery({});
        QCOMPARE(selectedPreview(model), QStringLiteral("second"));
    }

    void deletingTheSelectedTakesTheNextNewest()
    {
        ClipboardPageFixture f;
        f.addText(QStringLiteral("one"));
        const QString middle = f.addText(QStringLiteral("two"));
        const QString newest = f.addText(QStringLiteral("three"));
        ClipboardHistoryPageModel model;
        model.setServices(&f.services);
        // The newest is selected by default, so this deletes the selected entry at the top and
        // "two" becomes the newest.
        model.deleteItem(newest);
        QCOMPARE(selectedPreview(model), QStringLiteral("two"));
        // The selection in the middle goes: the newest remaining is selected, not a neighbour below.
        f.addText(QStringLiteral("four"));
        // The list is now "four", "two", "one" with the selection on row 1. A rule that kept the
        // row number would land on "one" after the deletion; the newest rule gives "four".
        model.select(middle);
        model.deleteItem(middle);
        QCOMPARE(selectedPreview(model), QStringLiteral("four"));
    }

    void deletingTheOnlyItemLeavesTheEmptyState()
    {
        ClipboardPageFixture f;
        const QString only = f.addText(QStringLiteral("only"));
        ClipboardHistoryPageModel model;
        model.setServices(&f.services);
        QVERIFY(model.hasContent());
        model.deleteItem(only);
        QVERIFY(!model.hasSelection());
        // Neither an entry nor a query is left, which is the one case where the page has no
        // content; hasContent_data lists the others.
        QVERIFY(!model.hasContent());
    }

    void aNewCaptureDoesNotStealTheSelection()
    {
        ClipboardPageFixture f;
        const QString old = f.addText(QStringLiteral("old"));
        f.addText(QStringLiteral("newer"));
        ClipboardHistoryPageModel model;
        model.setServices(&f.services);
        model.select(old);
        // Created after select(), so that it counts only moves caused by the capture.
        QSignalSpy moved(&model, &ClipboardHistoryPageModel::selectedIDChanged);
        f.addText(QStringLiteral("captured now"));
        QCOMPARE(model.selectedID(), old);
        QCOMPARE(moved.count(), 0);
        // The id stays while the row moves: "old" was row 1 under "newer" and becomes row 2 once
        // the capture is put on top.
        QCOMPARE(model.selectedIndex(), 2);
    }

    void aCaptureIntoAnEmptyListSelectsIt()
    {
        ClipboardPageFixture f;
        ClipboardHistoryPageModel model;
        model.setServices(&f.services);
        QVERIFY(!model.hasSelection());
        // A capture leaves an existing selection alone, as the test above shows, but fills an
        // absent one.
        f.addText(QStringLiteral("first copy"));
        QCOMPARE(selectedPreview(model), QStringLiteral("first copy"));
    }

    void listChangesRowByRow()
    {
        ClipboardPageFixture f;
        f.addText(QStringLiteral("alpha"));
        const QString middle = f.addText(QStringLiteral("beta"));
        f.addText(QStringLiteral("alphabet"));
        ClipboardHistoryPageModel model;
        model.setServices(&f.services);
        // Watches the model's signals and row counts for the rest of the test and reports any
        // contradiction between them as a test failure.
        QAbstractItemModelTester tester(model.items(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        QSignalSpy inserted(model.items(), &QAbstractItemModel::rowsInserted);
        QSignalSpy removed(model.items(), &QAbstractItemModel::rowsRemoved);
        QSignalSpy reset(model.items(), &QAbstractItemModel::modelReset);

        // Views keep their rows (and scroll position) through a capture, a deletion and a search.
        f.addText(QStringLiteral("gamma"));
        QCOMPARE(inserted.size(), 1);
        // Argument 1 of rowsInserted and rowsRemoved is the first row concerned; a capture goes in
        // at the top, row 0.
        QCOMPARE(inserted.constLast().at(1).toInt(), 0);
        model.deleteItem(middle);
        QCOMPARE(removed.size(), 1);
        // Before the deletion the rows are "gamma", "alphabet", "beta", "alpha", so "beta" leaves
        // from row 2.
        QCOMPARE(removed.constLast().at(1).toInt(), 2);
        model.setQuery(QStringLiteral("alpha"));
        // "alpha" is found in "alphabet" and "alpha"; "gamma" is dropped. Erasing the query brings
        // it back and makes three rows.
        QCOMPARE(model.items()->rowCount(), 2);
        model.setQuery({});
        QCOMPARE(model.items()->rowCount(), 3);
        // A reset would make a view throw away its rows and scroll position, so none of the steps
        // above may cause one.
        QCOMPARE(reset.size(), 0);

        // Rows that change places cannot be told as inserts and removals.
        ClipboardItemListModel list;
        QSignalSpy listReset(&list, &QAbstractItemModel::modelReset);
        const QList<ClipboardItem> items = f.clipboard().items();
        list.setItems(items);
        // Filling an empty list is also told as inserted rows, not as a reset.
        QCOMPARE(listReset.size(), 0);
        // The first two items swap places and the third is left out. Because kept rows change
        // their order, the list falls back to a single reset.
        list.setItems({items.at(1), items.at(0)});
        QCOMPARE(listReset.size(), 1);
        QCOMPARE(list.items().constFirst().id, items.at(1).id);
    }

    void countText_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("text");
        QTest::newRow("none") << 0 << "0 items";
        QTest::newRow("one") << 1 << "1 item";
        QTest::newRow("two") << 2 << "2 items";
        QTest::newRow("many") << 500 << "500 items";
    }
    void countText()
    {
        QFETCH(int, count);
        QFETCH(QString, text);
        // The static overload takes the number directly, so the 500 row needs no 500 entries. Only
        // exactly one is singular; zero takes the plural.
        QCOMPARE(ClipboardHistoryPageModel::countText(count), text);
    }

    void countFollowsTheFilteredList()
    {
        ClipboardPageFixture f;
        f.addText(QStringLiteral("report draft"));
        f.addLink(QStringLiteral("https://tavikly.example/report"));
        f.addText(QStringLiteral("shopping"), QStringLiteral("org.example.Notes.desktop"));
        ClipboardHistoryPageModel model;
        model.setServices(&f.services);
        QCOMPARE(model.countText(), QStringLiteral("3 items"));
        // Finds the word in the text "report draft" and in the path of the link, so both kinds are
        // searched.
        model.setQuery(QStringLiteral("report"));
        QCOMPARE(model.countText(), QStringLiteral("2 items"));
        // Neither a text nor the link contains this. It matches the source
        // "org.example.Notes.desktop" of the third entry, regardless of case.
        model.setQuery(QStringLiteral("example.notes"));
        QCOMPARE(model.countText(), QStringLiteral("1 item"));
        model.setQuery(QStringLiteral("nothing like it"));
        QCOMPARE(model.countText(), QStringLiteral("0 items"));
        // An empty result is not an empty page: the entries are still stored and a query is still
        // set.
        QVERIFY(model.hasContent());
    }

    void hasContent_data()
    {
        QTest::addColumn<bool>("stored");
        QTest::addColumn<QString>("query");
        QTest::addColumn<bool>("hasContent");
        QTest::newRow("empty store, no query") << false << "" << false;
        // Spaces count as a query here although the filter ignores them: hasContent() asks whether
        // the query string is empty, not whether it narrows the list.
        QTest::newRow("empty store, blank query") << false << "  " << true;
        QTest::newRow("empty store, query") << false << "x" << true;
        QTest::newRow("stored, no query") << true << "" << true;
    }
    void hasContent()
    {
        QFETCH(bool, stored);
        QFETCH(QString, query);
        QFETCH(bool, hasContent);
        ClipboardPageFixture f;
        if (stored)
            f.addText(QStringLiteral("kept"));
        ClipboardHistoryPageModel model;
        model.setServices(&f.services);
        model.setQuery(query);
        QCOMPARE(model.hasContent(), hasContent);
    }

    void copyBanners_data()
    {
        QTest::addColumn<bool>("paste");
        QTest::addColumn<bool>("targetRecorded");
        QTest::addColumn<QString>("banner");
        QTest::addColumn<int>("pastes");
        // A target is recorded here too, so the zero shows that it is the paste flag, not the
        // target, that asks for a keystroke.
        QTest::newRow("copy") << false << true << "Copied to the clipboard" << 0;
        QTest::newRow("paste into the recorded application") << true << true << "Pasting into the last application" << 1;
        // Nothing will be pasted, so nothing is announced but the copy.
        QTest::newRow("paste without a recorded application") << true << false << "Copied to the clipboard" << 0;
    }
    void copyBanners()
    {
        QFETCH(bool, paste);
        QFETCH(bool, targetRecorded);
        QFETCH(QString, banner);
        QFETCH(int, pastes);
        ClipboardPageFixture f;
        f.accessibility.addApplication(100, QStringLiteral("Editor"));
        // The application exists, runs and is frontmost in each row; the rows with a paste differ
        // only in whether its process id was recorded as the target.
        f.accessibility.frontmost = 100;
        f.workspace.running.append(FakeSystemWorkspace::regular(100, QStringLiteral("org.example.Editor.desktop")));
        f.clipboard().setLastExternalApplication(std::nullopt, targetRecorded ? std::optional<qint32>(100) : std::nullopt);
        const QString id = f.addText(QStringLiteral("put me back"));
        ClipboardHistoryPageModel model;
        model.setServices(&f.services);

        model.copyItem(id, paste);
        // The pasteboard is written at once and the banner is set with it, before the scheduler
        // has moved.
        QCOMPARE(f.pasteboard.writes().size(), 1);
        QCOMPARE(f.bannerText(), banner);
        QCOMPARE(f.bannerStyle(), AppBanner::Style::success);
        // The paste keystroke waits on the fake scheduler. Moving it on by a second runs the
        // keystroke where one is due, and shows in the other rows that none was left pending.
        f.scheduler.advance(1s);
        QCOMPARE(f.keystrokes.pastes, pastes);
    }

    void copyingAnUnreadableEntryShowsTheError()
    {
        ClipboardPageFixture f;
        const QString id = f.addUnreadable();
        ClipboardHistoryPageModel model;
        model.setServices(&f.services);
        // An entry that cannot be opened is still listed and selected, with the placeholder as its
        // preview.
        QCOMPARE(selectedPreview(model), ClipboardService::unreadablePreview);
        // A paste is asked for as well, but the failure comes before anything is written, so the
        // pasteboard keeps what it held.
        model.copyItem(id, true);
        QCOMPARE(f.bannerText(), TavikError::corruptedClipboardItem().message());
        QCOMPARE(f.bannerStyle(), AppBanner::Style::error);
        QVERIFY(f.pasteboard.writes().isEmpty());
    }

    void doubleClickSelectsAndCopies()
    {
        ClipboardPageFixture f;
        const QString older = f.addText(QStringLiteral("older"));
        f.addText(QStringLiteral("newer"));
        ClipboardHistoryPageModel model;
        model.setServices(&f.services);
        // The older entry is not the default selection, so the id check below shows that
        // activate() moved it before copying.
        model.activate(older);
        QCOMPARE(model.selectedID(), older);
        QCOMPARE(f.bannerText(), ClipboardHistoryPageModel::copiedBanner);
        QCOMPARE(f.pasteboard.writes().size(), 1);
    }

    void clearingLeavesNoSelection()
    {
        ClipboardPageFixture f;
        f.addText(QStringLiteral("one"));
        // One entry pinned and one not: clearing must take both. addText() returns the id as a
        // string, while the service works with QUuid.
        f.clipboard().togglePin(QUuid(f.addText(QStringLiteral("pinned"))));
        ClipboardHistoryPageModel model;
        model.setServices(&f.services);
        QVERIFY(model.canClearHistory());
        model.setConfirmReset(true);
        model.clearHistory();
        QVERIFY(!model.confirmReset());
        QVERIFY(f.clipboard().records().isEmpty());
        QVERIFY(!model.hasSelection());
        QCOMPARE(model.selectedID(), QString());
        QVERIFY(!model.canClearHistory());
        QVERIFY(!model.hasContent());
    }

    void clearingWhileSearchingKeepsTheSplitView()
    {
        ClipboardPageFixture f;
        f.addText(QStringLiteral("needle"));
        ClipboardHistoryPageModel model;
        model.setServices(&f.services);
        model.setQuery(QStringLiteral("needle"));
        // The query outlives the clear and keeps hasContent() true, so the page stays in its split
        // view with no rows. Erasing the query afterwards is what brings the empty state.
        model.clearHistory();
        QVERIFY(model.hasContent());
        QCOMPARE(model.filteredCount(), 0);
        model.setQuery({});
        QVERIFY(!model.hasContent());
    }

    void pinFollowsInTheSelectedItem()
    {
        ClipboardPageFixture f;
        const QString id = f.addText(QStringLiteral("pin me"));
        ClipboardHistoryPageModel model;
        model.setServices(&f.services);
        QCOMPARE(model.selectedItem().isPinned, false);
        // Only the entry's data changes, not the selected id, so the model has to refresh its
        // selected item even though the selection stays where it is.
        model.togglePin(id);
        QCOMPARE(model.selectedItem().isPinned, true);
    }

    void shelfFollowsTheEnabledModules_data()
    {
        QTest::addColumn<bool>("keeps");
        QTest::addColumn<QString>("banner");
        QTest::addColumn<bool>("success");
        QTest::newRow("kept") << true << ClipboardHistoryPageModel::addedToShelfBanner << true;
        // No success is announced for an entry the shelf did not keep.
        QTest::newRow("refused") << false << ClipboardHistoryPageModel::shelfRefusedBanner << false;
    }
    void shelfFollowsTheEnabledModules()
    {
        QFETCH(bool, keeps);
        QFETCH(QString, banner);
        QFETCH(bool, success);
        ClipboardPageFixture f;
        // Sets the answer the shelf double gives when it is offered an entry.
        f.shelfKeeps = keeps;
        const QString id = f.addText(QStringLiteral("for the shelf"));
        ClipboardHistoryPageModel model;
        model.setServices(&f.services);
        QSignalSpy changed(&model, &ClipboardHistoryPageModel::shelfEnabledChanged);
        // Switched off first so that enabling the shelf next is a real change that
        // shelfEnabledChanged can report.
        f.settings.setEnabledModules({ModuleID("clipboardHistory")});
        QVERIFY(!model.shelfEnabled());
        f.settings.setEnabledModules({ModuleID("clipboardHistory"), ModuleID("shelf")});
        QVERIFY(model.shelfEnabled());
        QVERIFY(changed.count() >= 1);

        model.addToShelf(id);
        // The entry is offered to the shelf in both rows; a refusal changes the banner and its
        // style, not the offer.
        QCOMPARE(f.shelved, QList<QUuid>{QUuid(id)});
        QCOMPARE(f.bannerText(), banner);
        QCOMPARE(f.bannerStyle(), success ? AppBanner::Style::success : AppBanner::Style::error);
    }

    void shelfActionDoesNothingWhileTheShelfIsOff()
    {
        // A stale menu entry or button (hidden entries of a Qt Quick menu still take the keyboard)
        // must not speak for a shelf the user has not enabled.
        ClipboardPageFixture f;
        const QString id = f.addText(QStringLiteral("not for the shelf"));
        f.settings.setEnabledModules({ModuleID("clipboardHistory")});
        ClipboardHistoryPageModel model;
        model.setServices(&f.services);
        model.addToShelf(id);
        // An empty text means no banner at all, not even an error.
        QCOMPARE(f.bannerText(), QString());
        QVERIFY(f.shelved.isEmpty());
    }

    void pausedToggleResumes_data()
    {
        QTest::addColumn<bool>("settingOn");
        // Capture stopped for want of the key with the setting still on: the press resumes, it
        // does not turn the setting off.
        QTest::newRow("setting on, capture stopped") << true;
        QTest::newRow("setting off") << false;
    }

    void pausedToggleResumes()
    {
        QFETCH(bool, settingOn);
        ClipboardPageFixture f;
        f.settings.setClipboardMonitoringEnabled(settingOn);
        ClipboardHistoryPageModel model;
        model.setServices(&f.services);
        // Nothing has started capture in this fixture, so the page reads as paused in both rows,
        // whatever the setting says.
        QVERIFY(!model.isMonitoring());
        // The toggle goes by whether capture runs, not by the setting. Flipping the setting would
        // switch it off in the first row.
        model.toggleMonitoring();
        QVERIFY(f.settings.clipboardMonitoringEnabled());
        // The running modules start again, which asks for the key and starts capture.
        QCOMPARE(f.moduleStarts, 1);
    }

    void servicesGoingFirstLeaveAnEmptyPage()
    {
        ClipboardPageFixture f;
        const QString id = f.addText(QStringLiteral("kept"));
        ClipboardHistoryPageModel model;
        {
            // A second set of services over the fixture's own parts. It ends with the inner block,
            // while the service and settings underneath live on.
            ClipboardViewServices services(f.service, f.settings, f.state, {});
            model.setServices(&services);
            QCOMPARE(model.selectedID(), id);
        }
        // The store outlives them and still changes: the page answers nothing and does nothing.
        QVERIFY(!model.services());
        // A service that is still alive now sends a change to a page whose services are gone; the
        // model must not reach through the old pointer.
        f.addText(QStringLiteral("captured after"));
        QVERIFY(!model.canClearHistory());
        QVERIFY(!model.isMonitoring());
        model.copyItem(id, false);
        model.toggleMonitoring();
        model.deleteItem(id);
        // "kept" and "captured after" are both there, so deleteItem() did nothing.
        QCOMPARE(f.clipboard().items().size(), 2);
        QVERIFY(f.pasteboard.writes().isEmpty());
        QCOMPARE(f.bannerText(), QString());
    }

    void withoutAKeyTheStorageErrorShows()
    {
        // The argument builds the fixture without a key, so the clipboard reports a storage error
        // from the start.
        ClipboardPageFixture f(false);
        ClipboardHistoryPageModel model;
        model.setServices(&f.services);
        QCOMPARE(model.storageError(), ClipboardService::noEncryptorStorageError);
        QVERIFY(!model.hasContent());
    }

    void pictures_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QSize>("requested");
        QTest::addColumn<QSize>("decoded");
        // An invalid requested size, as QSize() is, asks for the picture unscaled.
        QTest::newRow("full size") << ClipboardPageFixture::png({300, 100}) << QSize() << QSize(300, 100);
        // Covering 60 × 60 needs the larger of 60/300 and 60/100, which is 0.6, giving 180 × 60.
        // Fitting inside the request would give 60 × 20.
        QTest::newRow("scaled to cover, never below the request") << ClipboardPageFixture::png({300, 100}) << QSize(60, 60)
                                                                  << QSize(180, 60);
        // Covering would need a factor of 10, from 100/10, but the factor stops at 1 and the
        // picture keeps its 20 × 10.
        QTest::newRow("never scaled up") << ClipboardPageFixture::png({20, 10}) << QSize(100, 100) << QSize(20, 10);
        QTest::newRow("not a picture") << QByteArray("plain words, no picture") << QSize(100, 100) << QSize(0, 0);
        // The signature and size chunk of a PNG take 33 bytes, so the dimensions can still be read
        // from these 60 while the pixels cannot. The result is no picture, not a partial one.
        QTest::newRow("cut off") << ClipboardPageFixture::png({300, 100}).left(60) << QSize(100, 100) << QSize(0, 0);
        QTest::newRow("empty") << QByteArray() << QSize() << QSize(0, 0);
    }
    void pictures()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QSize, requested);
        QFETCH(QSize, decoded);
        const QImage image = ClipboardImageProvider::decode(bytes, requested);
        // A null QImage has the size 0 × 0, which is how the rows for failures expect it.
        QCOMPARE(image.size(), decoded);
    }

    void anOversizedPictureIsRefusedBeforeDecoding()
    {
        // A picture whose header claims 60000 × 60000 pixels (over 13 GB decoded) and a few rows.
        QByteArray bytes = QByteArrayLiteral("P6\n60000 60000\n255\n") + QByteArray(60000 * 3 * 4, '\x7f');
        QVERIFY(ClipboardImageProvider::decode(bytes, {}).isNull());
        // The limit holds for the size the header claims, so asking for a small result does not
        // get the picture through.
        QVERIFY(ClipboardImageProvider::decode(bytes, {50, 50}).isNull());
    }

    void tileFillsTheSquareAndRoundsItsCorners()
    {
        // Covering 100 × 100 takes a factor of 1 here, from 100/100, so the picture stays 400 ×
        // 100 and the tile has to cut it.
        const QImage wide = ClipboardImageProvider::decode(ClipboardPageFixture::png({400, 100}), {100, 100});
        const QImage tile = ClipboardImageProvider::tile(wide, {100, 100}, 0.22);
        QCOMPARE(tile.size(), QSize(100, 100));
        // The wide picture is cut at its sides: both halves meet in the middle, no band is empty.
        QCOMPARE(tile.pixelColor(30, 50).rgb(), QColor(0x2a, 0x9d, 0x8f).rgb());
        // The tile keeps the middle 100 of 400 columns, 150 to 249. The colours change at column
        // 200, which is column 50 of the tile, so 30 and 70 lie on either side.
        QCOMPARE(tile.pixelColor(70, 50).rgb(), QColor(0xe7, 0x6f, 0x51).rgb());
        // Halfway down, the left edge is straight, so the pixels near it are fully opaque, unlike
        // those in the corner.
        QCOMPARE(tile.pixelColor(2, 50).alpha(), 255);
        // The corner is outside the rounded square.
        QCOMPARE(tile.pixelColor(0, 0).alpha(), 0);
    }

    void providerServesOnlyStoredPictures()
    {
        ClipboardPageFixture f;
        const QString image = f.addImage(ClipboardPageFixture::png({80, 40}));
        const QString text = f.addText(QStringLiteral("words"));
        ClipboardImageProvider provider(f.clipboard());
        QSize size;
        QCOMPARE(provider.requestImage(image, &size, {}).size(), QSize(80, 40));
        QCOMPARE(size, QSize(80, 40));
        // A plain decode for 50 × 50 would leave the 80 × 40 picture as it is, so the exact square
        // shows that the suffix led to the tile.
        QCOMPARE(provider.requestImage(image + QStringLiteral("/tile/0.22"), &size, {50, 50}).size(), QSize(50, 50));
        QVERIFY(provider.requestImage(text, &size, {}).isNull());
        // A well-formed id that no entry has; the next line tries one that is no id at all.
        QVERIFY(provider.requestImage(QUuid::createUuid().toString(QUuid::WithoutBraces), &size, {}).isNull());
        QVERIFY(provider.requestImage(QStringLiteral("not-a-uuid"), &size, {}).isNull());
        // The id is good but the suffix is unknown: the request is refused rather than answered
        // with the whole picture.
        QVERIFY(provider.requestImage(image + QStringLiteral("/elsewhere"), &size, {}).isNull());
    }
};

// Runs the private slots one after another; a slot ending in _data fills the table for the test of
// the same name, which then runs once per row.
QTEST_MAIN(ClipboardHistoryPageModelTest)
#include "ClipboardHistoryPageModelTest.moc"
