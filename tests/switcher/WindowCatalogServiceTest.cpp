// SPDX-License-Identifier: GPL-3.0-or-later
#include "CatalogFixture.h"

#include <QSignalSpy>
#include <QTest>

#include <limits>

namespace
{
// The frames count y from the top, as the window list does, so expected catalogue frames first go
// through CatalogFixture::global. The two overlap widely but differ by 200, 100, 160 and 120
// points in x, y, width and height, far more than the few points of drift a frame match has to
// bridge.
const Rect frameA(100, 100, 800, 600);
const Rect frameB(300, 200, 640, 480);

// Keeps the catalogue's order, so comparing the result with a list of titles checks the sorting as
// well as which windows were let in.
QStringList titles(const QList<WindowCatalogItem> &items)
{
    QStringList result;
    for (const WindowCatalogItem &item : items)
        result.append(item.title);
    return result;
}

// Gives the first match, or null when no title fits. The pointer leads into the list passed in and
// is good for no longer than that list's storage, so copy the item before a refresh replaces the
// catalogue's items.
const WindowCatalogItem *itemTitled(const QList<WindowCatalogItem> &items, const QString &title)
{
    for (const WindowCatalogItem &item : items) {
        if (item.title == title)
            return &item;
    }
    return nullptr;
}
} // namespace

// Checks how the catalogue merges two views of the same windows, the accessibility side and the
// window list, and how it acts on the result. A test fills the fake in CatalogFixture with
// applications and windows, calls load() and compares the items; action tests then look at the
// writes, actions and terminations the fake recorded. A window added later stands in front of the
// earlier ones, unless the last argument of addWindow is true, which puts it at the back. Slots
// with a _data partner run once for each row. Each test makes its own fixture, so no state passes
// between them.
class WindowCatalogServiceTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void eligibility_data();
    void eligibility();
    void windowListEntries_data();
    void windowListEntries();
    void subroleDecides();
    void titleMatchAndFrameOnlyMatch();
    void sameTitleSameFrameKeepsBothNumbers();
    void unlistedDuplicateIsDropped();
    void unlistedWindowsNumberedByCollectionCount();
    void windowListPassFillsTheRest();
    void windowOnAnotherDesktopIsListedMinimised();
    void ownAndIgnoredWindowsNeverAppear();
    void untrustedListsOnlyTheWindowList();
    void orderIsRecencyThenStackingThenTitle();
    void recencyHoldsAHundredDistinctIds();
    void bestDisplayID_data();
    void bestDisplayID();
    void thumbnailsReachOneItem();
    void filter_data();
    void filter();
    void axWindowByTitlePrefixAndFrame();
    void focus_data();
    void focus();
    void focusOfMinimisedWindow();
    void actionsOnOneWindow();
    void actionsOnAllWindowsOfAnApplication();
    void nothingForAGoneApplication();
};

// The rows sit on both sides of the limits: 80 x 60 is still let in, while one point less in
// either direction is refused however large the other side is. A title of nothing but white space
// counts as blank.
void WindowCatalogServiceTest::eligibility_data()
{
    QTest::addColumn<Rect>("frame");
    QTest::addColumn<QString>("title");
    QTest::addColumn<bool>("listed");
    QTest::newRow("exactly 80 x 60") << Rect(10, 10, 80, 60) << "Small" << true;
    QTest::newRow("79 wide") << Rect(10, 10, 79, 400) << "Narrow" << false;
    QTest::newRow("59 high") << Rect(10, 10, 400, 59) << "Flat" << false;
    QTest::newRow("blank title") << Rect(10, 10, 400, 300) << " \n\t" << false;
}

void WindowCatalogServiceTest::eligibility()
{
    QFETCH(Rect, frame);
    QFETCH(QString, title);
    QFETCH(bool, listed);
    // The rule is checked alone first and then through a whole load, so a pass that forgot to ask
    // it would show up as an extra item.
    QCOMPARE(WindowCatalogService::isEligible(title, frame), listed);
    CatalogFixture f;
    f.ax.addApplication(10, QStringLiteral("Editor"));
    f.ax.addWindow(1, 10, title, frame);
    // Neither pass lists it: the accessibility window and its window-list entry fail alike.
    QCOMPARE(f.load().items().size(), listed ? 1 : 0);
}

// Each row spoils one field of a usable entry. Resetting to plain between groups keeps an earlier
// change from being the real reason for a refusal.
void WindowCatalogServiceTest::windowListEntries_data()
{
    QTest::addColumn<WindowListEntry>("entry");
    QTest::addColumn<bool>("usable");
    // This entry carries no alpha, and the first row expects it to pass: a missing alpha does not
    // count as transparent, whereas a missing layer, name or owner makes the entry unusable.
    const WindowListEntry plain{0, 10, Rect(0, 0, 400, 300), 7, QStringLiteral("Report"), std::nullopt, true};
    QTest::newRow("no alpha") << plain << true;
    WindowListEntry entry = plain;
    entry.alpha = 0.1;
    QTest::newRow("alpha 0.1") << entry << false;
    // The limit itself is refused: 0.1 fails and 0.11 passes, so alpha has to be greater than 0.1.
    entry.alpha = 0.11;
    QTest::newRow("alpha 0.11") << entry << true;
    entry = plain;
    entry.layer = 3;
    QTest::newRow("layer 3") << entry << false;
    entry.layer = std::nullopt;
    QTest::newRow("no layer") << entry << false;
    entry = plain;
    entry.name = std::nullopt;
    QTest::newRow("no name") << entry << false;
    entry = plain;
    entry.number = 0;
    QTest::newRow("number 0") << entry << false;
    entry = plain;
    entry.ownerPID = std::nullopt;
    QTest::newRow("no owner") << entry << false;
}

