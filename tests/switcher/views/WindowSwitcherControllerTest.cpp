// SPDX-License-Identifier: GPL-3.0-or-later
#include "../SwitcherFakes.h"

#include "FakeKeySymbols.h"
#include "FakeModifierState.h"
#include "FakeScreens.h"
#include "KeyChord.h"
#include "ManualScheduler.h"
#include "WindowSwitcherController.h"
#include "views/SwitcherKeyTranslator.h"
#include "views/WindowSwitcherItemModel.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

using namespace std::chrono_literals;

namespace
{
//! A controller over A, B, C (a laptop screen and a second one to its right) with the Alt key held.
struct Fixture {
    // The doubles come before the controller because it is built with references to them and must
    // be destroyed before they are.
    FakeWindowCataloging catalog;
    FakeWindowPreviews previews;
    ManualScheduler scheduler;
    FakeScreens screens;
    FakeKeySymbols keys;
    // Read through a function, so a test can change it between two sessions as a user would change
    // the setting.
    WindowPreviewKind kind = WindowPreviewKind::stillThumbnail;
    // What the release watcher sees at its next sample. Setting it to false does nothing by
    // itself; the scheduler has to reach a sample for the session to commit.
    bool altHeld = true;
    // The two lambdas capture this, so they read the fixture's current values at each call. It
    // also means that a Fixture must stay where it was made.
    WindowSwitcherController controller{catalog, &previews, [this] { return kind; }, scheduler, screens, keys, [this] { return altHeld; }, false};

    // Windows are numbered from 1 in the order of their titles, so in a default fixture A is 1, B
    // is 2 and C is 3, which are the keys the preview batches use.
    explicit Fixture(QStringList titles = {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")})
    {
        for (qsizetype i = 0; i < titles.size(); ++i)
            catalog.catalogue.append(switcherItem(titles.at(i), i + 1));
        // The second rectangle is the usable area, and layouts are made from it: a session here is
        // laid out for 1440 by 875, not 900.
        screens.addScreen(1, Rect(0, 0, 1440, 900), Rect(0, 0, 1440, 875));
        screens.addScreen(2, Rect(1440, 0, 2560, 1440), Rect(1440, 0, 2560, 1440));
        // On the first screen, which is the one the layout follows unless a test moves the
        // pointer.
        screens.mouse = Point{100, 100};
    }

    // Gives the selection as a title for readable comparisons. No selection and a selection that
    // is not in the list give different texts, so a failure tells them apart.
    QString selectedTitle() const
    {
        const auto id = controller.selectedID();
        if (!id)
            return QStringLiteral("(none)");
        for (const WindowCatalogItem &item : controller.filteredItems()) {
            if (item.id() == *id)
                return item.title;
        }
        return QStringLiteral("(missing)");
    }
};

//! Items written as "A B* C": a letter is a window (A is number 1), a star minimises it, and a
//! digit after the letter is another title for that window ("B2").
QList<WindowCatalogItem> listed(const QString &written)
{
    QList<WindowCatalogItem> items;
    // Skipping empty parts makes "" an empty list and not a list with one nameless window.
    for (const QString &word : written.split(u' ', Qt::SkipEmptyParts)) {
        QString title = word;
        const bool minimized = title.endsWith(u'*');
        // The star is taken off before the title is used, so "B*" and "B" are the same window in
        // two states.
        if (minimized)
            title.chop(1);
        // The number comes from the letter alone: "B2" gives 'B' - 'A' + 1 = 2, the same number as
        // "B" with another title. Both words of "A B A" that read "A" give the same item, which is
        // how a window listed twice is written.
        items.append(switcherItem(title, title.at(0).unicode() - u'A' + 1, minimized));
    }
    return items;
}

// Reads the titles through the model's role, as a view would, and not from the list the model was
// given.
QStringList modelTitles(const WindowSwitcherItemModel &model)
{
    QStringList titles;
    for (int row = 0; row < model.rowCount(); ++row)
        titles.append(model.data(model.index(row), WindowSwitcherItemModel::TitleRole).toString());
    return titles;
}
} // namespace

// Drives the controller by hand through its doubles. activate() starts a session or moves the
// selection in a running one, the manual scheduler decides when the Alt key is sampled and when
// captures are asked for, and a test answers a capture by calling the stored callback with a
// batch. The catalogue double records focus attempts, refreshes and filter runs, so a test can
// check how often work was done as well as its result.
class WindowSwitcherControllerTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void quickTapFocusesTheSecondWindow()
    {
        Fixture f;
        // Alt is already up when the chord arrives, as after a tap shorter than the first sample.
        f.altHeld = false;
        f.controller.activate(false);
        // Chosen at once, before any sample.
        QCOMPARE(f.controller.sessionState(), SwitcherSessionState::cycling);
        QCOMPARE(f.selectedTitle(), QStringLiteral("B"));
        QCOMPARE(f.catalog.refreshCount, 1);
        QVERIFY(f.controller.hasReleaseWatcher());
        // One millisecond short of the first sample at 35 ms, so nothing may be focused yet.
        f.scheduler.advance(34ms);
        QVERIFY(f.catalog.focused.isEmpty());
        // Released within 35 ms: the first sample already commits.
        f.scheduler.advance(1ms);
        QCOMPARE(f.catalog.focused, QStringList{QStringLiteral("B")});
        QCOMPARE(f.controller.sessionState(), SwitcherSessionState::inactive);
        QVERIFY(!f.controller.hasReleaseWatcher());
    }

    // The first press starts from rest, where forward selects the second window and reverse the
    // last. Later presses step by one and wrap at both ends.
    void chordPressesCycle_data()
    {
        QTest::addColumn<QList<bool>>("presses"); // reverse flags, the first one starts the session
        QTest::addColumn<QStringList>("selections");
        // Second window, third, then past the end to A, and on to B.
        QTest::newRow("forward") << QList<bool>{false, false, false, false} << QStringList{"B", "C", "A", "B"};
        QTest::newRow("reverse from rest selects the last") << QList<bool>{true, true, true, true} << QStringList{"C", "B", "A", "C"};
        // The reverse start selects C, forward wraps to A, reverse wraps back to C, and one more
        // reverse gives B.
        QTest::newRow("forward past the end, then back past the start")
            << QList<bool>{true, false, true, true} << QStringList{"C", "A", "C", "B"};
    }

