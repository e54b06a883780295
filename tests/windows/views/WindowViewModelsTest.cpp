// SPDX-License-Identifier: GPL-3.0-or-later
#include "EnvironmentFixture.h"
#include "FakeWindowPermissions.h"
#include "ModuleCatalog.h"
#include "ModuleRegistry.h"
#include "SwipeAssignmentModel.h"
#include "TrackpadGesturesCardModel.h"
#include "WindowManagerModule.h"
#include "WindowManagerPageModel.h"
#include "WindowManagerSettingsModel.h"
#include "WindowSnapIconRegions.h"
#include "WindowsMenuSectionModel.h"

#include <QAbstractItemModelTester>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

#include <cmath>
#include <limits>

// Exercises the models behind the window management views without loading any QML: the menu
// section, the page, the snap icon, the gestures card, the swipe tile and the settings section.
// Most tests build a fixture, script the permission answers and settings, hand the services to a
// model, then compare its properties, rows and signals. The gestures card defers part of its work
// to the manual scheduler, so its tests run pending tasks or advance the clock before looking.
// Counters in the fixture show how often a model read a state, made a request or refreshed the
// modules.
Q_DECLARE_METATYPE(PermissionState)
Q_DECLARE_METATYPE(WindowAction)
Q_DECLARE_METATYPE(SwipeDirection)

namespace
{
const KeyChord leftChord{123, KeyChord::control | KeyChord::option}; // Ctrl+Alt+Left
const KeyChord rightChord{124, KeyChord::control | KeyChord::command}; // Ctrl+Super+Right

// Adds a row for every enum case but granted, so a state added to the enum later is covered
// without touching the tests.
void addNonGrantedStates()
{
    QTest::addColumn<PermissionState>("state");
    for (PermissionState state : allCases<PermissionState>()) {
        if (state != PermissionState::granted)
            QTest::newRow(qPrintable(rawValue(state))) << state;
    }
}

//! What a view reads from row \a row of \a model under the role named \a role.
QVariant roleValue(const QAbstractItemModel *model, int row, const QByteArray &role)
{
    // An unknown role name gives an invalid QVariant, which converts to an empty string or false.
    // A check that expects false is therefore worth pairing with one that expects true for the
    // same role.
    const int key = model->roleNames().key(role, -1);
    return key < 0 ? QVariant() : model->data(model->index(row, 0), key);
}

QJsonObject storedSwipes(const MemoryDefaults &defaults, const QString &key)
{
    // A missing key or unreadable JSON yields an empty object, so a comparison fails instead of
    // crashing.
    return QJsonDocument::fromJson(defaults.data(key).value_or(QByteArray())).object();
}

//! A card model that has come on screen and read its first state.
struct ShownCard {
    // Held by reference, so the fixture has to be declared before the card and outlive it.
    WindowViewsFixture &f;
    TrackpadGesturesCardModel card;
    explicit ShownCard(WindowViewsFixture &fixture)
        : f(fixture)
    {
        // The order counts: the services come first, appeared() then queues the first read, and
        // runPending() carries it out. The card has read its state once when the constructor
        // returns.
        card.setServices(&f.services);
        card.appeared();
        f.scheduler.runPending();
    }
};
} // namespace

class WindowViewModelsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The Windows menu block.
    void menuGroupsListEveryActionOnceWithDividersBetweenGroups();
    void menuShortcutLabels_data();
    void menuShortcutLabels();
    void menuConflictsColourOnlyTheActionsOwnBinding();
    void menuWarningShowsUnlessGranted_data() { addNonGrantedStates(); }
    void menuWarningShowsUnlessGranted();

    // The window manager page.
    void pageWithoutAccessibility_data() { addNonGrantedStates(); }
    void pageWithoutAccessibility();
    void pageGrantedThenCheckAgain();
    void pageLastAnswerToFinishWins();
    void pageTilesAndCaptions();
    void pageOpenSystemSettingsDoesNotReadAgain();

    // The snap icon.
    void snapIconRegions_data();
    void snapIconRegions();
    void snapIconSmallRegionsStayVisible();

    // The trackpad gestures card.
    void cardStateTable_data();
    void cardStateTable();
    void cardStartsAsNotRequestedUntilItsFirstRead();
    void cardSwitchingOnRestoresDefaults();
    void cardSwitchOnRequestsOnceWithoutBannerAndRechecks();
    void cardSwitchOnWithStateThatNeedsNoRequest_data();
    void cardSwitchOnWithStateThatNeedsNoRequest();
    void cardIgnoresSwitchChangesWhileNotShown();
    void cardModifierMatchingAndChoice();
    void cardSwipeAssignmentWritesOneEntry();
    void cardNotificationsOnlyForInputMonitoring();
    void cardPrimaryButton();
    void cardSecondButton();
    void cardCheckAgain();
    void cardRequestOutlivesTheCard();

    // The swipe tile.
    void swipeTileIdentity_data();
    void swipeTileIdentity();
    void swipePickerListsEveryActionAndChecksTheCurrent();

    // The module's views.
    void settingsGapLabel_data();
    void settingsGapLabel();
    void settingsSliderWritesWithinItsRange();
    void moduleViews();
};

// Checks the number of rows, that no action repeats, and that a divider sits above the first
// action of every group but the first.
void WindowViewModelsTest::menuGroupsListEveryActionOnceWithDividersBetweenGroups()
{
    WindowViewsFixture f;
    WindowsMenuSectionModel menu;
    menu.setServices(&f.services);
    const auto rows = menu.rowValues();
    QCOMPARE(rows.size(), 19);
    QSet<WindowAction> seen;
    QList<WindowAction> dividerRows;
    for (const auto &row : rows) {
        seen.insert(row.action);
        if (row.hasDividerAbove)
            dividerRows.append(row.action);
    }
    // A set of 19 distinct actions out of 19 rows rules out duplicates.
    QCOMPARE(seen.size(), 19);
    QCOMPARE(rows.first().action, WindowAction::leftHalf);
    // Halves has none above it; corners, thirds, placement and displays each have one.
    QCOMPARE(dividerRows, (QList<WindowAction>{WindowAction::topLeft, WindowAction::leftThird, WindowAction::maximize,
                                               WindowAction::nextDisplay}));
    QCOMPARE(rows.last().action, WindowAction::previousDisplay);
}

void WindowViewModelsTest::menuShortcutLabels_data()
{
    QTest::addColumn<WindowAction>("action");
    QTest::addColumn<bool>("stored");
    QTest::addColumn<QString>("label");
    QTest::newRow("no chord") << WindowAction::leftHalf << false << QStringLiteral("—");
    QTest::newRow("own chord") << WindowAction::leftHalf << true << QStringLiteral("Ctrl+Alt+Left");
    // The second binding is listed after the action's own chord. The next row shows that it is
    // left out when the action has no chord of its own.
    QTest::newRow("previousDisplay with alternate") << WindowAction::previousDisplay << true << QStringLiteral("Ctrl+Alt+Left or Ctrl+Alt+Shift+Left");
    QTest::newRow("previousDisplay without chord") << WindowAction::previousDisplay << false << QStringLiteral("—");
}