void WindowCatalogServiceTest::windowListEntries()
{
    QFETCH(WindowListEntry, entry);
    QFETCH(bool, usable);
    // The 4 is the entry's place in the list and 1080 the height used to flip y: an entry at y 0
    // with height 300 gets 1080 - 0 - 300 = 780, now measured from the bottom.
    const auto metadata = WindowCatalogService::cgMetadata(entry, 4, 1080);
    QCOMPARE(metadata.has_value(), usable);
    // An unusable entry gives no metadata, so there is nothing to dereference in those rows.
    if (usable) {
        // Bounds are turned to global coordinates; the position in the list is the zOrder.
        QCOMPARE(metadata->frame, Rect(0, 780, 400, 300));
        QCOMPARE(metadata->zOrder, 4);
        QCOMPARE(metadata->title, QStringLiteral("Report"));
    }
}

// All three windows stay out of the window list, so whatever appears was accepted by the
// accessibility pass on its subrole. A missing subrole is accepted, while a dialog is not.
void WindowCatalogServiceTest::subroleDecides()
{
    CatalogFixture f;
    f.ax.addApplication(10, QStringLiteral("Editor"));
    f.ax.addWindow(1, 10, QStringLiteral("Standard"), frameA).listed = false;
    // The reference is finished with before the next addWindow call; keep that order, since adding
    // a window may move the stored ones.
    auto &dialog = f.ax.addWindow(2, 10, QStringLiteral("Dialog"), frameB);
    dialog.subrole = QStringLiteral("AXDialog");
    dialog.listed = false;
    auto &unknown = f.ax.addWindow(3, 10, QStringLiteral("No subrole"), Rect(500, 500, 300, 300));
    unknown.subrole = std::nullopt;
    unknown.listed = false;
    // Neither item has a place in the stacking order, so they come out by title.
    QCOMPARE(titles(f.load().items()), (QStringList{QStringLiteral("No subrole"), QStringLiteral("Standard")}));
}

// The listed name and the live title differ and the bounds are slightly off, yet both must be
// taken for one window. The item gets its number and zOrder from the list entry, and its title and
// frame from the accessibility window.
void WindowCatalogServiceTest::titleMatchAndFrameOnlyMatch()
{
    CatalogFixture f;
    f.ax.addApplication(10, QStringLiteral("Editor"));
    auto &window = f.ax.addWindow(42, 10, QStringLiteral("Report — edited"), frameA);
    window.listedName = QStringLiteral("Report");
    // The 7 is counted after the flip to global coordinates: x is off by 2 and the height by 2,
    // while y becomes 1080 - 101 - 602 = 377 against 380, off by 3. The raw values would give just
    // 5.
    window.listedBounds = Rect(102, 101, 800, 602); // 7 points off in all
    const QList<WindowCatalogItem> items = f.load().items();
    // A second item here would mean that the list pass added the entry again after it had been
    // matched.
    QCOMPARE(items.size(), 1);
    QCOMPARE(items[0].identity.windowNumber, 42);
    QCOMPARE(items[0].identity.zOrder, 0);
    // The accessibility side names it; the frame is its own.
    QCOMPARE(items[0].title, QStringLiteral("Report — edited"));
    QCOMPARE(items[0].frame, CatalogFixture::global(frameA));
    QCOMPARE(items[0].displayID, 1u);
}

// Title and frame cannot tell these two apart, so each list entry may be claimed once. If both
// windows took the front entry, they would share number 1 and one of them could no longer be
// addressed.
void WindowCatalogServiceTest::sameTitleSameFrameKeepsBothNumbers()
{
    CatalogFixture f;
    f.ax.addApplication(10, QStringLiteral("Editor"));
    f.ax.addWindow(2, 10, QStringLiteral("Untitled"), frameA);
    f.ax.addWindow(1, 10, QStringLiteral("Untitled"), frameA); // in front
    const QList<WindowCatalogItem> items = f.load().items();
    QCOMPARE(items.size(), 2);
    QCOMPARE(items[0].identity.windowNumber, 1);
    QCOMPARE(items[1].identity.windowNumber, 2);
}

// Without list entries there are no numbers to prove these are two windows, so an equal frame
// within one application counts as a duplicate even though the titles differ. First is in front,
// is collected first and stays.
void WindowCatalogServiceTest::unlistedDuplicateIsDropped()
{
    CatalogFixture f;
    f.ax.addApplication(10, QStringLiteral("Editor"));
    f.ax.addWindow(2, 10, QStringLiteral("Second"), frameA).listed = false;
    f.ax.addWindow(1, 10, QStringLiteral("First"), frameA).listed = false;
    const QList<WindowCatalogItem> items = f.load().items();
    QCOMPARE(titles(items), QStringList{QStringLiteral("First")});
    // With no number from the list, the item gets a negative one, which cannot clash with the
    // positive numbers of listed windows.
    QCOMPARE(items[0].identity.windowNumber, -1);
}