    void chordPressesCycle()
    {
        QFETCH(QList<bool>, presses);
        QFETCH(QStringList, selections);
        Fixture f;
        // Connected before the first press so that the layout made at the start of the session is
        // counted, and a second one would show.
        QSignalSpy layouts(&f.controller, &WindowSwitcherController::gridLayoutChanged);
        for (qsizetype i = 0; i < presses.size(); ++i) {
            f.controller.activate(presses.at(i));
            QCOMPARE(f.selectedTitle(), selections.at(i));
            // Four presses bring the clock to 64 ms. The samples at 35 and 51 ms find Alt held, so
            // the session goes on; after the release below, the sample at 67 ms commits.
            f.scheduler.advance(16ms);
        }
        // Further presses only move the selection.
        QCOMPARE(f.catalog.refreshCount, 1);
        // One capture request for the whole session, however often the chord is pressed.
        QCOMPARE(f.previews.batchRequests.size(), 1);
        QCOMPARE(layouts.size(), 1);
        QVERIFY(f.catalog.focused.isEmpty());
        f.altHeld = false;
        f.scheduler.advance(16ms);
        QCOMPARE(f.catalog.focused, QStringList{selections.last()});
    }

    // Uses a controller of its own whose release check goes through FakeModifierState, because
    // that double counts how often it is asked. There are no previews, so the null pointer must be
    // accepted.
    void watcherSamplesEvery16msWhileHeld()
    {
        Fixture f;
        FakeModifierState keys;
        keys.held = ModifierState::alt;
        WindowSwitcherController controller(f.catalog, nullptr, [] { return WindowPreviewKind::icon; }, f.scheduler, f.screens, f.keys,
                                            [&] { return keys.isAnyHeld(ModifierState::alt); }, false);
        controller.activate(false);
        f.scheduler.advance(35ms);
        // The first sample comes at 35 ms.
        QCOMPARE(keys.samples, 1);
        f.scheduler.advance(15ms);
        // At 50 ms the second one is still due, as it comes 16 ms after the first, at 51.
        QCOMPARE(keys.samples, 1);
        f.scheduler.advance(1ms);
        QCOMPARE(keys.samples, 2);
        keys.held = 0;
        f.scheduler.advance(16ms);
        // The third sample, at 67 ms, finds the key released and commits.
        QCOMPARE(keys.samples, 3);
        QCOMPARE(f.catalog.focused, QStringList{QStringLiteral("B")});
        f.scheduler.advance(1s);
        // A whole second later the count is the same, so the commit has ended the sampling.
        QCOMPARE(keys.samples, 3);
    }

    // The target is the index plus the step, brought back into the list by the remainder, which
    // must come out positive for negative steps too.
    void moveSelectionWraps_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<int>("delta");
        QTest::addColumn<QString>("to");
        QTest::newRow("+1 on the last wraps to the first") << "C" << 1 << "A";
        QTest::newRow("-1 on the first wraps to the last") << "A" << -1 << "C";
        // B is index 1, and 1 - 5 = -4. With three windows that is index 2, so C. A single
        // correction by the list's length would give -1.
        QTest::newRow("-columns with fewer windows than columns") << "B" << -5 << "C";
        // 1 + 5 = 6, which is index 0 with three windows.
        QTest::newRow("+columns with fewer windows than columns") << "B" << 5 << "A";
        // 0 + 7 = 7, which leaves 1 after two full rounds.
        QTest::newRow("a step larger than twice the list") << "A" << 7 << "B";
        // A selection that is not found counts as index 0, so one step forward gives B.
        QTest::newRow("a selection no longer listed starts from the first") << "gone" << 1 << "B";
    }

    void moveSelectionWraps()
    {
        QFETCH(QString, from);
        QFETCH(int, delta);
        QFETCH(QString, to);
        Fixture f;
        f.controller.activate(false);
        const QList<WindowCatalogItem> items = f.controller.filteredItems();
        const auto start = std::find_if(items.cbegin(), items.cend(), [&](const WindowCatalogItem &item) { return item.title == from; });
        // The "gone" row has no such window, so its text is set as the identifier itself, giving a
        // selection that is not in the list.
        f.controller.setSelectedID(start != items.cend() ? start->id() : from);
        f.controller.moveSelection(delta);
        QCOMPARE(f.selectedTitle(), to);
    }

    // The two smallest lists. With one window the second does not exist, and with none there is no
    // length to take a remainder by.
    void oneWindowAndNoWindow()
    {
        Fixture one({QStringLiteral("Only")});
        one.altHeld = false;
        // Started in reverse: from a single window, first, second and last all have to be the same
        // one.
        one.controller.activate(true);
        QCOMPARE(one.selectedTitle(), QStringLiteral("Only"));
        one.scheduler.advance(35ms);
        QCOMPARE(one.catalog.focused, QStringList{QStringLiteral("Only")});

        Fixture none(QStringList{});
        none.altHeld = false;
        none.controller.activate(false);
        QCOMPARE(none.controller.selectedID(), std::nullopt);
        // The session starts even with an empty list, so that letting go of the key ends it in the
        // usual way.
        QCOMPARE(none.controller.sessionState(), SwitcherSessionState::cycling);
        none.controller.moveSelection(1);
        QCOMPARE(none.controller.selectedID(), std::nullopt);
        none.scheduler.advance(35ms);
        // The release at 35 ms finds nothing to commit: the session ends without a focus attempt.
        QVERIFY(none.catalog.focused.isEmpty());
        QCOMPARE(none.controller.sessionState(), SwitcherSessionState::inactive);
    }

    // A failed commit leaves the session open with the text, but without its watcher. From then on
    // the selection is committed by an explicit commit() and not by the key.
    void focusFailureKeepsThePanelWithItsText()
    {
        Fixture f;
        f.catalog.focusResult = false;
        QSignalSpy errors(&f.controller, &WindowSwitcherController::errorMessageChanged);
        f.controller.activate(false);
        // Released after the start, so the sample at 35 ms makes the attempt that fails.
        f.altHeld = false;
        f.scheduler.advance(35ms);
        // The double records the attempt even though it reports failure, so focused counts
        // attempts and not successes.
        QCOMPARE(f.catalog.focused, QStringList{QStringLiteral("B")});
        QCOMPARE(f.controller.sessionState(), SwitcherSessionState::cycling);
        QCOMPARE(f.controller.errorMessage(),
                 QStringLiteral("Tavikly could not control that window. Check Accessibility permission and try again."));
        QCOMPARE(errors.size(), 1);
        // A watcher left running would find Alt up at its next sample and try the same window
        // again every 16 ms.
        QVERIFY(!f.controller.hasReleaseWatcher());
        // The chord only moves the selection now, and no later release commits.
        f.controller.activate(false);
        // The session is still cycling, so the press steps from B to C and does not start over at
        // B.
        QCOMPARE(f.selectedTitle(), QStringLiteral("C"));
        f.scheduler.advance(1s);
        // Alt has been up all this time. Still one attempt, so the press did not bring the watcher
        // back.
        QCOMPARE(f.catalog.focused.size(), 1);
        // Return commits the selection; this time focusing works.
        f.catalog.focusResult = true;
        f.controller.commit();
        QCOMPARE(f.catalog.focused.last(), QStringLiteral("C"));
        QCOMPARE(f.controller.sessionState(), SwitcherSessionState::inactive);
        // The text goes with the session, so the next one does not open with an old error.
        QCOMPARE(f.controller.errorMessage(), std::nullopt);
    }