void WindowViewModelsTest::menuShortcutLabels()
{
    QFETCH(WindowAction, action);
    QFETCH(bool, stored);
    QFETCH(QString, label);
    WindowViewsFixture f;
    ShortcutTable table;
    if (stored)
        table.insert(rawValue(action), leftChord);
    // Stored before the menu gets its services, so this tests the rows as first built; changes
    // made while the menu is live are tested with the conflicts.
    f.settings->setShortcuts(table);
    WindowsMenuSectionModel menu;
    menu.setServices(&f.services);
    for (const auto &row : menu.rowValues()) {
        if (row.action != action)
            continue;
        QCOMPARE(row.label, label);
        QVERIFY(!row.isConflicted);
        // The tooltip and the accessible label are built from the visible label, so the dash for a
        // missing chord turns up in both.
        QCOMPARE(row.tooltip, QStringLiteral("Press ") + label + QStringLiteral(" on the focused window"));
        QCOMPARE(row.accessibleLabel, title(action) + QStringLiteral(", ") + label);
    }
}

// Conflicts are reported by identifier, and the alternate binding of nextDisplay has its own. A
// row is marked only when the action's plain name is in the set, so "nextDisplay.alternate" leaves
// the nextDisplay row unmarked.
void WindowViewModelsTest::menuConflictsColourOnlyTheActionsOwnBinding()
{
    WindowViewsFixture f;
    f.settings->setShortcuts({{QStringLiteral("topHalf"), leftChord}, {QStringLiteral("nextDisplay"), rightChord}});
    WindowsMenuSectionModel menu;
    menu.setServices(&f.services);
    // Stays attached for the rest of the test and fails it if the row model breaks the item model
    // rules while the conflicts change.
    QAbstractItemModelTester tester(menu.rows(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    QSignalSpy rowsChanged(&menu, &WindowsMenuSectionModel::rowsChanged);
    f.settings->setShortcutConflicts({QStringLiteral("topHalf"), QStringLiteral("nextDisplay.alternate")});
    // One change of the conflict set must give one signal, not one for each conflicting action.
    QCOMPARE(rowsChanged.count(), 1);
    // The rows the view lists follow at once: topHalf is the third row.
    QCOMPARE(roleValue(menu.rows(), 2, "action").toString(), QStringLiteral("topHalf"));
    QVERIFY(roleValue(menu.rows(), 2, "isConflicted").toBool());
    QCOMPARE(roleValue(menu.rows(), 2, "tooltip").toString(), QStringLiteral("Shortcut conflicts with another app"));
    // Fetches the rows anew on each call, so it sees the current state rather than a snapshot. An
    // action that is not listed gives a default row.
    auto rowOf = [&menu](WindowAction action) {
        for (const auto &row : menu.rowValues()) {
            if (row.action == action)
                return row;
        }
        return WindowsMenuSectionModel::Row{};
    };
    QVERIFY(rowOf(WindowAction::topHalf).isConflicted);
    QCOMPARE(rowOf(WindowAction::topHalf).tooltip, QStringLiteral("Shortcut conflicts with another app"));
    QVERIFY(!rowOf(WindowAction::nextDisplay).isConflicted);

    // Clearing the conflicts recolours at once, without reopening the menu.
    f.settings->setShortcutConflicts({});
    QCOMPARE(rowsChanged.count(), 2);
    QVERIFY(!rowOf(WindowAction::topHalf).isConflicted);
    QVERIFY(!roleValue(menu.rows(), 2, "isConflicted").toBool());
}

// Covers both ways to a visible warning: the starting state before any read, and a state that is
// lost after having been granted.
void WindowViewModelsTest::menuWarningShowsUnlessGranted()
{
    QFETCH(PermissionState, state);
    WindowViewsFixture f;
    WindowsMenuSectionModel menu;
    menu.setServices(&f.services);
    // Shown from the start, before anything was read.
    QVERIFY(menu.showsAccessibilityWarning());
    // Granting first hides the warning, so the last check proves that the state under test brings
    // it back and is not just seeing the initial value.
    f.permissions.accessibility = PermissionState::granted;
    menu.refreshAccessibility();
    QVERIFY(!menu.showsAccessibilityWarning());
    f.permissions.accessibility = state;
    menu.refreshAccessibility();
    QVERIFY(menu.showsAccessibilityWarning());
    // Two refreshes, two reads: handing over the services reads nothing by itself.
    QCOMPARE(f.permissions.accessibilityReads, 2);
}

// Every state but granted gives the same title and tone, while permissionState() still reports the
// exact state.
void WindowViewModelsTest::pageWithoutAccessibility()
{
    QFETCH(PermissionState, state);
    WindowViewsFixture f;
    f.permissions.accessibility = state;
    WindowManagerPageModel page;
    page.setServices(&f.services);
    // The fake answers inside this call, so the results can be checked at once.
    page.refreshPermission();
    QCOMPARE(page.permissionState(), state);
    QVERIFY(!page.isAccessibilityReady());
    QCOMPARE(page.statusTitle(), QStringLiteral("Permission required"));
    QCOMPARE(page.statusTone(), QStringLiteral("caution"));
    // A disabled tile cannot start an action; the model refuses it too.
    page.perform(QStringLiteral("leftHalf"));
    // The refusal comes from the model, so it holds for any caller and not only for a disabled
    // tile.
    QVERIFY(f.performed.isEmpty());
}

// Follows the page from its initial state through a refused read to a granted one, then runs an
// action.
void WindowViewModelsTest::pageGrantedThenCheckAgain()
{
    WindowViewsFixture f;
    WindowManagerPageModel page;
    page.setServices(&f.services);
    QCOMPARE(page.permissionState(), PermissionState::notRequested);
    page.refreshPermission();
    QVERIFY(!page.isAccessibilityReady());

    // Access granted in the settings, then "Check Again".
    f.permissions.accessibility = PermissionState::granted;
    // Attached after the first refresh, so it counts just the change to granted.
    QSignalSpy stateChanged(&page, &WindowManagerPageModel::permissionStateChanged);
    page.refreshPermission();
    QCOMPARE(stateChanged.count(), 1);
    QVERIFY(page.isAccessibilityReady());
    QCOMPARE(page.statusTitle(), QStringLiteral("Accessibility ready"));
    QCOMPARE(page.statusTone(), QStringLiteral("positive"));
    page.perform(QStringLiteral("rightTwoThirds"));
    page.perform(QStringLiteral("noSuchAction"));
    // Only the known name got through; an unknown one is ignored without an error.
    QCOMPARE(f.performed, QList<WindowAction>{WindowAction::rightTwoThirds});
}

// The page applies answers in the order they finish, not the order they were asked for. Both
// callbacks are held so the test can choose that order.
void WindowViewModelsTest::pageLastAnswerToFinishWins()
{
    WindowViewsFixture f;
    f.permissions.holdCompletions = true;
    WindowManagerPageModel page;
    page.setServices(&f.services);
    // Asking for access and reading the state use different calls of the permission service, so
    // their callbacks land in separate lists.
    page.requestPermission();
    page.refreshPermission();
    QCOMPARE(f.permissions.systemAccessRequests, 1);
    // The read finishes first, the request last: the request's answer stands.
    f.permissions.heldStates.takeFirst()(PermissionState::granted);
    QVERIFY(page.isAccessibilityReady());
    // The request started before the read but ends after it, so its denied replaces the granted
    // already on show.
    f.permissions.heldSystemAccess.takeFirst()(PermissionState::denied);
    QCOMPARE(page.permissionState(), PermissionState::denied);

    // An answer arriving after the page is gone is dropped.
    auto gone = std::make_unique<WindowManagerPageModel>();
    gone->setServices(&f.services);
    gone->refreshPermission();
    // Destroys the page while its read is outstanding. The callback must notice this and not touch
    // the freed object.
    gone.reset();
    // The first page's held read was taken earlier, so the front of the list is now the destroyed
    // page's.
    f.permissions.heldStates.takeFirst()(PermissionState::granted);
}

// Tiles follow the order of the WindowAction enum, unlike the grouped menu. That is why the checks
// can use an action's integer value as the tile's index.
void WindowViewModelsTest::pageTilesAndCaptions()
{
    WindowViewsFixture f;
    f.settings->setShortcuts({{QStringLiteral("leftHalf"), leftChord}, {QStringLiteral("nextDisplay"), rightChord}});
    WindowManagerPageModel page;
    page.setServices(&f.services);
    auto tiles = page.tileValues();
    QCOMPARE(tiles.size(), 19);
    QCOMPARE(tiles.first().action, WindowAction::maximize);
    QCOMPARE(tiles.last().action, WindowAction::undo);
    QCOMPARE(tiles.at(int(WindowAction::maximize)).caption, QStringLiteral("No shortcut assigned"));
    QCOMPARE(tiles.at(int(WindowAction::leftHalf)).caption, QStringLiteral("Ctrl+Alt+Left"));
    // The alternate shows Ctrl+Alt+Shift although the stored chord uses Ctrl+Super, so it is not
    // simply the stored chord with Shift added.
    QCOMPARE(tiles.at(int(WindowAction::nextDisplay)).caption, QStringLiteral("Ctrl+Super+Right or Ctrl+Alt+Shift+Right"));
    // The alternate alone never shows.
    QCOMPARE(tiles.at(int(WindowAction::previousDisplay)).caption, QStringLiteral("No shortcut assigned"));

    QSignalSpy tilesChanged(&page, &WindowManagerPageModel::tilesChanged);
    f.settings->setShortcutConflicts({QStringLiteral("maximize")});
    // As in the menu, one change of the conflict set gives one signal.
    QCOMPARE(tilesChanged.count(), 1);
    tiles = page.tileValues();
    // A missing chord in conflict is red all the same.
    QVERIFY(tiles.at(int(WindowAction::maximize)).isConflicted);
    // The same tile read through the roles a view binds to, which have to agree with the values
    // from tileValues().
    QCOMPARE(roleValue(page.tiles(), int(WindowAction::maximize), "windowAction").toString(), QStringLiteral("maximize"));
    QCOMPARE(roleValue(page.tiles(), int(WindowAction::maximize), "title").toString(), title(WindowAction::maximize));
    QVERIFY(roleValue(page.tiles(), int(WindowAction::maximize), "isConflicted").toBool());
    QVERIFY(!tiles.at(int(WindowAction::leftHalf)).isConflicted);
    f.settings->setShortcutConflicts({});
    QVERIFY(!page.tileValues().at(int(WindowAction::maximize)).isConflicted);
}

// Opening the settings leaves the known state as it was; a new answer comes only through a
// refresh.
void WindowViewModelsTest::pageOpenSystemSettingsDoesNotReadAgain()
{
    WindowViewsFixture f;
    WindowManagerPageModel page;
    page.setServices(&f.services);
    page.openSystemSettings();
    QCOMPARE(f.permissions.openedSettings, QList<PermissionKind>{PermissionKind::accessibility});
    QCOMPARE(f.permissions.accessibilityReads, 0);
}

// Expected rectangles in icon units. The interior starts at 2, 2 and is 18 wide and 12 high, and a
// region given in fractions is scaled into it. The right third starts at 2 + 18 * 2/3 = 14 and is
// 6 wide.
void WindowViewModelsTest::snapIconRegions_data()
{
    QTest::addColumn<WindowAction>("action");
    QTest::addColumn<QRectF>("rect");
    QTest::newRow("maximize") << WindowAction::maximize << QRectF(2, 2, 18, 12);
    QTest::newRow("leftHalf") << WindowAction::leftHalf << QRectF(2, 2, 9, 12);
    QTest::newRow("rightHalf") << WindowAction::rightHalf << QRectF(11, 2, 9, 12);
    QTest::newRow("topHalf") << WindowAction::topHalf << QRectF(2, 2, 18, 6);
    QTest::newRow("bottomHalf") << WindowAction::bottomHalf << QRectF(2, 8, 18, 6);
    QTest::newRow("topLeft") << WindowAction::topLeft << QRectF(2, 2, 9, 6);
    QTest::newRow("topRight") << WindowAction::topRight << QRectF(11, 2, 9, 6);
    QTest::newRow("bottomLeft") << WindowAction::bottomLeft << QRectF(2, 8, 9, 6);
    QTest::newRow("bottomRight") << WindowAction::bottomRight << QRectF(11, 8, 9, 6);
    QTest::newRow("leftThird") << WindowAction::leftThird << QRectF(2, 2, 6, 12);
    QTest::newRow("centerThird") << WindowAction::centerThird << QRectF(8, 2, 6, 12);
    QTest::newRow("rightThird") << WindowAction::rightThird << QRectF(14, 2, 6, 12);
    QTest::newRow("leftTwoThirds") << WindowAction::leftTwoThirds << QRectF(2, 2, 12, 12);
    QTest::newRow("rightTwoThirds") << WindowAction::rightTwoThirds << QRectF(8, 2, 12, 12);
    // Inset by 0.18 and sized 0.64 in both directions: x = 2 + 0.18 * 18 = 5.24, width = 0.64 * 18
    // = 11.52, y = 2 + 0.18 * 12 = 4.16, height = 0.64 * 12 = 7.68.
    QTest::newRow("restore") << WindowAction::restore << QRectF(5.24, 4.16, 11.52, 7.68);
    // Inset by 0.22 and sized 0.56: x = 2 + 0.22 * 18 = 5.96 and width = 0.56 * 18 = 10.08, a
    // little smaller than restore.
    QTest::newRow("center") << WindowAction::center << QRectF(5.96, 4.64, 10.08, 6.72);
    // These actions have no fixed place on a screen. The empty rectangle tells the test to expect
    // no region at all.
    QTest::newRow("previousDisplay") << WindowAction::previousDisplay << QRectF();
    QTest::newRow("nextDisplay") << WindowAction::nextDisplay << QRectF();
    QTest::newRow("undo") << WindowAction::undo << QRectF();
}

void WindowViewModelsTest::snapIconRegions()
{
    QFETCH(WindowAction, action);
    QFETCH(QRectF, rect);
    const QVariant filled = WindowSnapIconRegions::filledRect(rawValue(action));
    if (rect.isNull()) {
        // Both ways of asking must agree: no region for the action, and an invalid value for its
        // name.
        QVERIFY(!WindowSnapIconRegions::region(action));
        QVERIFY(!filled.isValid());
        return;
    }
    const QRectF actual = filled.toRectF();
    // Scaled fractions such as 0.18 * 18 are not exact in binary, so the edges are compared with a
    // small tolerance.
    auto near = [](qreal a, qreal b) { return std::abs(a - b) < 1e-9; };
    QVERIFY2(near(actual.x(), rect.x()) && near(actual.y(), rect.y()) && near(actual.width(), rect.width())
                 && near(actual.height(), rect.height()),
             qPrintable(QStringLiteral("%1,%2 %3x%4").arg(actual.x()).arg(actual.y()).arg(actual.width()).arg(actual.height())));
    // Everything stays inside the 18 by 12 interior.
    QVERIFY(actual.right() <= 20 + 1e-9 && actual.bottom() <= 14 + 1e-9);
}

void WindowViewModelsTest::snapIconSmallRegionsStayVisible()
{
    // Scaled, this region would be 0.18 by 0.6 units, and both sides are raised to 2. The origin
    // is not moved: 2 + 0.5 * 18 = 11 and 2 + 0.5 * 12 = 8.
    QCOMPARE(WindowSnapIconRegions::filledRect(QRectF(0.5, 0.5, 0.01, 0.05)), QRectF(11, 8, 2, 2));
    // The thirds meet without gap or overlap.
    const QRectF left = WindowSnapIconRegions::filledRect(*WindowSnapIconRegions::region(WindowAction::leftThird));
    const QRectF centre = WindowSnapIconRegions::filledRect(*WindowSnapIconRegions::region(WindowAction::centerThird));
    const QRectF right = WindowSnapIconRegions::filledRect(*WindowSnapIconRegions::region(WindowAction::rightThird));
    // The shared edges lie at 2 + 6 = 8 and 2 + 12 = 14.
    QCOMPARE(left.right(), centre.left());
    QCOMPARE(centre.right(), right.left());
}

// What the card says in each state. Only granted hides the panel, only requiresRelaunch has a
// label other than the pill's text, and only needsReview shows the build summary. The last three
// states have no note.
void WindowViewModelsTest::cardStateTable_data()
{
    QTest::addColumn<PermissionState>("state");
    QTest::addColumn<QString>("pill");
    QTest::addColumn<bool>("panel");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("note");
    QTest::addColumn<bool>("summary");
    const QString required = QStringLiteral("Touchpad Gestures required");
    QTest::newRow("granted") << PermissionState::granted << QStringLiteral("Touchpad Gestures ready") << false << QString() << QString() << false;
    QTest::newRow("requiresRelaunch") << PermissionState::requiresRelaunch << required << true << QStringLiteral("Touchpad Gestures is on")
                                      << QStringLiteral("Quit and reopen Tavikly to finish applying Touchpad Gestures.") << false;
    QTest::newRow("needsReview") << PermissionState::needsReview << required << true << required
                                 << QStringLiteral("Permission not confirmed yet — tap Request Permission to probe the X server again.")
                                 << true;
    QTest::newRow("denied") << PermissionState::denied << required << true << required
                            << QStringLiteral("Another program already receives touchpad swipes (the X server gives them to one program at a time). "
                                           "Quit it, or turn gestures off.")
                            << false;
    QTest::newRow("notRequested") << PermissionState::notRequested << required << true << required << QString() << false;
    QTest::newRow("restricted") << PermissionState::restricted << required << true << required << QString() << false;
    QTest::newRow("unavailable") << PermissionState::unavailable << required << true << required << QString() << false;
}

void WindowViewModelsTest::cardStateTable()
{
    QFETCH(PermissionState, state);
    QFETCH(QString, pill);
    QFETCH(bool, panel);
    QFETCH(QString, label);
    QFETCH(QString, note);
    QFETCH(bool, summary);
    WindowViewsFixture f;
    // Switched on before the card appears, so the card finds it on and does not react as it would
    // to a switch.
    f.settings->setGestureEnabled(true);
    f.permissions.inputMonitoring = state;
    ShownCard shown(f);
    const TrackpadGesturesCardModel &card = shown.card;
    QCOMPARE(card.statusTitle(), pill);
    QCOMPARE(card.statusTone(), state == PermissionState::granted ? QStringLiteral("positive") : QStringLiteral("caution"));
    QCOMPARE(card.showsPanel(), panel);
    if (panel) {
        QCOMPARE(card.panelLabel(), label);
        QCOMPARE(card.panelLabelIsBlue(), state == PermissionState::requiresRelaunch);
        QCOMPARE(card.panelSymbol(), state == PermissionState::requiresRelaunch ? QStringLiteral("arrow.clockwise")
                                                                                 : QStringLiteral("exclamationmark.triangle.fill"));
    }
    QCOMPARE(card.note(), note);
    QCOMPARE(card.showsBuildSummary(), summary);
    // The build summary is empty unless it is to be shown, so a view may bind to it directly.
    QCOMPARE(card.buildSummary(), summary ? f.permissions.buildSummary : QString());

    // Without gestures nothing but the header is shown, whatever the state.
    f.settings->setGestureEnabled(false);
    // No pending tasks are run first: the panel follows the setting directly.
    QVERIFY(!shown.card.showsPanel());
}

// Pins down what a user sees between the card appearing and its first read, and that appearing
// alone has no side effects.
void WindowViewModelsTest::cardStartsAsNotRequestedUntilItsFirstRead()
{
    WindowViewsFixture f;
    f.settings->setGestureEnabled(true);
    f.permissions.inputMonitoring = PermissionState::granted;
    TrackpadGesturesCardModel card;
    card.setServices(&f.services);
    card.appeared();
    // The read runs as a later task: until then the card shows its initial state.
    QCOMPARE(card.statusTitle(), QStringLiteral("Touchpad Gestures required"));
    QVERIFY(card.showsPanel());
    // These two titles go with a prompt that cannot be shown. Once it can, the second button
    // becomes Open Permissions, as cardSecondButton() checks.
    QCOMPARE(card.primaryButtonTitle(), QStringLiteral("Open Permissions"));
    QCOMPARE(card.secondButtonTitle(), QStringLiteral("Show App in File Manager"));
    f.scheduler.runPending();
    QCOMPARE(card.statusTitle(), QStringLiteral("Touchpad Gestures ready"));
    QVERIFY(!card.showsPanel());
    // Coming on screen reacts to nothing: no request and no module refresh.
    QCOMPARE(f.permissions.requests, 0);
    QCOMPARE(f.moduleRefreshes, 0);
}

// Turning gestures off keeps the modifier and both swipe maps. Turning them on again overwrites
// all three with the defaults, whatever was chosen before.
void WindowViewModelsTest::cardSwitchingOnRestoresDefaults()
{
    WindowViewsFixture f;
    f.permissions.inputMonitoring = PermissionState::granted;
    f.settings->setGestureEnabled(true);
    f.settings->setGestureModifier(KeyChord::command);
    // Choices that differ from the defaults, so a reset can be told apart from settings that were
    // left alone.
    f.settings->setGestureSwipeActions({{SwipeDirection::left, WindowAction::undo}, {SwipeDirection::up, WindowAction::center}});
    f.settings->setGestureSwipeActionsShift({{SwipeDirection::down, WindowAction::maximize}});
    ShownCard shown(f);
    TrackpadGesturesCardModel &card = shown.card;
    QCOMPARE(card.selectedPreset(), GestureModifierPreset::command);

    // Off keeps the choices.
    card.setGestureEnabled(false);
    QCOMPARE(f.settings->gestureModifier(), KeyChord::command);
    QCOMPARE(card.effectiveAction(SwipeDirection::left, false), WindowAction::undo);

    card.setGestureEnabled(true);
    f.scheduler.runPending();
    QCOMPARE(card.selectedPreset(), GestureModifierPreset::control);
    QStringList plain, shifted;
    // The cases come in the order left, right, up, down, which is also the order of the expected
    // titles and of the swipe tiles.
    for (SwipeDirection direction : allCases<SwipeDirection>()) {
        plain << title(card.effectiveAction(direction, false));
        shifted << title(card.effectiveAction(direction, true));
    }
    QCOMPARE(plain, QStringList({"Left Half", "Right Half", "Maximize", "Restore"}));
    QCOMPARE(shifted, QStringList({"Left Third", "Right Third", "Top Half", "Bottom Half"}));
    // effectiveAction() would show a default even for a missing entry, so the storage is read to
    // prove that the defaults were written.
    QCOMPARE(storedSwipes(f.defaults, SettingsKeys::gestureSwipeActions).value(QStringLiteral("up")).toString(), QStringLiteral("maximize"));
    // Each refresh ran after the switch had written the modifier, so the monitor restarts with it.
    QCOMPARE(f.modifierAtRefresh.last(), quint64(KeyChord::control));
}

// Follows one switch-on from start to finish: the deferred reaction, a single request, its answer
// without a banner, the timed re-checks, and switching off again.
void WindowViewModelsTest::cardSwitchOnRequestsOnceWithoutBannerAndRechecks()
{
    using namespace std::chrono_literals;
    WindowViewsFixture f;
    f.permissions.inputMonitoring = PermissionState::notRequested;
    f.permissions.prompt = true;
    ShownCard shown(f);
    TrackpadGesturesCardModel &card = shown.card;
    // The token is compared before and after to see that the card announced a permission change to
    // the rest of the application.
    const QUuid token = f.state.permissionRefreshToken();

    card.setGestureEnabled(true);
    QCOMPARE(f.permissions.requests, 0); // the reactions run after the switch's setter
    f.scheduler.runPending();
    QCOMPARE(f.moduleRefreshes, 1); // the header's reaction
    QVERIFY(f.state.permissionRefreshToken() != token);
    QCOMPARE(f.permissions.requests, 1);
    QVERIFY(card.isRequestingInputMonitoring());

    const QUuid beforeAnswer = f.state.permissionRefreshToken();
    // Changed just before the answer, so the later check on the prompt proves that the card asks
    // again when a request ends.
    f.permissions.prompt = false;
    f.permissions.completeRequest(PermissionState::needsReview, QStringLiteral("Asked."), AppBanner::Style::information);
    QVERIFY(!card.isRequestingInputMonitoring());
    QCOMPARE(card.inputMonitoringState(), PermissionState::needsReview);
    QVERIFY(!card.canShowInputMonitoringPrompt());
    QVERIFY(!f.state.banner()); // the switch's request shows no banner
    // One refresh came from the switch and one from the answer.
    QCOMPARE(f.moduleRefreshes, 2);
    QVERIFY(f.state.permissionRefreshToken() != beforeAnswer);

    // Three re-checks, 0.5 s, 2 s and 5 s apart, then nothing more.
    const int reads = f.permissions.inputMonitoringReads;
    // The scripted answer changes without any signal, so only a timed re-check can find it.
    f.permissions.inputMonitoring = PermissionState::granted;
    f.scheduler.advance(499ms);
    QCOMPARE(f.permissions.inputMonitoringReads, reads);
    f.scheduler.advance(1ms);
    QCOMPARE(f.permissions.inputMonitoringReads, reads + 1);
    QCOMPARE(card.statusTitle(), QStringLiteral("Touchpad Gestures ready"));
    // The delays run one after another: the re-checks fall 0.5 s, 2.5 s and 7.5 s after the
    // answer. Stepping to 1 ms before the first and last of them shows that neither comes early.
    f.scheduler.advance(2s);
    QCOMPARE(f.permissions.inputMonitoringReads, reads + 2);
    f.scheduler.advance(4999ms);
    QCOMPARE(f.permissions.inputMonitoringReads, reads + 2);
    f.scheduler.advance(1ms);
    QCOMPARE(f.permissions.inputMonitoringReads, reads + 3);
    // A long wait shows that the third re-check schedules no further one.
    f.scheduler.advance(60s);
    QCOMPARE(f.permissions.inputMonitoringReads, reads + 3);
    QCOMPARE(f.permissions.requests, 1);

    // Switching off only refreshes.
    card.setGestureEnabled(false);
    f.scheduler.runPending();
    QCOMPARE(f.moduleRefreshes, 3);
    QCOMPARE(f.permissions.requests, 1);
}

// Three states lead to a request: denied, notRequested and needsReview. The others are already
// settled or would gain nothing from asking.
void WindowViewModelsTest::cardSwitchOnWithStateThatNeedsNoRequest_data()
{
    QTest::addColumn<PermissionState>("state");
    QTest::addColumn<bool>("requests");
    for (PermissionState state : allCases<PermissionState>()) {
        const bool asks = state == PermissionState::denied || state == PermissionState::notRequested || state == PermissionState::needsReview;
        QTest::newRow(qPrintable(rawValue(state))) << state << asks;
    }
}

void WindowViewModelsTest::cardSwitchOnWithStateThatNeedsNoRequest()
{
    QFETCH(PermissionState, state);
    QFETCH(bool, requests);
    WindowViewsFixture f;
    ShownCard shown(f);
    // Changed after the card's first read, so the card still holds the old value. The right
    // outcome depends on the switch's reaction reading the state again.
    f.permissions.inputMonitoring = state;
    shown.card.setGestureEnabled(true);
    f.scheduler.runPending();
    // The prompt flag is false here and the request still goes out: unlike the primary button, the
    // switch asks whether or not a prompt can be shown.
    QCOMPARE(f.permissions.requests, requests ? 1 : 0);
    // When no request is made, the card must still have taken over the new state from that read.
    if (!requests)
        QCOMPARE(shown.card.inputMonitoringState(), state);
}

void WindowViewModelsTest::cardIgnoresSwitchChangesWhileNotShown()
{
    WindowViewsFixture f;
    ShownCard shown(f);
    shown.card.disappeared();
    // Written through the settings rather than the card's setter, as another view would do it. A
    // card that has left the screen must not react.
    f.settings->setGestureEnabled(true);
    f.scheduler.runPending();
    QCOMPARE(f.moduleRefreshes, 0);
    QCOMPARE(f.permissions.requests, 0);
}

// Covers how a stored modifier maps to one of the three presets, and what choosing another preset
// changes.
void WindowViewModelsTest::cardModifierMatchingAndChoice()
{
    WindowViewsFixture f;
    f.settings->setGestureEnabled(true);
    f.settings->setGestureModifier(KeyChord::control | KeyChord::option);
    ShownCard shown(f);
    TrackpadGesturesCardModel &card = shown.card;
    // The stored value holds both Ctrl and Alt, and control wins over option.
    QCOMPARE(card.selectedPreset(), GestureModifierPreset::control);
    QCOMPARE(card.swipeCaption(SwipeDirection::left, false), QStringLiteral("Ctrl ← swipe"));
    QCOMPARE(card.swipeCaption(SwipeDirection::up, true), QStringLiteral("Ctrl+Shift ↑ swipe"));
    const QAbstractItemModel *tiles = card.modifierTiles();
    // The rows are control, option and command, in that order.
    QCOMPARE(tiles->rowCount(), 3);
    QCOMPARE(roleValue(tiles, 0, "caption").toString(), QStringLiteral("Ctrl Modifier"));
    QVERIFY(roleValue(tiles, 0, "isSelected").toBool());
    QCOMPARE(roleValue(tiles, 2, "preset").toString(), QStringLiteral("command"));
    QCOMPARE(roleValue(tiles, 2, "title").toString(), QStringLiteral("Super"));
    QCOMPARE(roleValue(tiles, 2, "systemImage").toString(), QStringLiteral("command"));

    const QUuid token = f.state.permissionRefreshToken();
    card.chooseModifier(QStringLiteral("option"));
    // The choice replaces the stored combination; nothing of the earlier Ctrl and Alt pair is
    // kept.
    QCOMPARE(f.settings->gestureModifier(), quint64(KeyChord::option));
    // Unlike the switch, a choice takes effect at once, with no pending tasks to run.
    QCOMPARE(f.moduleRefreshes, 1);
    QVERIFY(f.state.permissionRefreshToken() != token);
    QCOMPARE(card.swipeCaption(SwipeDirection::right, false), QStringLiteral("Alt → swipe"));
    // The model fetched before the choice is still the one in use, so an attached view sees the
    // selection move.
    QVERIFY(roleValue(tiles, 1, "isSelected").toBool());
    QVERIFY(!roleValue(tiles, 0, "isSelected").toBool());
}

// Assigning a swipe changes one entry of one map. The plain set and the Shift set are stored
// apart.
void WindowViewModelsTest::cardSwipeAssignmentWritesOneEntry()
{
    WindowViewsFixture f;
    f.settings->setGestureEnabled(true);
    f.settings->setGestureSwipeActions({{SwipeDirection::left, WindowAction::center}});
    ShownCard shown(f);
    TrackpadGesturesCardModel &card = shown.card;
    // A direction the map lacks shows its default.
    QCOMPARE(card.effectiveAction(SwipeDirection::up, false), WindowAction::maximize);
    QCOMPARE(card.effectiveAction(SwipeDirection::left, false), WindowAction::center);

    card.assignSwipe(QStringLiteral("up"), false, QStringLiteral("topLeft"));
    // Only the picked direction is added. Right and down stay out of the map and keep falling back
    // to their defaults.
    QCOMPARE(f.settings->gestureSwipeActions(),
             (SwipeActionTable{{SwipeDirection::left, WindowAction::center}, {SwipeDirection::up, WindowAction::topLeft}}));
    QCOMPARE(storedSwipes(f.defaults, SettingsKeys::gestureSwipeActions),
             (QJsonObject{{"left", "center"}, {"up", "topLeft"}}));
    QCOMPARE(f.moduleRefreshes, 1);

    // Picking the action already assigned still writes and refreshes.
    f.defaults.remove(SettingsKeys::gestureSwipeActions);
    const QUuid token = f.state.permissionRefreshToken();
    card.assignSwipe(QStringLiteral("up"), false, QStringLiteral("topLeft"));
    // The stored copy was removed just before, so finding both entries again proves that the whole
    // map was written although nothing in it had changed.
    QCOMPARE(storedSwipes(f.defaults, SettingsKeys::gestureSwipeActions).size(), 2);
    QCOMPARE(f.moduleRefreshes, 2);
    QVERIFY(f.state.permissionRefreshToken() != token);

    // The Shift set is its own map.
    card.assignSwipe(QStringLiteral("down"), true, QStringLiteral("nextDisplay"));
    QCOMPARE(f.settings->gestureSwipeActionsShift().value(SwipeDirection::down), WindowAction::nextDisplay);
    // The plain map still has its two entries, so the Shift assignment did not leak into it.
    QCOMPARE(f.settings->gestureSwipeActions().size(), 2);
    // Row 3 is down and row 2 is up, following the order of the direction enum.
    QCOMPARE(roleValue(card.shiftSwipeTiles(), 3, "direction").toString(), QStringLiteral("down"));
    QCOMPARE(roleValue(card.shiftSwipeTiles(), 3, "assignedAction").toString(), QStringLiteral("nextDisplay"));
    QVERIFY(roleValue(card.shiftSwipeTiles(), 3, "includesShift").toBool());
    QCOMPARE(roleValue(card.swipeTiles(), 2, "assignedAction").toString(), QStringLiteral("topLeft"));
}

void WindowViewModelsTest::cardNotificationsOnlyForInputMonitoring()
{
    WindowViewsFixture f;
    ShownCard shown(f);
    QSignalSpy tilesChanged(&shown.card, &TrackpadGesturesCardModel::tilesChanged);
    // The baseline is taken after the card's first read, so later counts show only what the
    // notifications cause.
    const int reads = f.permissions.inputMonitoringReads;
    f.permissions.notify(PermissionKind::screenRecording);
    f.permissions.notify(PermissionKind::accessibility);
    // The read is deferred, so pending tasks have to run before an unchanged count means anything.
    f.scheduler.runPending();
    QCOMPARE(f.permissions.inputMonitoringReads, reads);
    f.permissions.inputMonitoring = PermissionState::denied;
    f.permissions.notify(PermissionKind::inputMonitoring);
    f.scheduler.runPending();
    QCOMPARE(f.permissions.inputMonitoringReads, reads + 1);
    QCOMPARE(shown.card.inputMonitoringState(), PermissionState::denied);
    // Returning to the application reads the state again, since the permission may have been
    // changed elsewhere in the meantime.
    shown.card.applicationBecameActive();
    f.scheduler.runPending();
    QCOMPARE(f.permissions.inputMonitoringReads, reads + 2);
    // Reading a state leaves the tiles alone, so an open picker stays open.
    QCOMPARE(tilesChanged.count(), 0);
}

// The button does one of two things depending on whether the prompt can be shown: open the
// settings with an explaining banner, or make a request whose answer becomes the banner.
void WindowViewModelsTest::cardPrimaryButton()
{
    using namespace std::chrono_literals;
    WindowViewsFixture f;
    f.settings->setGestureEnabled(true);
    f.permissions.inputMonitoring = PermissionState::denied;
    ShownCard shown(f);
    TrackpadGesturesCardModel &card = shown.card;

    // The prompt can no longer be shown: open the settings, say so, and re-check three times.
    card.pressPrimaryButton();
    QCOMPARE(f.permissions.openedSettings, QList<PermissionKind>{PermissionKind::inputMonitoring});
    QVERIFY(f.state.banner());
    QCOMPARE(f.state.banner()->message, QStringLiteral("Showed how Touchpad Gestures is granted on this desktop."));
    QCOMPARE(f.state.banner()->style, AppBanner::Style::information);
    QCOMPARE(f.permissions.requests, 0);
    const int reads = f.permissions.inputMonitoringReads;
    // Long enough for all three re-checks, the last of which is due at 7.5 s.
    f.scheduler.advance(8s);
    QCOMPARE(f.permissions.inputMonitoringReads, reads + 3);

    // The prompt can be shown: ask, with the answer as a banner.
    f.permissions.prompt = true;
    // The card has to learn that the prompt is available now, and checkAgain() reads that. With
    // the state still denied it also sends a request, which is answered before the button is
    // pressed.
    card.checkAgain();
    QCOMPARE(f.permissions.requests, 1);
    f.permissions.completeRequest(PermissionState::denied, QStringLiteral("Still off."), AppBanner::Style::error);
    card.pressPrimaryButton();
    QCOMPARE(f.permissions.requests, 2);
    QVERIFY(card.isRequestingInputMonitoring());
    f.permissions.completeRequest(PermissionState::granted, QStringLiteral("Touchpad Gestures is on."), AppBanner::Style::success);
    QCOMPARE(f.state.banner()->message, QStringLiteral("Touchpad Gestures is on."));
    QCOMPARE(f.state.banner()->style, AppBanner::Style::success);
    QVERIFY(!card.isRequestingInputMonitoring());
    // The granted answer is applied directly, without waiting for a re-check.
    QVERIFY(!card.showsPanel());
}

// The second button shows the application in the file manager while no prompt is possible, and
// opens the settings once one is. Its re-checks match the primary button's, but it shows no
// banner.
void WindowViewModelsTest::cardSecondButton()
{
    using namespace std::chrono_literals;
    WindowViewsFixture f;
    f.settings->setGestureEnabled(true);
    ShownCard shown(f);
    shown.card.pressSecondButton();
    QCOMPARE(f.permissions.reveals, 1);
    QVERIFY(f.permissions.openedSettings.isEmpty());

    f.permissions.prompt = true;
    shown.card.checkAgain();
    f.permissions.completeRequest(PermissionState::denied, QStringLiteral("No."), AppBanner::Style::error);
    // Clears the banner of the answered request, so the later check shows that the button itself
    // raises none.
    f.state.dismissBanner();
    // Lets any re-check still due run out first, so the three counted below belong to the button
    // alone.
    f.scheduler.advance(10s);
    const int reads = f.permissions.inputMonitoringReads;
    QCOMPARE(shown.card.secondButtonTitle(), QStringLiteral("Open Permissions"));
    shown.card.pressSecondButton();
    QCOMPARE(f.permissions.openedSettings, QList<PermissionKind>{PermissionKind::inputMonitoring});
    QVERIFY(!f.state.banner());
    f.scheduler.advance(10s);
    QCOMPARE(f.permissions.inputMonitoringReads, reads + 3);
}

// checkAgain() reads the state at once and sends a request only if the permission is still missing
// and the prompt can be shown.
void WindowViewModelsTest::cardCheckAgain()
{
    WindowViewsFixture f;
    f.settings->setGestureEnabled(true);
    ShownCard shown(f);
    QVERIFY(shown.card.showsPanel());
    // Granted meanwhile: only a refresh, and the panel goes.
    f.permissions.inputMonitoring = PermissionState::granted;
    // The prompt is available here, so the missing request is due to the granted state alone.
    f.permissions.prompt = true;
    shown.card.checkAgain();
    QCOMPARE(f.permissions.requests, 0);
    QVERIFY(!shown.card.showsPanel());
    // Not granted and the prompt can still be shown: the request follows, with its banner.
    f.permissions.inputMonitoring = PermissionState::notRequested;
    shown.card.checkAgain();
    QCOMPARE(f.permissions.requests, 1);
    f.permissions.completeRequest(PermissionState::denied, QStringLiteral("Denied."), AppBanner::Style::error);
    QCOMPARE(f.state.banner()->message, QStringLiteral("Denied."));
}

// The effects on the whole application must not depend on the card that started the request still
// being there.
void WindowViewModelsTest::cardRequestOutlivesTheCard()
{
    using namespace std::chrono_literals;
    WindowViewsFixture f;
    f.permissions.prompt = true;
    auto card = std::make_unique<TrackpadGesturesCardModel>();
    card->setServices(&f.services);
    card->appeared();
    f.scheduler.runPending();
    card->pressPrimaryButton();
    // Destroyed while its request is held. The callback may use the shared services afterwards,
    // but not the card.
    card.reset();
    // The request ends after the card left: its banner and module refresh still happen.
    f.permissions.completeRequest(PermissionState::granted, QStringLiteral("Done."), AppBanner::Style::success);
    QCOMPARE(f.state.banner()->message, QStringLiteral("Done."));
    QCOMPARE(f.moduleRefreshes, 1);
    // Runs whatever is still scheduled; a re-check that reached for the destroyed card would show
    // up here.
    f.scheduler.advance(10s);
}

// Shift adds a part to both the identifier and the spoken label, so the two tiles for one
// direction stay distinct.
void WindowViewModelsTest::swipeTileIdentity_data()
{
    QTest::addColumn<SwipeDirection>("direction");
    QTest::addColumn<bool>("shift");
    QTest::addColumn<QString>("identifier");
    QTest::addColumn<QString>("label");
    QTest::newRow("left") << SwipeDirection::left << false << QStringLiteral("gesture-swipe-left") << QStringLiteral("Left swipe");
    QTest::newRow("up") << SwipeDirection::up << false << QStringLiteral("gesture-swipe-up") << QStringLiteral("Up swipe");
    QTest::newRow("shift up") << SwipeDirection::up << true << QStringLiteral("gesture-swipe-shift-up") << QStringLiteral("Shift Up swipe");
    QTest::newRow("shift down") << SwipeDirection::down << true << QStringLiteral("gesture-swipe-shift-down") << QStringLiteral("Shift Down swipe");
}

void WindowViewModelsTest::swipeTileIdentity()
{
    QFETCH(SwipeDirection, direction);
    QFETCH(bool, shift);
    QFETCH(QString, identifier);
    QFETCH(QString, label);
    SwipeAssignmentModel tile;
    // The tile takes raw enum names, as QML would pass them, and works out the identifier, label
    // and title from them.
    tile.setDirectionName(rawValue(direction));
    tile.setIncludesShift(shift);
    tile.setActionName(QStringLiteral("rightThird"));
    QCOMPARE(tile.identifier(), identifier);
    QCOMPARE(tile.accessibleLabel(), label);
    QCOMPARE(tile.title(), QStringLiteral("Right Third"));
}

// The picker lists the actions in enum order, so maximize comes first, undo last, and an action's
// integer value is its row.
void WindowViewModelsTest::swipePickerListsEveryActionAndChecksTheCurrent()
{
    SwipeAssignmentModel tile;
    tile.setActionName(QStringLiteral("undo"));
    QAbstractItemModel *rows = tile.pickerRows();
    // Also watches the later change of action, when the mark moves from one row to another.
    QAbstractItemModelTester tester(rows, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QCOMPARE(rows->rowCount(), 19);
    QStringList titles;
    QStringList checked;
    for (int row = 0; row < rows->rowCount(); ++row) {
        titles << roleValue(rows, row, "title").toString();
        if (roleValue(rows, row, "isCurrent").toBool())
            checked << roleValue(rows, row, "action").toString();
    }
    // A list with one entry proves that the current action is marked and that no other row is.
    QCOMPARE(checked, QStringList{QStringLiteral("undo")});
    QCOMPARE(roleValue(rows, 0, "action").toString(), QStringLiteral("maximize"));
    QVERIFY(titles.contains(QStringLiteral("Previous Display")));
    QVERIFY(titles.contains(QStringLiteral("Next Display")));
    QCOMPARE(titles.last(), QStringLiteral("Undo Window Move"));

    // Another action moves the mark.
    tile.setActionName(QStringLiteral("center"));
    // The last row is undo, which carried the mark before.
    QVERIFY(!roleValue(rows, rows->rowCount() - 1, "isCurrent").toBool());
    QVERIFY(roleValue(rows, int(WindowAction::center), "isCurrent").toBool());
}

// The label drops the fraction, so 12.7 gives 12, and keeps to the range 0 to 32. Infinities end
// at the nearer limit, and a value that is not a number counts as 0.
void WindowViewModelsTest::settingsGapLabel_data()
{
    QTest::addColumn<double>("gap");
    QTest::addColumn<QString>("label");
    QTest::newRow("default") << 8.0 << QStringLiteral("8 px");
    QTest::newRow("fraction") << 12.7 << QStringLiteral("12 px");
    QTest::newRow("zero") << 0.0 << QStringLiteral("0 px");
    QTest::newRow("negative") << -3.5 << QStringLiteral("0 px");
    QTest::newRow("above range") << 400.0 << QStringLiteral("32 px");
    QTest::newRow("nan") << std::numeric_limits<double>::quiet_NaN() << QStringLiteral("0 px");
    QTest::newRow("infinity") << std::numeric_limits<double>::infinity() << QStringLiteral("32 px");
    QTest::newRow("minus infinity") << -std::numeric_limits<double>::infinity() << QStringLiteral("0 px");
}

void WindowViewModelsTest::settingsGapLabel()
{
    QFETCH(double, gap);
    QFETCH(QString, label);
    WindowViewsFixture f;
    // Stored before the model is connected, so the model has to cope with whatever value it finds
    // in the settings.
    f.settings->setWindowGap(gap);
    WindowManagerSettingsModel model;
    model.setServices(&f.services);
    QCOMPARE(model.gapLabel(), label);
    QVERIFY(model.gap() >= 0 && model.gap() <= 32);
}

void WindowViewModelsTest::settingsSliderWritesWithinItsRange()
{
    WindowViewsFixture f;
    WindowManagerSettingsModel model;
    model.setServices(&f.services);
    QSignalSpy changed(&model, &WindowManagerSettingsModel::gapChanged);
    model.setGap(20);
    QCOMPARE(f.settings->windowGap(), 20.0);
    QCOMPARE(model.gapLabel(), QStringLiteral("20 px"));
    model.setGap(99);
    // The limit is applied before storing, so 99 is saved as 32 and not merely displayed as such.
    QCOMPARE(f.settings->windowGap(), 32.0);
    // One signal for each of the two changes, 20 and 32.
    QCOMPARE(changed.count(), 2);
}

// Checks the addresses and menu entry the module hands to the application, and that each address
// leads to a file built into the program.
void WindowViewModelsTest::moduleViews()
{
    EnvironmentFixture host;
    AppEnvironment &environment = host.make();
    WindowManagerModule module;
    const QString prefix = QStringLiteral("qrc:/qt/qml/Tavikly/Windows/views/");
    QCOMPARE(module.pageView(), std::optional(QUrl(prefix + QStringLiteral("WindowManagerView.qml"))));
    QCOMPARE(module.settingsView(), std::optional(QUrl(prefix + QStringLiteral("WindowManagerSettingsSection.qml"))));
    QCOMPARE(module.dashboardAccessory(environment), std::optional(QUrl(prefix + QStringLiteral("WindowManagerDashboardView.qml"))));
    const auto sections = module.menuSections(environment, MenuBarActions{});
    QCOMPARE(sections.size(), 1);
    QCOMPARE(sections.first().id, QStringLiteral("windows.shortcuts"));
    QCOMPARE(sections.first().order, 20);
    QCOMPARE(sections.first().title, QStringLiteral("Windows"));
    QVERIFY(!sections.first().isCompact);
    QVERIFY(!sections.first().morePanel);
    QCOMPARE(sections.first().content, QUrl(prefix + QStringLiteral("WindowsMenuSection.qml")));
    // A qrc address is opened as a file by putting a colon before its path: qrc:/qt/qml/x becomes
    // :/qt/qml/x. A renamed or unlisted QML file therefore fails here rather than when the view
    // loads.
    for (const QUrl &url : {*module.pageView(), *module.settingsView(), *module.dashboardAccessory(environment), sections.first().content})
        QVERIFY2(QFile::exists(QLatin1Char(':') + url.path()), qPrintable(url.toString()));
}

// Only models are tested and no window is created, so the plain core application is enough and no
// display is needed.
QTEST_GUILESS_MAIN(WindowViewModelsTest)
#include "WindowViewModelsTest.moc"