// An unlisted window is numbered by how many items have been collected once it is added, with a
// minus sign. Listed is the second one and keeps its own number 1, but it still counts, which is
// why Gamma gets -3 and not -2.
void WindowCatalogServiceTest::unlistedWindowsNumberedByCollectionCount()
{
    CatalogFixture f;
    f.ax.addApplication(10, QStringLiteral("Editor"));
    // The last argument puts Gamma at the back although it is added first, which makes it the
    // third to be collected.
    f.ax.addWindow(3, 10, QStringLiteral("Gamma"), Rect(600, 600, 300, 300), true).listed = false;
    f.ax.addWindow(1, 10, QStringLiteral("Listed"), frameB);
    f.ax.addWindow(2, 10, QStringLiteral("Alpha"), frameA).listed = false;
    f.ax.window(2)->identifier = QStringLiteral("main");
    // Collected: Alpha (−1), Listed (1), Gamma (−3).
    const QList<WindowCatalogItem> items = f.load().items();
    QCOMPARE(titles(items), (QStringList{QStringLiteral("Listed"), QStringLiteral("Alpha"), QStringLiteral("Gamma")}));
    QCOMPARE(items[1].identity.windowNumber, -1);
    // The largest possible zOrder sorts unlisted windows behind those with a real place in the
    // stack; among themselves they then fall back to the title.
    QCOMPARE(items[1].identity.zOrder, std::numeric_limits<qint64>::max());
    QCOMPARE(items[1].identity.accessibilityIdentifier, std::optional(QStringLiteral("main")));
    QCOMPARE(items[2].identity.windowNumber, -3);
}

// Windows the accessibility pass did not deliver must still arrive from the window list, with the
// application's name filled in and without repeating the window both sides know.
void WindowCatalogServiceTest::windowListPassFillsTheRest()
{
    CatalogFixture f;
    f.ax.addApplication(10, QStringLiteral("Editor"));
    f.ax.addApplication(20, QStringLiteral("Viewer"));
    f.ax.addWindow(1, 10, QStringLiteral("Seen by both"), frameA);
    // Listed only: the accessibility side does not report it (another desktop here).
    auto &away = f.ax.addWindow(2, 20, QStringLiteral("Elsewhere"), frameB, true);
    // This role keeps the accessibility pass from taking the window, so its item has to come from
    // the list entry.
    away.role = QStringLiteral("AXUnknown");
    // The fake window is not minimised; being off screen in the list is what sets isMinimized on
    // the item.
    away.onscreen = false;
    auto &full = f.ax.addWindow(3, 20, QStringLiteral("Big"), Rect(0, 0, 1920, 1080), true);
    full.fullScreen = true;
    const QList<WindowCatalogItem> items = f.load().items();
    QCOMPARE(titles(items), (QStringList{QStringLiteral("Seen by both"), QStringLiteral("Elsewhere"), QStringLiteral("Big")}));
    // The comparison of titles above has already shown that the item exists, so the pointer is
    // used without a null check.
    const WindowCatalogItem *elsewhere = itemTitled(items, QStringLiteral("Elsewhere"));
    QVERIFY(elsewhere->isMinimized);
    QCOMPARE(elsewhere->identity.windowNumber, 2);
    QCOMPARE(elsewhere->applicationName, QStringLiteral("Viewer"));
    QVERIFY(itemTitled(items, QStringLiteral("Big"))->isFullScreen);
    QVERIFY(!items[0].isMinimized);
}

void WindowCatalogServiceTest::windowOnAnotherDesktopIsListedMinimised()
{
    CatalogFixture f;
    f.ax.addApplication(10, QStringLiteral("Editor"));
    // Reported by the accessibility side, off screen in the list, not minimised: another desktop.
    auto &away = f.ax.addWindow(7, 10, QStringLiteral("Away"), frameA);
    away.onscreen = false;
    // The trailing space marks the source of the item: the accessibility title is "Away", so an
    // item called "Away " can have been made from the list entry alone.
    away.listedName = QStringLiteral("Away ");
    auto &down = f.ax.addWindow(8, 10, QStringLiteral("Down"), frameB);
    down.minimized = true;
    WindowCatalogService &catalog = f.load();
    const WindowCatalogItem *awayItem = itemTitled(catalog.items(), QStringLiteral("Away "));
    QVERIFY(awayItem);
    // From the window-list pass: the listed title as it is, minimised.
    QVERIFY(awayItem->isMinimized);
    QCOMPARE(awayItem->identity.windowNumber, 7);
    QVERIFY(itemTitled(catalog.items(), QStringLiteral("Down"))->isMinimized);
    // Away comes from the list and Down is there too, and neither window may turn up a second time
    // from the other pass.
    QCOMPARE(catalog.items().size(), 2);
    // Still focusable: its window is found by title prefix and frame.
    QVERIFY(catalog.perform(WindowCatalogAction::focus, *awayItem));
    QCOMPARE(f.ax.writes.first().element.window, 7u);
}

// Each window but Report is left out for a reason of its own: it belongs to our own process, its
// bundle identifier is ignored, its application was added with false, or its process has no
// running application at all.
void WindowCatalogServiceTest::ownAndIgnoredWindowsNeverAppear()
{
    CatalogFixture f;
    f.ax.addApplication(CatalogFixture::ownPid, QStringLiteral("Tavikly"));
    f.ax.addApplication(10, QStringLiteral("Editor"));
    f.ax.addApplication(20, QStringLiteral("Mail"));
    f.ax.addApplication(30, QStringLiteral("Panel"), false);
    f.ax.addWindow(1, CatalogFixture::ownPid, QStringLiteral("Settings"), frameA);
    f.ax.addWindow(2, 10, QStringLiteral("Report"), frameA);
    f.ax.addWindow(3, 20, QStringLiteral("Inbox"), frameB);
    f.ax.addWindow(4, 30, QStringLiteral("Clock"), frameB);
    f.ax.addWindow(5, 40, QStringLiteral("Orphan"), frameB); // no running application
    // Ignoring goes by bundle identifier, which the fixture forms from the name given to
    // addApplication.
    f.ignored.insert(QStringLiteral("org.example.Mail"));
    QCOMPARE(titles(f.load().items()), QStringList{QStringLiteral("Report")});
    // Also when the accessibility side sees nothing and only the window list speaks.
    f.ax.trusted = false;
    QCOMPARE(titles(f.load().items()), QStringList{QStringLiteral("Report")});
}