    // The other way out of a failed commit: here the user gives up. The failure is caused by
    // commit() directly, without waiting for a sample.
    void escapeAfterAFailureClearsTheText()
    {
        Fixture f;
        f.catalog.focusResult = false;
        f.controller.activate(false);
        f.controller.commit();
        QVERIFY(f.controller.errorMessage());
        f.controller.dismiss();
        QCOMPARE(f.controller.sessionState(), SwitcherSessionState::inactive);
        QCOMPARE(f.controller.errorMessage(), std::nullopt);
        // Selection and layout stay for the next session to set.
        QCOMPARE(f.selectedTitle(), QStringLiteral("B"));
    }

    // The selected window can leave the list while the panel is open. Committing then counts as
    // closing the panel: no focus attempt, and no error either.
    void commitWithoutAListedSelectionDismisses()
    {
        Fixture f;
        f.controller.activate(false);
        f.controller.setSelectedID(QStringLiteral("closed meanwhile"));
        f.controller.commit();
        QVERIFY(f.catalog.focused.isEmpty());
        QCOMPARE(f.controller.sessionState(), SwitcherSessionState::inactive);
        QVERIFY(!f.controller.hasReleaseWatcher());
    }

    // The static panel differs from a chord's session in three ways: minimised and hidden windows
    // are left out, the first window is selected and not the second, and nothing watches for a
    // release.
    void staticPanelListsVisibleWindowsWithoutWatching()
    {
        Fixture f;
        // The last two arguments of switcherItem mark a window as minimised and as hidden, so two
        // of these four pass the restriction.
        f.catalog.catalogue = {switcherItem(QStringLiteral("Minimised"), 1, true), switcherItem(QStringLiteral("Hidden"), 2, false, true),
                               switcherItem(QStringLiteral("Shown"), 3), switcherItem(QStringLiteral("Also shown"), 4)};
        // With a watcher, Alt being up would end the session at 35 ms. The full second below shows
        // that none runs.
        f.altHeld = false;
        f.controller.showStaticPanel();
        QCOMPARE(f.controller.sessionState(), SwitcherSessionState::cycling);
        QVERIFY(f.controller.restrictToVisibleWindowsForCapture());
        QCOMPARE(f.controller.filteredItems().size(), 2);
        QCOMPARE(f.selectedTitle(), QStringLiteral("Shown"));
        QVERIFY(!f.controller.hasReleaseWatcher());
        f.scheduler.advance(1s);
        QVERIFY(f.catalog.focused.isEmpty());
        f.controller.activate(false);
        QCOMPARE(f.selectedTitle(), QStringLiteral("Also shown"));
        // The layout is made for the two windows shown, not for the four in the catalogue.
        QCOMPARE(f.controller.gridLayout(), SwitcherGridLayout::make(2, 1440, 875));
        f.controller.dismiss();
        // The restriction ends with the session and the list is filtered again, so the two left
        // out are back.
        QVERIFY(!f.controller.restrictToVisibleWindowsForCapture());
        QCOMPARE(f.controller.filteredItems().size(), 4);
    }

    void iconKindAsksForNoCapture()
    {
        Fixture f;
        f.kind = WindowPreviewKind::icon;
        f.controller.activate(false);
        // Captures are queued and not made inside activate(), so the queue has to run before their
        // absence means anything.
        f.scheduler.runPending();
        QVERIFY(f.previews.batchRequests.isEmpty());
        f.controller.dismiss();
        // The setting is read again at the next session.
        f.kind = WindowPreviewKind::stillThumbnail;
        f.controller.activate(false);
        f.scheduler.runPending();
        QCOMPARE(f.previews.batchRequests.size(), 1);
    }

    // Follows one batch from request to result: asked for after the chord's call, answered by
    // window number, written to the listed windows, then used to trim the preview cache.
    void batchWritesThumbnailsAndPrunesTheCache()
    {
        Fixture f;
        // A window with the number 0. It is part of the request but cannot be matched to a
        // picture, and it must stay out of the numbers passed to the prune.
        f.catalog.catalogue.append(switcherItem(QStringLiteral("Numberless"), 0));
        f.controller.activate(false);
        // Capture never runs inside the chord's own call.
        QVERIFY(f.previews.batchRequests.isEmpty());
        f.scheduler.runPending();
        QCOMPARE(f.previews.batchRequests.size(), 1);
        QCOMPARE(f.previews.batchRequests.first().size(), 4);
        QImage picture(8, 8, QImage::Format_ARGB32);
        picture.fill(Qt::blue);
        WindowPreviewBatch batch;
        // Batches are keyed by window number, so 2 is B.
        batch.thumbnails.insert(2, picture);
        batch.thumbnails.insert(77, picture); // a window not listed
        // Taking the callback off the list and calling it stands for the capture finishing. It
        // runs at once, so the results can be read on the next line.
        f.previews.pendingBatches.takeFirst()(batch);
        QCOMPARE(f.catalog.thumbnailWrites, QStringList{switcherItem(QStringLiteral("B"), 2).id()});
        QVERIFY(f.controller.filteredItems().at(1).thumbnail.has_value());
        // One prune, with the numbers of the listed windows: 0 is left out for lack of a number,
        // and 77 because it is not listed.
        QCOMPARE(f.previews.prunes, (QList<QSet<qint64>>{{1, 2, 3}}));
    }

    // Pictures can come together in one batch or be asked for one window at a time. Both must
    // reach the model in the same way.
    void arrivingThumbnailChangesOnlyItsRow_data()
    {
        QTest::addColumn<bool>("batching");
        QTest::newRow("a batch") << true;
        QTest::newRow("window by window") << false;
    }