// Without the accessibility permission the list is the single source: an unlisted window is lost,
// and the minimised one is still recognised as such.
void WindowCatalogServiceTest::untrustedListsOnlyTheWindowList()
{
    CatalogFixture f;
    f.ax.addApplication(10, QStringLiteral("Editor"));
    f.ax.addWindow(1, 10, QStringLiteral("Listed"), frameA);
    f.ax.addWindow(2, 10, QStringLiteral("Unlisted"), frameB).listed = false;
    auto &minimised = f.ax.addWindow(3, 10, QStringLiteral("Down"), Rect(500, 500, 300, 300), true);
    minimised.minimized = true;
    f.ax.trusted = false;
    const QList<WindowCatalogItem> items = f.load().items();
    QCOMPARE(titles(items), (QStringList{QStringLiteral("Listed"), QStringLiteral("Down")}));
    QVERIFY(items[1].isMinimized);
    // The permission has to be checked before the accessibility side is asked anything, so not
    // even one read may be counted.
    QCOMPARE(f.ax.reads, 0);
}

// Three keys apply in turn: place in the recent list, then zOrder, then title. The windows are
// added in an order that matches none of the expected results.
void WindowCatalogServiceTest::orderIsRecencyThenStackingThenTitle()
{
    CatalogFixture f;
    f.ax.addApplication(10, QStringLiteral("Editor"));
    f.ax.addWindow(4, 10, QStringLiteral("Zulu"), Rect(700, 100, 300, 300)).listed = false;
    f.ax.addWindow(3, 10, QStringLiteral("Back"), Rect(400, 100, 300, 300));
    f.ax.addWindow(2, 10, QStringLiteral("Front"), Rect(100, 100, 300, 300));
    // The first letter is U+00C9, above "Z" at U+005A, so comparing by code point puts this title
    // last. A comparison by language rules would place it between Apex and Zulu.
    f.ax.addWindow(1, 10, QStringLiteral("Écrit"), Rect(100, 500, 300, 300)).listed = false;
    f.ax.addWindow(5, 10, QStringLiteral("Apex"), Rect(400, 500, 300, 300)).listed = false;
    WindowCatalogService &catalog = f.load();
    // Stacked windows front to back, then the unlisted ones by title ("É" sorts after "Z").
    QCOMPARE(titles(catalog.items()),
             (QStringList{QStringLiteral("Front"), QStringLiteral("Back"), QStringLiteral("Apex"), QStringLiteral("Zulu"), QStringLiteral("Écrit")}));
    // The spy is attached after the load, so it counts nothing but the calls to noteRecentWindow
    // that follow.
    QSignalSpy recentChanged(&catalog, &WindowCatalogService::recentWindowIDsChanged);
    catalog.noteRecentWindow(*itemTitled(catalog.items(), QStringLiteral("Back")));
    catalog.noteRecentWindow(*itemTitled(catalog.items(), QStringLiteral("Zulu")));
    QCOMPARE(recentChanged.size(), 2);
    // Noted again at the front: an equal list notifies nobody.
    catalog.noteRecentWindow(*itemTitled(catalog.items(), QStringLiteral("Zulu")));
    QCOMPARE(recentChanged.size(), 2);
    QCOMPARE(catalog.items().first().title, QStringLiteral("Front")); // not re-sorted until the next load
    // Zulu was noted last and now leads, although it has no place in the stack. Its id holds the
    // number made from the collection count, -5 here; the refresh finds the same windows in the
    // same order and makes the same number, so the recent entry still fits.
    catalog.refresh();
    QCOMPARE(titles(catalog.items()),
             (QStringList{QStringLiteral("Zulu"), QStringLiteral("Back"), QStringLiteral("Front"), QStringLiteral("Apex"), QStringLiteral("Écrit")}));
}

// No application or window is needed: noting an item uses its id alone. Ids are kept newest first,
// without repeats, and at most a hundred of them.
void WindowCatalogServiceTest::recencyHoldsAHundredDistinctIds()
{
    CatalogFixture f;
    WindowCatalogService &catalog = f.load();
    WindowCatalogItem item;
    item.identity.processIdentifier = 10;
    item.bundleIdentifier = item.identity.bundleIdentifier = QStringLiteral("org.example.Editor");
    // Afterwards the list runs from window 100 at the front to window 1 at the end, exactly at its
    // limit.
    for (int i = 1; i <= 100; ++i) {
        item.identity.windowNumber = i;
        catalog.noteRecentWindow(item);
    }
    QCOMPARE(catalog.recentWindowIDs().size(), 100);
    QCOMPARE(catalog.recentWindowIDs().last(), QStringLiteral("10-1-org.example.Editor-"));
    // Number 50 is already known, so it moves to the front instead of being added, and the oldest
    // entry is not pushed out for it.
    item.identity.windowNumber = 50;
    catalog.noteRecentWindow(item);
    QCOMPARE(catalog.recentWindowIDs().size(), 100);
    QCOMPARE(catalog.recentWindowIDs().first(), QStringLiteral("10-50-org.example.Editor-"));
    // A new id on a full list drops the oldest, window 1. The order is then 101, 50, 100 and so on
    // down to 2.
    item.identity.windowNumber = 101;
    catalog.noteRecentWindow(item);
    QCOMPARE(catalog.recentWindowIDs().size(), 100);
    QCOMPARE(catalog.recentWindowIDs().first(), QStringLiteral("10-101-org.example.Editor-"));
    QCOMPARE(catalog.recentWindowIDs().last(), QStringLiteral("10-2-org.example.Editor-"));
}

void WindowCatalogServiceTest::bestDisplayID_data()
{
    QTest::addColumn<Rect>("frame");
    QTest::addColumn<quint32>("display");
    // Global coordinates: display 1 is (0, 0, 1920, 1080), display 2 (1920, 56, 1280, 1024).
    QTest::newRow("inside the first") << Rect(100, 100, 400, 300) << 1u;
    // From x 1800 to 2200 the window has 120 points of width on the first display and 280 on the
    // second. At a height of 300 that is 36000 against 84000 square points.
    QTest::newRow("mostly on the second") << Rect(1800, 100, 400, 300) << 2u;
    // The window covers 200 x 300 points on each side of x 1920; on a tie the display listed first
    // wins.
    QTest::newRow("equal halves") << Rect(1720, 100, 400, 300) << 1u;
    // With no overlap anywhere the first display is still given, so a window that has strayed off
    // screen keeps a display.
    QTest::newRow("off every display") << Rect(-5000, -5000, 100, 100) << 1u;
}

void WindowCatalogServiceTest::bestDisplayID()
{
    QFETCH(Rect, frame);
    QFETCH(quint32, display);
    CatalogFixture f;
    QCOMPARE(WindowCatalogService::bestDisplayID(frame, f.windowManager.currentDisplays()), std::optional(display));
    // With no displays there is nothing to fall back on, and the result is empty.
    QCOMPARE(WindowCatalogService::bestDisplayID(frame, {}), std::nullopt);
}

// A picture is delivered by item id. An id that is not in the list changes nothing and sends no
// signal, as may happen when a picture arrives after its window has gone.
void WindowCatalogServiceTest::thumbnailsReachOneItem()
{
    CatalogFixture f;
    f.ax.addApplication(10, QStringLiteral("Editor"));
    f.ax.addWindow(1, 10, QStringLiteral("Report"), frameA);
    WindowCatalogService &catalog = f.load();
    QSignalSpy changed(&catalog, &WindowCatalogService::itemsChanged);
    QImage picture(4, 4, QImage::Format_ARGB32);
    catalog.updateThumbnail(picture, QStringLiteral("nobody"));
    QCOMPARE(changed.size(), 0);
    catalog.updateThumbnail(picture, catalog.items().first().id());
    QCOMPARE(changed.size(), 1);
    QVERIFY(catalog.items().first().thumbnail.has_value());
    // A refresh builds the items anew and does not carry pictures over, so they have to be
    // supplied again after each load.
    catalog.refresh();
    QVERIFY(!catalog.items().first().thumbnail.has_value());
}

// The expected lists are in stacking order, because filtering removes items and does not sort them
// again. A row gives the mode, the query, the process in front and the pointer's position in
// global coordinates.
void WindowCatalogServiceTest::filter_data()
{
    QTest::addColumn<WindowSwitcherMode>("mode");
    QTest::addColumn<QString>("query");
    QTest::addColumn<std::optional<qint32>>("frontmost");
    QTest::addColumn<Point>("mouse");
    QTest::addColumn<QStringList>("expected");
    const Point onFirst{500, 500};
    const Point onSecond{2500, 500};
    const QStringList all{QStringLiteral("Meeting Notes"), QStringLiteral("Inbox"), QStringLiteral("Draft"), QStringLiteral("Photos"),
                          QStringLiteral("Calculator")};
    // A query of white space alone is trimmed to nothing and then excludes no window.
    QTest::newRow("all, blank query") << WindowSwitcherMode::allWindows << QStringLiteral(" \n ") << std::optional<qint32>() << onFirst << all;
    QTest::newRow("compact, same as all") << WindowSwitcherMode::compactList << QString() << std::optional<qint32>() << onFirst << all;
    QTest::newRow("notes in title, name or bundle")
        << WindowSwitcherMode::allWindows << QStringLiteral("  notes ") << std::optional<qint32>() << onFirst
        << QStringList{QStringLiteral("Meeting Notes"), QStringLiteral("Inbox"), QStringLiteral("Draft"), QStringLiteral("Photos")};
    QTest::newRow("current application") << WindowSwitcherMode::currentApplication << QString() << std::optional<qint32>(20) << onFirst
                                         << QStringList{QStringLiteral("Inbox"), QStringLiteral("Draft")};
    // Mode and query both have to fit, and the query ignores case: DRAFT finds Draft.
    QTest::newRow("current application and query") << WindowSwitcherMode::currentApplication << QStringLiteral("DRAFT")
                                                   << std::optional<qint32>(20) << onFirst << QStringList{QStringLiteral("Draft")};
    QTest::newRow("no front application") << WindowSwitcherMode::currentApplication << QString() << std::optional<qint32>() << onFirst
                                          << QStringList();
    // Process 40 is running but has no bundle identifier to compare with. The answer is an empty
    // list, not all windows.
    QTest::newRow("front application without bundle") << WindowSwitcherMode::currentApplication << QString() << std::optional<qint32>(40)
                                                       << onFirst << QStringList();
    // The pointer at x 2500 is on the second display, where Photos, starting at x 2000, is the one
    // window.
    QTest::newRow("current display") << WindowSwitcherMode::currentDisplay << QString() << std::optional<qint32>() << onSecond
                                     << QStringList{QStringLiteral("Photos")};
    // The second display reaches from x 1920 to 3200 and does not include 3200. With no display
    // under the pointer the mode stops narrowing, and the query "o" is in each bundle identifier
    // through "org", so all five remain.
    QTest::newRow("pointer on a display's edge is outside it")
        << WindowSwitcherMode::currentDisplay << QStringLiteral("o") << std::optional<qint32>() << Point{3200, 500} << all;
    // The query still applies when the pointer is on no display: "box" leaves Inbox alone.
    QTest::newRow("pointer off every display") << WindowSwitcherMode::currentDisplay << QStringLiteral("box") << std::optional<qint32>()
                                               << Point{-10, -10} << QStringList{QStringLiteral("Inbox")};
}