    void arrivingThumbnailChangesOnlyItsRow()
    {
        // The cards stay as they are (selection, hover, scroll): a picture is one row's change.
        QFETCH(bool, batching);
        Fixture f;
        f.catalog.catalogue.append(switcherItem(QStringLiteral("Numberless"), 0));
        FakeSingleWindowPreviews single;
        // The cast gives the two branches a common pointer type; pointers to two different doubles
        // would not compile in one conditional expression.
        WindowSwitcherController controller(f.catalog, batching ? static_cast<WindowPreviewing *>(&f.previews) : &single,
                                            [] { return WindowPreviewKind::stillThumbnail; }, f.scheduler, f.screens, f.keys, [] { return true; },
                                            false);
        WindowSwitcherItemModel &model = *controller.itemModel();
        // Checks the model's own consistency at each change and reports a breach as a test
        // failure.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        controller.activate(false);
        // The second press moves the selection to C, away from where a session starts, so a list
        // that was set up anew would show in the selection.
        controller.activate(false);
        const std::optional<QString> selected = controller.selectedID();
        QCOMPARE(selected, switcherItem(QStringLiteral("C"), 3).id());
        // The spies are made after the session has started, so they count just what the pictures
        // cause.
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
        QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);
        QSignalSpy selections(&controller, &WindowSwitcherController::selectedIDChanged);
        // The single-window double answers as it is asked, so with it the pictures are in place
        // after this call. The batch double waits for its answer below.
        f.scheduler.runPending();
        if (batching) {
            QImage picture(8, 8, QImage::Format_ARGB32);
            picture.fill(Qt::blue);
            WindowPreviewBatch batch;
            batch.thumbnails.insert(2, picture);
            batch.thumbnails.insert(3, picture);
            batch.thumbnails.insert(77, picture); // a window not listed
            f.previews.pendingBatches.takeFirst()(batch);
        }
        // The fake answers every numbered window, so one by one each of A, B and C arrives.
        const QList<int> rows = batching ? QList<int>{1, 2} : QList<int>{0, 1, 2};
        QCOMPARE(resets.size(), 0);
        // One change for each window that got a picture: the unlisted 77 and the window numbered 0
        // cause none.
        QCOMPARE(changes.size(), rows.size());
        for (int i = 0; i < rows.size(); ++i) {
            const QModelIndex topLeft = changes.at(i).at(0).value<QModelIndex>();
            QCOMPARE(topLeft.row(), rows.at(i));
            // Top left and bottom right are the same index, so the change covers a single row.
            QCOMPARE(changes.at(i).at(1).value<QModelIndex>(), topLeft);
            // The role is named. An empty list of roles would tell the view that everything in the
            // row may have changed.
            QCOMPARE(changes.at(i).at(2).value<QList<int>>(), QList<int>{WindowSwitcherItemModel::ThumbnailSourceRole});
            QVERIFY(!model.data(topLeft, WindowSwitcherItemModel::ThumbnailSourceRole).toString().isEmpty());
            QVERIFY(controller.filteredItems().at(rows.at(i)).thumbnail.has_value());
        }
        QCOMPARE(model.count(), 4);
        QCOMPARE(controller.selectedID(), selected);
        QCOMPARE(selections.size(), 0);
        // Still the one run from the start of the session; a picture does not make the catalogue
        // filter again.
        QCOMPARE(f.catalog.filterCount, 1);
    }

    // Filtering is counted by the catalogue double. The count must rise when the list itself can
    // change and stay the same for whatever merely reads it.
    void filteringRunsOncePerChange()
    {
        Fixture f;
        QSignalSpy lists(&f.controller, &WindowSwitcherController::filteredItemsChanged);
        f.controller.activate(false);
        QCOMPARE(f.catalog.filterCount, 1);
        // Keys, chords, the layout and the thumbnail pass all read the one list.
        for (const SwitcherKeyAction action : allCases<SwitcherKeyAction>()) {
            // Commit and dismiss are left out because they end the session, and the steps below
            // need it open.
            if (action != SwitcherKeyAction::commit && action != SwitcherKeyAction::dismiss)
                f.controller.performKeyAction(action);
        }
        f.controller.moveSelection(2);
        f.scheduler.runPending();
        WindowPreviewBatch batch;
        batch.thumbnails.insert(1, QImage(2, 2, QImage::Format_ARGB32));
        f.previews.pendingBatches.takeFirst()(batch);
        f.controller.commit();
        QCOMPARE(f.catalog.focused.size(), 1);
        // The commit has found its window in the list already filtered.
        QCOMPARE(f.catalog.filterCount, 1);
        QCOMPARE(lists.size(), 1);
        // The static panel's restriction, set with the reload, filters once; dropping it, once more.
        f.controller.showStaticPanel();
        // The restriction and the reload come as one change. Set one after the other with a filter
        // run each, they would give 3 here.
        QCOMPARE(f.catalog.filterCount, 2);
        f.controller.dismiss();
        QCOMPARE(f.catalog.filterCount, 3);
        QCOMPARE(lists.size(), 3);
    }

    // A capture that was asked for cannot be called back, so its answer may come after the
    // session. The callback has to notice that and leave both the catalogue and the cache as they
    // are.
    void lateBatchAfterDismissWritesNothing()
    {
        Fixture f;
        f.controller.activate(false);
        f.scheduler.runPending();
        f.controller.dismiss();
        WindowPreviewBatch batch;
        batch.thumbnails.insert(1, QImage(2, 2, QImage::Format_ARGB32));
        f.previews.pendingBatches.takeFirst()(batch);
        QVERIFY(f.catalog.thumbnailWrites.isEmpty());
        QVERIFY(f.previews.prunes.isEmpty());
    }

    // As above, but the controller itself has gone. The doubles are local here so that they
    // outlive it and can still hold its callback and its timers.
    void lateBatchAfterTheControllerIsGoneWritesNothing()
    {
        FakeWindowCataloging catalog;
        catalog.catalogue = {switcherItem(QStringLiteral("A"), 1)};
        FakeWindowPreviews previews;
        ManualScheduler scheduler;
        FakeScreens screens;
        screens.addScreen(1, Rect(0, 0, 1440, 900), Rect(0, 0, 1440, 900));
        FakeKeySymbols keys;
        // Held by pointer so the test can destroy it while the capture is still open.
        auto controller = std::make_unique<WindowSwitcherController>(catalog, &previews, [] { return WindowPreviewKind::livePreview; },
                                                                     scheduler, screens, keys, [] { return true; }, false);
        controller->activate(false);
        scheduler.runPending();
        controller.reset();
        WindowPreviewBatch batch;
        batch.thumbnails.insert(1, QImage(2, 2, QImage::Format_ARGB32));
        // The callback is called with no controller behind it, so it must not reach for one.
        previews.pendingBatches.takeFirst()(batch);
        QVERIFY(catalog.thumbnailWrites.isEmpty());
        // Passes the times at which the release watcher would have sampled. A timer left behind by
        // the controller would run here on a destroyed object.
        scheduler.advance(1s);
    }

    // For a preview source that has no batch call. The controller then goes through the list in
    // order, one request per window.
    void singleRoadAsksWindowByWindow()
    {
        FakeWindowCataloging catalog;
        catalog.catalogue = {switcherItem(QStringLiteral("A"), 1), switcherItem(QStringLiteral("Unnumbered"), 0)};
        FakeSingleWindowPreviews previews;
        ManualScheduler scheduler;
        FakeScreens screens;
        screens.addScreen(1, Rect(0, 0, 1440, 900), Rect(0, 0, 1440, 900));
        FakeKeySymbols keys;
        WindowSwitcherController controller(catalog, &previews, [] { return WindowPreviewKind::stillThumbnail; }, scheduler, screens,
                                            keys, [] { return true; }, false);
        controller.activate(false);
        scheduler.runPending();
        // The window without a number is asked for too; whether a picture exists is left to the
        // source.
        QCOMPARE(previews.asked, (QStringList{QStringLiteral("A"), QStringLiteral("Unnumbered")}));
        // Unnumbered got no picture, so nothing is written for it.
        QCOMPARE(catalog.thumbnailWrites, QStringList{switcherItem(QStringLiteral("A"), 1).id()});
    }

    // The frame column is the usable area of the screen the layout must be made for.
    void layoutFollowsTheScreenUnderThePointer_data()
    {
        QTest::addColumn<Point>("pointer");
        QTest::addColumn<QSizeF>("frame");
        QTest::addColumn<bool>("withScreens");
        QTest::newRow("laptop") << Point{100, 100} << QSizeF(1440, 875) << true;
        QTest::newRow("second display") << Point{2000, 700} << QSizeF(2560, 1440) << true;
        // The first screen covers x from 0 up to but not including 1440, so a pointer at exactly
        // 1440 belongs to the second one.
        QTest::newRow("on the seam: the right screen") << Point{1440, 10} << QSizeF(2560, 1440) << true;
        // The main screen is the first one added, so a pointer outside both gives 1440 by 875.
        QTest::newRow("off every screen: the main one") << Point{-50, -50} << QSizeF(1440, 875) << true;
        QTest::newRow("no screen keeps the layout") << Point{100, 100} << QSizeF(1440, 900) << false;
    }

    void layoutFollowsTheScreenUnderThePointer()
    {
        QFETCH(Point, pointer);
        QFETCH(QSizeF, frame);
        QFETCH(bool, withScreens);
        // Seven windows, so the layout differs from the one-window layout the controller starts
        // with and a session that failed to make one would show.
        Fixture f(QStringList{"1", "2", "3", "4", "5", "6", "7"});
        if (!withScreens) {
            f.screens.screenList.clear();
            // What the controller starts with: one window on 1440 by 900.
            f.controller.activate(false);
            QCOMPARE(f.controller.gridLayout(), SwitcherGridLayout::make(1, frame.width(), frame.height()));
            // Without a screen there is no area to lay out in, so the comparison for seven windows
            // below does not apply.
            return;
        }
        f.screens.mouse = pointer;
        f.controller.activate(false);
        QCOMPARE(f.controller.gridLayout(), SwitcherGridLayout::make(7, frame.width(), frame.height()));
    }

    // Decides whether the modifiers that keep a session open are still down. Shift does not count,
    // as it changes the direction and is let go of while cycling.
    void chordModifiersAreWatched_data()
    {
        QTest::addColumn<quint64>("chordModifiers");
        QTest::addColumn<quint32>("held");
        QTest::addColumn<bool>("pressed");
        QTest::newRow("Alt-Tab, Alt held") << quint64(KeyChord::option) << quint32(ModifierState::alt) << true;
        QTest::newRow("Alt-Shift-Tab, Alt held") << quint64(KeyChord::option | KeyChord::shift) << quint32(ModifierState::alt) << true;
        // Another modifier does not stand in for the chord's own.
        QTest::newRow("Alt-Tab, only Control held") << quint64(KeyChord::option) << quint32(ModifierState::control) << false;
        QTest::newRow("Control-Tab, Control held") << quint64(KeyChord::control) << quint32(ModifierState::control) << true;
        QTest::newRow("Control-Tab, Alt held") << quint64(KeyChord::control) << quint32(ModifierState::alt) << false;
        QTest::newRow("Super-Tab, Super held") << quint64(KeyChord::command) << quint32(ModifierState::super) << true;
        // With two modifiers in the chord one of them is enough, so the session ends when the last
        // is released.
        QTest::newRow("Control-Alt-Tab, one still held") << quint64(KeyChord::control | KeyChord::option) << quint32(ModifierState::control) << true;
        // With Shift taken out this chord has no modifier left to watch, and Alt is used in its
        // place.
        QTest::newRow("Shift-Tab watches Alt") << quint64(KeyChord::shift) << quint32(ModifierState::alt) << true;
        QTest::newRow("nothing held") << quint64(KeyChord::option) << quint32(0) << false;
    }

    void chordModifiersAreWatched()
    {
        QFETCH(quint64, chordModifiers);
        QFETCH(quint32, held);
        QFETCH(bool, pressed);
        FakeModifierState keys;
        keys.held = held;
        KeyChord chord;
        chord.keyCode = 48;
        chord.modifiersRawValue = chordModifiers;
        // The function is static and takes the key state and the chord, so the rule is checked
        // without a session.
        QCOMPARE(WindowSwitcherController::chordModifierIsPressed(keys, chord), pressed);
    }

    // While the panel is open the chord can also arrive as an ordinary key press. Each row gives
    // the chord, the press and the window selected afterwards: C is a step forward, A a step back
    // and B no step at all.
    void repeatedChordMovesTheSelection_data()
    {
        // Key codes: 48 Tab, 40 K, 38 J, 53 Escape; the Qt key is the one the press reports.
        QTest::addColumn<quint32>("chordKey");
        QTest::addColumn<quint64>("chordModifiers");
        QTest::addColumn<int>("qtKey");
        QTest::addColumn<quint32>("pressedKey");
        QTest::addColumn<quint64>("pressedModifiers");
        QTest::addColumn<QString>("selected"); // from B, in A, B, C
        const quint64 alt = KeyChord::option;
        const quint64 control = KeyChord::control;
        const quint64 shift = KeyChord::shift;
        QTest::newRow("Alt-Tab") << 48u << alt << int(Qt::Key_Tab) << 48u << alt << "C";
        // Qt reports Tab with Shift as a key of its own, Key_Backtab, so the press is matched by
        // key code.
        QTest::newRow("Alt-Shift-Tab") << 48u << alt << int(Qt::Key_Backtab) << 48u << (alt | shift) << "A";
        QTest::newRow("Control-K") << 40u << control << int(Qt::Key_K) << 40u << control << "C";
        QTest::newRow("Control-Shift-K") << 40u << control << int(Qt::Key_K) << 40u << (control | shift) << "A";
        // The recorded chord carries a bit the press does not have. It must be left out of the
        // comparison, or the chord would not match once recorded that way.
        QTest::newRow("Control-K, Caps Lock recorded") << 40u << (control | 0x10000) << int(Qt::Key_K) << 40u << control << "C";
        QTest::newRow("K alone") << 40u << control << int(Qt::Key_K) << 40u << quint64(0) << "B";
        QTest::newRow("Control-J") << 40u << control << int(Qt::Key_J) << 38u << control << "B";
        // One modifier too many is another chord, so the modifiers have to be equal and not merely
        // contained.
        QTest::newRow("Alt-Control-K") << 40u << control << int(Qt::Key_K) << 40u << (control | alt) << "B";
        // When the chord has Shift itself, pressing it is a step forward; Shift does not turn it
        // round.
        QTest::newRow("Shift chord: itself") << 40u << (control | shift) << int(Qt::Key_K) << 40u << (control | shift) << "C";
        // Leaving Shift out of such a chord does not make a reverse of it, so nothing moves.
        QTest::newRow("Shift chord: without Shift") << 40u << (control | shift) << int(Qt::Key_K) << 40u << control << "B";
        // The chord is decided before the panel's own keys, so a chord on Escape cycles.
        QTest::newRow("Alt-Escape chord") << 53u << alt << int(Qt::Key_Escape) << 53u << alt << "C";
        // Tab is one of the panel's own keys, so it steps forward whatever the chord is.
        QTest::newRow("Tab without the chord's modifier") << 40u << control << int(Qt::Key_Tab) << 48u << quint64(0) << "C";
    }

    void repeatedChordMovesTheSelection()
    {
        QFETCH(quint32, chordKey);
        QFETCH(quint64, chordModifiers);
        QFETCH(int, qtKey);
        QFETCH(quint32, pressedKey);
        QFETCH(quint64, pressedModifiers);
        QFETCH(QString, selected);
        Fixture f;
        // The chord is given as a function. It refers to the fetched values, which were declared
        // before the fixture and so outlive it.
        f.controller.setSwitcherChord([&] { return KeyChord{chordKey, chordModifiers}; });
        f.controller.activate(false);
        // The same two steps the panel takes: translate the press into an action, then perform it.
        // No action means that the press is not one for the switcher, and the selection stays on
        // B.
        const std::optional<SwitcherKeyAction> action =
            SwitcherKeyTranslator::action(qtKey, KeyChord{pressedKey, pressedModifiers}, f.controller.switcherChord());
        if (action)
            f.controller.performKeyAction(*action);
        QCOMPARE(f.selectedTitle(), selected);
        // Matters most for the chord on Escape: had the key been taken as the panel's own, the
        // session would be over.
        QCOMPARE(f.controller.sessionState(), SwitcherSessionState::cycling);
    }

    // A reverse chord the user chose steps back in the panel; the Shift companion still does too.
    void chosenReverseChordStepsBack_data()
    {
        // The chord is Alt-Tab and the chosen reverse Super-J, so the two have neither key nor
        // modifier in common.
        QTest::addColumn<quint32>("pressedKey");
        QTest::addColumn<quint64>("pressedModifiers");
        QTest::addColumn<QString>("selected"); // from B, in A, B, C
        QTest::newRow("the chosen reverse, Super-J") << 38u << quint64(KeyChord::command) << "A";
        QTest::newRow("the Shift companion") << 48u << quint64(KeyChord::option | KeyChord::shift) << "A";
        QTest::newRow("the chord itself") << 48u << quint64(KeyChord::option) << "C";
        // The key without its modifier is not the reverse chord.
        QTest::newRow("J alone") << 38u << quint64(0) << "B";
    }

    void chosenReverseChordStepsBack()
    {
        QFETCH(quint32, pressedKey);
        QFETCH(quint64, pressedModifiers);
        QFETCH(QString, selected);
        Fixture f;
        f.controller.setSwitcherChord([] { return KeyChord{48, KeyChord::option}; });
        f.controller.setReverseChord([] { return std::optional(KeyChord{38, KeyChord::command}); });
        f.controller.activate(false);
        // Key_J is passed in all rows, also for the presses of key 48, so those must be recognised
        // by key code and modifiers alone.
        const std::optional<SwitcherKeyAction> action = SwitcherKeyTranslator::action(
            int(Qt::Key_J), KeyChord{pressedKey, pressedModifiers}, f.controller.switcherChord(), f.controller.reverseChord());
        if (action)
            f.controller.performKeyAction(*action);
        QCOMPARE(f.selectedTitle(), selected);
    }

    // Views bind to these properties, so a signal without a change would make them update for
    // nothing.
    void propertiesNotifyOnlyOnChange()
    {
        Fixture f;
        QSignalSpy selection(&f.controller, &WindowSwitcherController::selectedIDChanged);
        QSignalSpy state(&f.controller, &WindowSwitcherController::sessionStateChanged);
        f.controller.activate(false);
        // The start goes straight to its selection: one signal, with no passing through an empty
        // selection or the first window.
        QCOMPARE(selection.size(), 1);
        QCOMPARE(state.size(), 1);
        // Setting the value it already has must stay silent.
        f.controller.setSelectedID(f.controller.selectedID());
        QCOMPARE(selection.size(), 1);
        // Read by name through the meta object, as QML does: the enums arrive as their names and
        // the identifier as a plain string.
        QCOMPARE(f.controller.property("sessionState").toString(), QStringLiteral("cycling"));
        QCOMPARE(f.controller.property("mode").toString(), QStringLiteral("allWindows"));
        QCOMPARE(f.controller.property("selectedID").toString(), *f.controller.selectedID());
    }

    // The numbers count signals and not rows, so they depend on how neighbouring rows are grouped.
    // A changed row is one that keeps its window but shows something else.
    void listIsUpdatedInPlace_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::addColumn<int>("inserted");
        QTest::addColumn<int>("removed");
        QTest::addColumn<int>("moved");
        QTest::addColumn<QList<int>>("changedRows");
        QTest::newRow("the same windows") << "A B C" << "A B C" << 0 << 0 << 0 << QList<int>{};
        // One move of C from the end to the front; A and B shift along without moves of their own.
        QTest::newRow("the last one brought to the front") << "A B C" << "C A B" << 0 << 0 << 1 << QList<int>{};
        QTest::newRow("the middle one closed") << "A B C" << "A C" << 0 << 1 << 0 << QList<int>{};
        QTest::newRow("one opened in the middle") << "A B C" << "A B D C" << 1 << 0 << 0 << QList<int>{};
        // Being minimised is not part of a window's identity, so the row stays and reports a
        // change.
        QTest::newRow("one minimised") << "A B C" << "A B* C" << 0 << 0 << 0 << QList<int>{1};
        // The title is part of the identity: B2 counts as another window than B, so one row goes
        // and one comes.
        QTest::newRow("a title changed") << "A B C" << "A B2 C" << 1 << 1 << 0 << QList<int>{};
        // B and D are not neighbours, so they take two removals, leaving A C E. Moving E to the
        // front and then C behind it gives E C A, and inserting F makes E C F A.
        QTest::newRow("closed, opened and reordered") << "A B C D E" << "E C F A" << 1 << 2 << 2 << QList<int>{};
        // The three rows are neighbours and go in a single removal.
        QTest::newRow("all closed") << "A B C" << "" << 0 << 1 << 0 << QList<int>{};
        // Insertions are not grouped: two windows give two signals.
        QTest::newRow("from none") << "" << "A B" << 2 << 0 << 0 << QList<int>{};
        // One of the two A rows is removed, and one move puts B before the other.
        QTest::newRow("a window listed twice, then once") << "A B A" << "B A" << 0 << 1 << 1 << QList<int>{};
    }

    void listIsUpdatedInPlace()
    {
        // A new list keeps every card that stays (the view keeps its delegate and state): rows
        // are inserted, removed and moved, never reset, and each row that stays follows its window.
        QFETCH(QString, before);
        QFETCH(QString, after);
        QFETCH(int, inserted);
        QFETCH(int, removed);
        QFETCH(int, moved);
        QFETCH(QList<int>, changedRows);
        WindowSwitcherItemModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        // The first list is set before the spies are made, so its insertions are not counted.
        model.setItems(listed(before));
        // Persistent indexes are kept up to date by the model's own insert, remove and move calls,
        // in the same way as a view's delegates. They show whether a row followed its window or
        // was merely given new content.
        QHash<QString, QPersistentModelIndex> rowsBefore;
        for (int row = 0; row < model.rowCount(); ++row) {
            // A window listed twice is remembered by its first row, which is also the one indexOf
            // is compared with below.
            if (!rowsBefore.contains(model.itemIDAt(row)))
                rowsBefore.insert(model.itemIDAt(row), QPersistentModelIndex(model.index(row)));
        }
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
        QSignalSpy insertions(&model, &QAbstractItemModel::rowsInserted);
        QSignalSpy removals(&model, &QAbstractItemModel::rowsRemoved);
        QSignalSpy moves(&model, &QAbstractItemModel::rowsMoved);
        QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);

        const QList<WindowCatalogItem> items = listed(after);
        model.setItems(items);

        QCOMPARE(resets.size(), 0);
        QCOMPARE(insertions.size(), inserted);
        QCOMPARE(removals.size(), removed);
        QCOMPARE(moves.size(), moved);
        QList<int> changed;
        // as_const keeps the loop from detaching the spy's list.
        for (const QList<QVariant> &change : std::as_const(changes))
            changed.append(change.at(0).value<QModelIndex>().row());
        QCOMPARE(changed, changedRows);
        QStringList titles;
        for (const WindowCatalogItem &item : items)
            titles.append(item.title);
        QCOMPARE(modelTitles(model), titles);
        QCOMPARE(model.count(), items.size());
        for (auto it = rowsBefore.cbegin(); it != rowsBefore.cend(); ++it) {
            const int row = model.indexOf(it.key());
            // The window is not in the new list, so its row must have been removed and its index
            // made invalid. A row reused for another window would leave it valid.
            if (row < 0) {
                QVERIFY2(!it.value().isValid(), qPrintable(it.key()));
                continue;
            }
            // For "A B A" to "B A" this also settles which A went: the index of the first one has
            // to be valid at row 1, so the second was removed.
            QCOMPARE(it.value().row(), row);
        }
        for (int row = 0; row < model.rowCount(); ++row) {
            const QModelIndex index = model.index(row);
            // Checked in all rows, as a move must carry the state along and a change must have
            // written the new one.
            QCOMPARE(model.data(index, WindowSwitcherItemModel::IsMinimizedRole).toBool(), items.at(row).isMinimized);
        }
    }

    void newSessionKeepsRowsAndSelectionOfWindowsThatStay()
    {
        // A window closed between two sessions takes only its own row; a thumbnail that did not
        // change keeps its source (nothing fetched again), a new capture gets a new one, and the
        // selection made in the session names a row that shows it.
        Fixture f({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D")});
        QImage picture(8, 8, QImage::Format_ARGB32);
        picture.fill(Qt::blue);
        // Index 2 is C and index 3 is D. A and B start without a picture.
        f.catalog.catalogue[2].thumbnail = picture;
        f.catalog.catalogue[3].thumbnail = picture;
        WindowSwitcherItemModel &model = *f.controller.itemModel();
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        // Finds the row by title at each call, because the rows shift once B is gone.
        const auto thumbnail = [&](const QString &title) {
            return model.data(model.index(modelTitles(model).indexOf(title)), WindowSwitcherItemModel::ThumbnailSourceRole).toString();
        };
        f.controller.activate(false);
        const QString pictureOfC = thumbnail(QStringLiteral("C"));
        const QString pictureOfD = thumbnail(QStringLiteral("D"));
        QVERIFY(!pictureOfC.isEmpty());
        // Taken in the first session, to be found again in the second.
        const QPersistentModelIndex rowOfD(model.index(3));
        f.controller.dismiss();
        // B is removed while no session is open, so the list shrinks to A, C and D, and the index
        // 2 used below is now D.
        f.catalog.catalogue.removeAt(1);
        QImage newPicture(8, 8, QImage::Format_ARGB32);
        newPicture.fill(Qt::red);
        f.catalog.catalogue[2].thumbnail = newPicture;
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);

        f.controller.activate(false);
        // Two presses: the start selects C, now second in the list, and the next one selects D.
        f.controller.activate(false);

        QCOMPARE(resets.size(), 0);
        QCOMPARE(modelTitles(model), (QStringList{QStringLiteral("A"), QStringLiteral("C"), QStringLiteral("D")}));
        // D moved up from row 3 to row 2 because B's row was removed and the others were left
        // alone.
        QCOMPARE(rowOfD.row(), 2);
        QCOMPARE(f.selectedTitle(), QStringLiteral("D"));
        // Goes from the selection to a row and back, which fails if the selection names a window
        // the model does not show.
        QCOMPARE(model.itemIDAt(model.indexOf(*f.controller.selectedID())), *f.controller.selectedID());
        QCOMPARE(thumbnail(QStringLiteral("C")), pictureOfC);
        // The picture was replaced, so the source must differ; with the old one a view could go on
        // showing the earlier image.
        QVERIFY(thumbnail(QStringLiteral("D")) != pictureOfD);
    }

    void closedPanelKeepsOnlyTheListedPictures()
    {
        // releaseDelay after a session the copies the catalogue and the preview cache held go;
        // the listed windows keep theirs for the next chord. A session begun before that
        // changes nothing.
        Fixture f;
        QImage picture(8, 8, QImage::Format_ARGB32);
        picture.fill(Qt::blue);
        for (WindowCatalogItem &item : f.catalog.catalogue)
            item.thumbnail = picture;
        WindowSwitcherItemModel &model = *f.controller.itemModel();
        // Counts the rows with a picture as a view sees them, by a source that is not empty.
        const auto picturesShown = [&] {
            int shown = 0;
            for (int row = 0; row < model.rowCount(); ++row)
                shown += model.data(model.index(row), WindowSwitcherItemModel::ThumbnailSourceRole).toString().isEmpty() ? 0 : 1;
            return shown;
        };
        f.controller.activate(false);
        f.controller.dismiss();
        // Half the delay passes, then a new session begins with the first release still
        // outstanding.
        f.scheduler.advance(WindowSwitcherController::releaseDelay / 2);
        f.controller.activate(false);
        // Goes well past the moment the first session's release was due. With that release still
        // in force, the cache would have been pruned in the middle of the open session.
        f.scheduler.advance(WindowSwitcherController::releaseDelay);
        QCOMPARE(picturesShown(), 3);
        QVERIFY(f.previews.prunes.isEmpty());

        f.controller.dismiss();
        f.scheduler.advance(WindowSwitcherController::releaseDelay);

        QCOMPARE(picturesShown(), 3);
        // The controller's own list keeps the pictures, which is what the next chord shows first.
        for (const WindowCatalogItem &item : f.controller.filteredItems())
            QVERIFY(item.thumbnail);
        // The catalogue's copies have gone, so a picture is not held in two places while the panel
        // is closed.
        for (const WindowCatalogItem &item : f.catalog.items())
            QVERIFY(!item.thumbnail);
        // One prune with an empty set of numbers to keep, which empties the preview cache.
        QCOMPARE(f.previews.prunes, (QList<QSet<qint64>>{{}}));
        QCOMPARE(model.count(), 3);
    }

    // Twice releaseDelay is past the release; zero is before it. The kept pictures have to serve
    // in both cases.
    void lastPicturesShowAtOnceAndOnlyChangedOnesAreRedrawn_data()
    {
        QTest::addColumn<int>("millisecondsBetween");
        QTest::newRow("the next moment") << 0;
        QTest::newRow("after the panel let its drawing go") << int(std::chrono::milliseconds(WindowSwitcherController::releaseDelay).count() * 2);
    }

    void lastPicturesShowAtOnceAndOnlyChangedOnesAreRedrawn()
    {
        // Reading the windows again gives no pictures: a later chord's rows still show the last
        // ones before any capture answers, and a capture that brings the same picture again
        // changes no row; only a window that looks different is drawn anew.
        QFETCH(int, millisecondsBetween);
        Fixture f;
        WindowSwitcherItemModel &model = *f.controller.itemModel();
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        const auto pictureOf = [](QColor colour) {
            QImage picture(8, 8, QImage::Format_ARGB32);
            picture.fill(colour);
            return picture;
        };
        // Answers the oldest open request with one plain picture per colour, numbered from 1: red
        // for A, green for B and blue for C.
        const auto answer = [&](const QList<QColor> &colours) {
            WindowPreviewBatch batch;
            for (qsizetype i = 0; i < colours.size(); ++i)
                batch.thumbnails.insert(i + 1, pictureOf(colours.at(i)));
            f.previews.pendingBatches.takeFirst()(batch);
        };
        // The sources in row order. Equal texts before and after mean that a view has nothing to
        // load again.
        const auto sources = [&] {
            QStringList shown;
            for (int row = 0; row < model.rowCount(); ++row)
                shown.append(model.data(model.index(row), WindowSwitcherItemModel::ThumbnailSourceRole).toString());
            return shown;
        };
        f.controller.activate(false);
        f.scheduler.runPending();
        answer({Qt::red, Qt::green, Qt::blue});
        const QStringList first = sources();
        QVERIFY(!first.contains(QString()));
        f.controller.dismiss();
        f.scheduler.advance(std::chrono::milliseconds(millisecondsBetween));

        f.controller.activate(false);

        // The new session's capture has not been asked for yet, so the pictures compared next can
        // come from nowhere but the last session.
        QVERIFY(f.previews.pendingBatches.isEmpty());
        QCOMPARE(sources(), first);
        // Made after the session has started, so it counts what the second capture changes and not
        // the start itself.
        QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);
        f.scheduler.runPending();
        // Captured anew, alike but for B.
        answer({Qt::red, Qt::yellow, Qt::blue});
        // All three windows were captured anew, with new image objects each time. Just B's looks
        // different, so pictures are compared by content.
        QCOMPARE(changes.size(), 1);
        QCOMPARE(changes.first().at(0).value<QModelIndex>().row(), 1);
        const QStringList second = sources();
        QCOMPARE(second.at(0), first.at(0));
        QVERIFY(second.at(1) != first.at(1));
        QCOMPARE(second.at(2), first.at(2));
        // The item in the list holds the new picture too, not just the row's source.
        QCOMPARE(f.controller.filteredItems().at(1).thumbnail->pixel(0, 0), QColor(Qt::yellow).rgb());
    }

    void keptPicturesShrinkToTheCardAndStillMatch()
    {
        // Between sessions a picture is kept at the size its card shows it, one per turn; the
        // same window captured again at full size is still the same picture, and draws nothing.
        Fixture f;
        WindowSwitcherItemModel &model = *f.controller.itemModel();
        const auto answer = [&](const QList<QColor> &colours) {
            WindowPreviewBatch batch;
            for (qsizetype i = 0; i < colours.size(); ++i) {
                // Larger than a card, so that keeping it between sessions calls for scaling.
                QImage picture(1280, 800, QImage::Format_ARGB32);
                picture.fill(colours.at(i));
                // A line across, so the scaling has detail to keep.
                for (int x = 0; x < picture.width(); ++x)
                    picture.setPixel(x, 400, qRgb(255, 255, 255));
                batch.thumbnails.insert(i + 1, picture);
            }
            f.previews.pendingBatches.takeFirst()(batch);
        };
        f.controller.activate(false);
        f.scheduler.runPending();
        answer({Qt::red, Qt::green, Qt::blue});
        f.controller.dismiss();
        f.scheduler.advance(WindowSwitcherController::releaseDelay);
        // After the delay the pictures are scaled one per turn, so the queue has to run until all
        // three are done.
        f.scheduler.runPending();

        const Size card = f.controller.gridLayout().cardSize;
        for (const WindowCatalogItem &item : f.controller.filteredItems()) {
            QVERIFY(item.thumbnail);
            // Neither side may be larger than the card.
            QVERIFY(item.thumbnail->width() <= card.width && item.thumbnail->height() <= card.height);
            // At least one side fills the card, give or take a pixel of rounding. The picture is
            // fitted with its proportions kept, not stretched and not made smaller than needed.
            QVERIFY(item.thumbnail->width() >= card.width - 1 || item.thumbnail->height() >= card.height - 1);
        }
        f.controller.activate(false);
        QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);
        f.scheduler.runPending();
        answer({Qt::red, Qt::yellow, Qt::blue});
        // A and C come back at 1280 by 800 while the kept copies are card-sized, yet they count as
        // the same pictures. Comparing sizes or raw pixels would redraw all three.
        QCOMPARE(changes.size(), 1);
        QCOMPARE(changes.first().at(0).value<QModelIndex>().row(), 1);
        // The changed picture is kept at full size while the session is open; shrinking waits
        // until after it.
        QCOMPARE(f.controller.filteredItems().at(1).thumbnail->size(), QSize(1280, 800));
    }
};

// These tests make no window, and QImage works without a GUI application, so a core application
// object is enough and no display is needed.
QTEST_GUILESS_MAIN(WindowSwitcherControllerTest)
#include "WindowSwitcherControllerTest.moc"