void WindowCatalogServiceTest::filter()
{
    QFETCH(WindowSwitcherMode, mode);
    QFETCH(QString, query);
    QFETCH(std::optional<qint32>, frontmost);
    QFETCH(Point, mouse);
    QFETCH(QStringList, expected);
    CatalogFixture f;
    f.ax.addApplication(10, QStringLiteral("Notebook"));
    f.ax.addApplication(20, QStringLiteral("Mail")).info.localizedName = QStringLiteral("Mail and Notes");
    f.ax.addApplication(30, QStringLiteral("Gallery")).info.bundleIdentifier = QStringLiteral("org.example.notes-photos");
    f.ax.addApplication(40, QStringLiteral("Bare"), false).info.bundleIdentifier.reset();
    f.ax.addWindow(4, 30, QStringLiteral("Photos"), Rect(2000, 100, 400, 300));
    // The window is added under process 10 and then handed to process 20, so it counts as a Mail
    // window in the rows for the current application and is found through that application's name.
    f.ax.addWindow(3, 10, QStringLiteral("Draft"), Rect(100, 500, 400, 300)).processIdentifier = 20;
    f.ax.addWindow(2, 20, QStringLiteral("Inbox"), Rect(600, 100, 400, 300));
    f.ax.addWindow(1, 10, QStringLiteral("Meeting Notes"), Rect(100, 100, 400, 300));
    f.ax.addWindow(5, 10, QStringLiteral("Calculator"), Rect(1000, 500, 400, 300), true);
    f.ax.frontmost = frontmost;
    f.screens.mouse = mouse;
    WindowCatalogService &catalog = f.load();
    // Titles, application names ("Mail and Notes" holds Inbox and Draft) and bundle identifiers
    // ("Photos") are searched; "Calculator" of "Notebook" has none of "notes".
    QCOMPARE(titles(catalog.filter(query, mode)), expected);
}

// The lookup tries the accessibility identifier first, then titles beginning with the catalogued
// one, then all windows, and lets the nearest frame decide. The item is built by hand so that each
// step can be reached by changing one field.
void WindowCatalogServiceTest::axWindowByTitlePrefixAndFrame()
{
    CatalogFixture f;
    f.ax.addApplication(10, QStringLiteral("Editor"));
    f.ax.addWindow(3, 10, QStringLiteral("Other"), frameA);
    f.ax.addWindow(2, 10, QStringLiteral("Report"), frameB);
    f.ax.addWindow(1, 10, QStringLiteral("Report"), frameA);
    WindowCatalogService &catalog = f.load();
    WindowCatalogItem item;
    item.identity.processIdentifier = 10;
    item.title = QStringLiteral("Rep");
    item.frame = CatalogFixture::global(frameB);
    // The live title begins with the catalogued one: of the two, the nearer frame.
    QCOMPARE(catalog.axWindow(item)->window, 2u);
    // Same title and frame twice: the first listed.
    item.frame = CatalogFixture::global(frameA);
    QCOMPARE(catalog.axWindow(item)->window, 1u);
    // No title fits: by frame among all windows.
    item.title = QStringLiteral("Renamed");
    // In global coordinates this frame is 10 points off frameA in y and 10 in height. Windows 1
    // and 3 both have frameA and are equally near, so the front one is taken.
    item.frame = CatalogFixture::global(Rect(100, 100, 800, 590));
    QCOMPARE(catalog.axWindow(item)->window, 1u);
    // A window whose frame cannot be read drops out of the comparison, which leaves window 3 as
    // the nearest.
    f.ax.window(1)->frameUnreadable = true;
    QCOMPARE(catalog.axWindow(item)->window, 3u);
    // An identifier no window carries any more falls back to title and frame.
    item.identity.accessibilityIdentifier = QStringLiteral("gone");
    f.ax.window(2)->identifier = QStringLiteral("kept");
    QCOMPARE(catalog.axWindow(item)->window, 3u);
    // Window 2 now wins although window 3 has the nearer frame: a matching identifier outranks
    // both title and frame.
    item.identity.accessibilityIdentifier = QStringLiteral("kept");
    QCOMPARE(catalog.axWindow(item)->window, 2u);
    // The time limit is set on the application's element, so a hanging application cannot hold up
    // the lookup for long.
    QCOMPARE(f.ax.timeouts.value(QStringLiteral("app:10")), 0.45);
    f.ax.trusted = false;
    QCOMPARE(catalog.axWindow(item), std::nullopt);
}

void WindowCatalogServiceTest::focus_data()
{
    QTest::addColumn<WindowCatalogAction>("action");
    QTest::addColumn<QList<int>>("mainErrors");
    QTest::addColumn<QList<int>>("focusedErrors");
    QTest::addColumn<QList<int>>("raiseErrors");
    QTest::addColumn<bool>("focused");
    // An error list is used up one entry per call, so this refuses the first attempt and lets
    // later ones through. An empty list refuses nothing.
    const QList<int> refused{AXError::cannotComplete};
    QTest::newRow("all succeed") << WindowCatalogAction::focus << QList<int>() << QList<int>() << QList<int>() << true;
    // Both attribute writes are refused here, and an accepted raise is still enough to report
    // success.
    QTest::newRow("raise alone") << WindowCatalogAction::focus << refused << refused << QList<int>() << true;
    QTest::newRow("raise action, raise alone") << WindowCatalogAction::raise << refused << refused << QList<int>() << true;
    QTest::newRow("all refused") << WindowCatalogAction::focus << refused << refused << refused << false;
}

// Focusing tries AXMain, AXFocused and AXRaise in turn and does not stop at a refusal. The recent
// list and the interaction tracker are touched after a success only, so a failed attempt leaves no
// trace in either.
void WindowCatalogServiceTest::focus()
{
    QFETCH(WindowCatalogAction, action);
    QFETCH(QList<int>, mainErrors);
    QFETCH(QList<int>, focusedErrors);
    QFETCH(QList<int>, raiseErrors);
    QFETCH(bool, focused);
    CatalogFixture f;
    f.ax.addApplication(10, QStringLiteral("Editor"));
    f.ax.addWindow(2, 10, QStringLiteral("Back"), frameB);
    auto &front = f.ax.addWindow(1, 10, QStringLiteral("Front"), frameA);
    Q_UNUSED(front);
    auto &back = *f.ax.window(2);
    back.writeErrors.insert(QStringLiteral("AXMain"), mainErrors);
    back.writeErrors.insert(QStringLiteral("AXFocused"), focusedErrors);
    back.actionErrors.insert(QStringLiteral("AXRaise"), raiseErrors);
    WindowCatalogService &catalog = f.load();
    // A copy, because the refresh at the end replaces the catalogue's items while this one is
    // still compared with the record.
    const WindowCatalogItem item = *itemTitled(catalog.items(), QStringLiteral("Back"));
    QCOMPARE(catalog.perform(action, item), focused);
    // All three are tried, in order.
    QCOMPARE(f.ax.writeCount(QStringLiteral("AXMain")), 1);
    QCOMPARE(f.ax.writeCount(QStringLiteral("AXFocused")), 1);
    QCOMPARE(f.ax.actions.size(), 1);
    QCOMPARE(f.ax.actions[0].action, QStringLiteral("AXRaise"));
    QCOMPARE(catalog.recentWindowIDs(), focused ? QStringList{item.id()} : QStringList());
    if (!focused) {
        QCOMPARE(f.tracker.lastInteraction(), std::nullopt);
        return;
    }
    const auto record = f.tracker.lastInteraction();
    QVERIFY(record);
    QCOMPARE(record->processIdentifier, 10);
    QCOMPARE(record->windowNumber, 2);
    QCOMPARE(record->frame, item.frame);
    QCOMPARE(record->title, QStringLiteral("Back"));
    // The next load lists it first.
    catalog.refresh();
    // By stacking alone Front would lead, so this shows that the successful focus reached the
    // recent list.
    QCOMPARE(catalog.items().first().title, QStringLiteral("Back"));
}

// A minimised window has to be restored before anything else is tried. If that is refused, the
// whole action fails and the window is not noted as recent.
void WindowCatalogServiceTest::focusOfMinimisedWindow()
{
    CatalogFixture f;
    f.ax.addApplication(10, QStringLiteral("Editor"));
    f.ax.addWindow(1, 10, QStringLiteral("Down"), frameA).minimized = true;
    WindowCatalogService &catalog = f.load();
    const WindowCatalogItem item = catalog.items().first();
    QVERIFY(item.isMinimized);
    // One refusal: the first perform uses it up, and the second, with the same item, goes through.
    f.ax.window(1)->writeErrors.insert(QStringLiteral("AXMinimized"), {AXError::cannotComplete});
    QVERIFY(!catalog.perform(WindowCatalogAction::focus, item));
    // Refused un-minimising: nothing else was asked.
    QCOMPARE(f.ax.writeCount(), 1);
    QVERIFY(f.ax.actions.isEmpty());
    QVERIFY(catalog.recentWindowIDs().isEmpty());
    QVERIFY(catalog.perform(WindowCatalogAction::focus, item));
    QVERIFY(!f.ax.window(1)->minimized);
    // Refused writes are recorded too, so index 0 is the failed attempt, and indexes 1 and 2 show
    // the second one restoring the window before making it main.
    QCOMPARE(f.ax.writes[1].attribute, QStringLiteral("AXMinimized"));
    QCOMPARE(f.ax.writes[2].attribute, QStringLiteral("AXMain"));
}

void WindowCatalogServiceTest::actionsOnOneWindow()
{
    CatalogFixture f;
    f.ax.addApplication(10, QStringLiteral("Editor"));
    f.ax.addWindow(1, 10, QStringLiteral("Report"), frameA);
    WindowCatalogService &catalog = f.load();
    const WindowCatalogItem item = catalog.items().first();

    QVERIFY(catalog.perform(WindowCatalogAction::close, item));
    QCOMPARE(f.ax.actions.last(), (FakeAccessibility::Action{AXElement{AXElement::Kind::button, 10, 1}, QStringLiteral("AXPress")}));
    // Without a close button there is nothing to press, and the action reports failure.
    f.ax.window(1)->closable = false;
    QVERIFY(!catalog.perform(WindowCatalogAction::close, item));
    f.ax.window(1)->closable = true;
    f.ax.window(1)->actionErrors.insert(QStringLiteral("AXPress"), {AXError::cannotComplete});
    QVERIFY(!catalog.perform(WindowCatalogAction::close, item));

    QVERIFY(catalog.perform(WindowCatalogAction::minimize, item));
    QVERIFY(f.ax.window(1)->minimized);

    // Twice without a load: the same state asked for twice.
    QVERIFY(catalog.perform(WindowCatalogAction::toggleFullScreen, item));
    QVERIFY(catalog.perform(WindowCatalogAction::toggleFullScreen, item));
    QCOMPARE(f.ax.writeCount(QStringLiteral("AXFullScreen")), 2);
    // The new state is the opposite of the flag in the item, not of the live window. The item
    // still says the window is not full screen, so both calls write true; toggling back takes an
    // item from a later load.
    QCOMPARE(std::get<bool>(f.ax.writes.last().value), true);

    QVERIFY(catalog.perform(WindowCatalogAction::quit, item));
    QCOMPARE(f.ax.terminated, QList<qint32>{10});
    // The application now declines to quit, and perform passes that on instead of reporting that
    // the request was sent.
    f.ax.application(10)->quits = false;
    QVERIFY(!catalog.perform(WindowCatalogAction::quit, item));
    // Nothing reloads: the item keeps the flags of the last load.
    QVERIFY(!catalog.items().first().isMinimized);
    // Closing, minimising, full screen and quitting do not count as using a window, so the recent
    // list stays empty.
    QVERIFY(catalog.recentWindowIDs().isEmpty());
}

// An action on all windows reaches each window of the item's application, goes on past refusals
// and succeeds if at least one window accepted it.
void WindowCatalogServiceTest::actionsOnAllWindowsOfAnApplication()
{
    CatalogFixture f;
    f.ax.addApplication(10, QStringLiteral("Editor"));
    f.ax.addApplication(20, QStringLiteral("Mail"));
    f.ax.addWindow(1, 10, QStringLiteral("One"), Rect(100, 100, 300, 300));
    f.ax.addWindow(2, 10, QStringLiteral("Two"), Rect(500, 100, 300, 300));
    f.ax.addWindow(3, 10, QStringLiteral("Three"), Rect(900, 100, 300, 300));
    f.ax.addWindow(4, 20, QStringLiteral("Inbox"), Rect(100, 500, 300, 300));
    WindowCatalogService &catalog = f.load();
    f.ax.window(1)->actionErrors.insert(QStringLiteral("AXPress"), {AXError::cannotComplete});
    f.ax.window(2)->actionErrors.insert(QStringLiteral("AXPress"), {AXError::cannotComplete});
    const WindowCatalogItem one = *itemTitled(catalog.items(), QStringLiteral("One"));
    QVERIFY(catalog.perform(WindowCatalogAction::closeAllWindows, one));
    // One and Two refuse and Three accepts, yet all three were asked: neither a failure nor a
    // success ends the round early.
    QCOMPARE(f.ax.actions.size(), 3);
    for (const auto &action : f.ax.actions)
        QCOMPARE(action.element.processIdentifier, 10);

    QVERIFY(catalog.perform(WindowCatalogAction::minimizeAllWindows, one));
    QVERIFY(f.ax.window(1)->minimized && f.ax.window(2)->minimized && f.ax.window(3)->minimized);
    QVERIFY(!f.ax.window(4)->minimized);

    // A bundle identifier with no windows is a failure, not an empty success.
    QVERIFY(!catalog.performOnApplicationWindows(QStringLiteral("org.example.Nobody"), WindowCatalogAction::close));
    // The earlier refusals were used up by the first round, so they are set again, this time for
    // all three windows, leaving no success to report.
    f.ax.window(1)->actionErrors.insert(QStringLiteral("AXPress"), {AXError::cannotComplete});
    f.ax.window(2)->actionErrors.insert(QStringLiteral("AXPress"), {AXError::cannotComplete});
    f.ax.window(3)->actionErrors.insert(QStringLiteral("AXPress"), {AXError::cannotComplete});
    QVERIFY(!catalog.perform(WindowCatalogAction::closeAllWindows, one));
}

// The item outlives its application, as when a program ends while the switcher is open. The test
// removes the applications but not the window, and still no write or termination may go out on the
// strength of the old process identifier.
void WindowCatalogServiceTest::nothingForAGoneApplication()
{
    CatalogFixture f;
    f.ax.addApplication(10, QStringLiteral("Editor"));
    f.ax.addWindow(1, 10, QStringLiteral("Report"), frameA);
    WindowCatalogService &catalog = f.load();
    const WindowCatalogItem item = catalog.items().first();
    f.ax.applications.clear();
    for (const WindowCatalogAction action : {WindowCatalogAction::focus, WindowCatalogAction::close, WindowCatalogAction::quit}) {
        QVERIFY(!catalog.perform(action, item));
    }
    QVERIFY(f.ax.terminated.isEmpty());
    QCOMPARE(f.ax.writeCount(), 0);
}

// No GUI application object is needed: the windows are fakes, and the QImage used as a thumbnail
// works without one, so the test runs without a display.
QTEST_GUILESS_MAIN(WindowCatalogServiceTest)
#include "WindowCatalogServiceTest.moc"
