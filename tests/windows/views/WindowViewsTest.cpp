// SPDX-License-Identifier: GPL-3.0-or-later
#include "FakeWindowPermissions.h"
#include "QmlHarness.h"
#include "QmlTesting.h"
#include "TToken.h"

#include <QPointer>
#include <QQmlContext>
#include <QQmlProperty>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

// Loads the window management QML views against a fixture of fake services and checks what they
// show and what they do with it. A test sets up its fixture, publishes the fixture's services to
// QML as testServices, loads a snippet, then clicks items and reads back their properties, grabbed
// pixels and the fixture's records. The icon test alone needs no fixture. Items are found by
// objectName, so renaming one in the QML breaks the lookups here. Tests share no state: fixture
// and harness are locals, and the harness is declared last so that its QML objects go before the
// services they point to.
Q_DECLARE_METATYPE(AppearancePreference)

namespace
{
// Anything other than dark counts as light, which covers the two rows that addAppearanceRows()
// supplies.
ColorScheme schemeOf(AppearancePreference preference)
{
    return preference == AppearancePreference::dark ? ColorScheme::dark : ColorScheme::light;
}

// Makes a test run twice, once in each appearance. The column's name and type must match the
// QFETCH line in the tests that use these rows.
void addAppearanceRows()
{
    QTest::addColumn<AppearancePreference>("preference");
    QTest::newRow("light") << AppearancePreference::light;
    QTest::newRow("dark") << AppearancePreference::dark;
}

// Searches from the window's content item, so it reaches items anywhere in the loaded scene.
// Callers that need the item to exist check the result themselves.
QQuickItem *findIn(QmlHarness &harness, const QString &objectName)
{
    return findItem(harness.window()->contentItem(), objectName);
}

// Needs a tile that holds an actionTileCaption item, as the result of the search is used directly.
QString captionOf(QQuickItem *tile)
{
    return findItem(tile, QStringLiteral("actionTileCaption"))->property("text").toString();
}

// Sends a real press and release to the window at the item's centre, rounded to whole pixels. The
// event goes to whatever lies at that point, so the item must be inside the window and not
// covered. That also makes it fit for showing that a disabled tile ignores clicks.
void click(QmlHarness &harness, QQuickItem *item)
{
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QTest::mouseClick(harness.window(), Qt::LeftButton, {}, centre.toPoint());
}

// A missing item counts as not visible, so a negative check passes whether the view hides the item
// or never creates it. It passes for a misspelt name too, so keep the names in step with the QML.
// isVisible() is also false when a parent is hidden.
bool visibleIn(QQuickItem *item)
{
    return item && item->isVisible();
}

//! The fixture with shortcuts for a few actions, one of them in conflict.
void seedShortcuts(WindowViewsFixture &f)
{
    // Each entry pairs an action's identifier with a key code and its modifiers; leftHalf's 123
    // with control and option is shown as Ctrl+Alt+Left. The undo action is left out on purpose of
    // the checks that expect an action without a shortcut.
    f.settings->setShortcuts({{QStringLiteral("leftHalf"), {123, KeyChord::control | KeyChord::option}},
                              {QStringLiteral("rightHalf"), {124, KeyChord::control | KeyChord::option}},
                              {QStringLiteral("maximize"), {36, KeyChord::control | KeyChord::option}},
                              {QStringLiteral("nextDisplay"), {124, KeyChord::control | KeyChord::command}},
                              {QStringLiteral("topHalf"), {126, KeyChord::control | KeyChord::option}}});
    // The conflict is declared here and does not come from the chords: topHalf's 126 appears only
    // once in the list above.
    f.settings->setShortcutConflicts({QStringLiteral("topHalf")});
}
} // namespace

// Qt Test finds the tests through the private slots and pairs a test with its rows by the _data
// suffix, so managerPage and gesturesCard run once per appearance and the others run once.
class WindowViewsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void managerPage_data() { addAppearanceRows(); }
    void managerPage();
    void managerPageWithoutAccessibility();
    void gesturesCard_data() { addAppearanceRows(); }
    void gesturesCard();
    void gesturesCardOff();
    void swipeTilePicker();
    void snapIconDrawsItsRegion();
    void menuSection();
    void dashboardAndSettings();
};

void WindowViewsTest::managerPage()
{
    QFETCH(AppearancePreference, preference);
    const ColorScheme scheme = schemeOf(preference);
    WindowViewsFixture f;
    seedShortcuts(f);
    f.permissions.accessibility = PermissionState::granted;
    f.permissions.inputMonitoring = PermissionState::granted;
    f.settings->setGestureEnabled(true);
    QmlHarness harness;
    harness.setPreference(preference);
    // The engine does not take ownership of the services. The name has to be set before load(),
    // because the snippet's binding looks it up while the view is being created.
    harness.engine().rootContext()->setContextProperty(QStringLiteral("testServices"), &f.services);
    QVERIFY(harness.load(QStringLiteral("WindowManagerView { services: testServices }"), QSize(820, 1000)));
    // Pending scheduler work is run before the grab, so that the picture and the checks below see
    // its outcome.
    f.scheduler.runPending();
    // The pixel checks further down read this picture, which is taken before the click at the end
    // of the test.
    const QImage image = harness.grabAndSave(QStringLiteral("WindowManagerView"));

    QCOMPARE(harness.root()->property("title").toString(), QStringLiteral("Window Manager"));
    QCOMPARE(findIn(harness, QStringLiteral("windowManagerStatusPill"))->property("title").toString(), QStringLiteral("Accessibility ready"));
    QVERIFY(!visibleIn(findIn(harness, QStringLiteral("windowManagerAccessibilityCard"))));

    // The tiles show their shortcut texts; the one in conflict is red.
    QQuickItem *leftHalf = findIn(harness, QStringLiteral("windowManagerTile-leftHalf"));
    QQuickItem *nextDisplay = findIn(harness, QStringLiteral("windowManagerTile-nextDisplay"));
    QQuickItem *undo = findIn(harness, QStringLiteral("windowManagerTile-undo"));
    QQuickItem *topHalf = findIn(harness, QStringLiteral("windowManagerTile-topHalf"));
    QVERIFY(leftHalf && nextDisplay && undo && topHalf);
    QCOMPARE(captionOf(leftHalf), QStringLiteral("Ctrl+Alt+Left"));
    // Only Ctrl+Super+Right comes from seedShortcuts(); the second chord is added to the caption
    // on top of it. This makes the caption long enough to serve for the width check below.
    QCOMPARE(captionOf(nextDisplay), QStringLiteral("Ctrl+Super+Right or Ctrl+Alt+Shift+Right"));
    QCOMPARE(captionOf(undo), QStringLiteral("No shortcut assigned"));
    // A long caption stays inside its tile, never over the next one.
    QQuickItem *longCaption = findItem(nextDisplay, QStringLiteral("actionTileCaption"));
    // contentWidth is the width of the text itself, which can be larger than the width of the item
    // holding it, so comparing item widths would miss an overflow. A caption starting at x = 12
    // with 150 of text ends at 162 in the tile, and that must not exceed the tile's width.
    const qreal captionEnd = longCaption->mapToItem(nextDisplay, QPointF(longCaption->property("contentWidth").toReal(), 0)).x();
    QVERIFY2(captionEnd <= nextDisplay->width(), qPrintable(QStringLiteral("%1 > %2").arg(captionEnd).arg(nextDisplay->width())));
    QCOMPARE(findItem(topHalf, QStringLiteral("actionTileCaption"))->property("color").value<QColor>(), TToken::critical().color(scheme));
    QCOMPARE(findItem(leftHalf, QStringLiteral("actionTileCaption"))->property("color").value<QColor>(), TColor::textSecondary().color(scheme));
    QVERIFY(leftHalf->isEnabled());

    // Tiles in the actions' order, the gestures card after the grid.
    QQuickItem *maximize = findIn(harness, QStringLiteral("windowManagerTile-maximize"));
    // Positions are mapped to the scene so that items with different parents can be compared.
    // Equal heights are allowed here, as both tiles may share a row, while restore must lie
    // strictly further right than maximize.
    QVERIFY(maximize->mapToScene({0, 0}).y() <= leftHalf->mapToScene({0, 0}).y());
    QVERIFY(maximize->mapToScene({0, 0}).x() < findIn(harness, QStringLiteral("windowManagerTile-restore"))->mapToScene({0, 0}).x());
    QQuickItem *grid = findIn(harness, QStringLiteral("windowManagerActionGrid"));
    QQuickItem *card = findIn(harness, QStringLiteral("trackpadGesturesCard"));
    // Mapping the point at the grid's full height gives its bottom edge. A grid at y = 100 that is
    // 400 high ends at 500, so the card has to start below 500.
    QVERIFY(card->mapToScene({0, 0}).y() > grid->mapToScene({0, grid->height()}).y());

    // The pictures: the maximise region fills its outline in the accent; the left half leaves
    // the right of its outline empty; undo shows its symbol.
    const QColor accent = TColor::accentText().color(scheme);
    QQuickItem *maximizeIcon = findItem(maximize, QStringLiteral("snapIconOutline"));
    // Points are given in the outline's own coordinates. The last number is how far the colours
    // may differ.
    VERIFY_COLOR(QmlHarness::pixel(image, maximizeIcon, {11, 8}), accent, 12);
    QQuickItem *leftIcon = findItem(leftHalf, QStringLiteral("snapIconOutline"));
    VERIFY_COLOR(QmlHarness::pixel(image, leftIcon, {6, 8}), accent, 12);
    // For a check that colours differ, a larger number is the stricter one: 40 demands a clear
    // difference from the accent, not just a slight shade.
    QVERIFY(!sameColor(QmlHarness::pixel(image, leftIcon, {16, 8}), accent, 40));
    QVERIFY(visibleIn(findItem(undo, QStringLiteral("snapIconSymbol"))));
    QVERIFY(!visibleIn(findItem(undo, QStringLiteral("snapIconOutline"))));

    // A click performs the tile's action, as its hot key would.
    click(harness, findItem(nextDisplay, QStringLiteral("actionTileButton")));
    // Comparing the whole list shows that the click performed this action exactly once and that
    // nothing earlier in the test performed another.
    QCOMPARE(f.performed, QList<WindowAction>{WindowAction::nextDisplay});
}

void WindowViewsTest::managerPageWithoutAccessibility()
{
    WindowViewsFixture f;
    f.permissions.accessibility = PermissionState::denied;
    QmlHarness harness;
    harness.engine().rootContext()->setContextProperty(QStringLiteral("testServices"), &f.services);
    QVERIFY(harness.load(QStringLiteral("WindowManagerView { services: testServices }"), QSize(820, 900)));
    const QImage image = harness.grabAndSave(QStringLiteral("WindowManagerViewWithoutAccessibility"));
    QCOMPARE(findIn(harness, QStringLiteral("windowManagerStatusPill"))->property("title").toString(), QStringLiteral("Permission required"));
    QCOMPARE(findIn(harness, QStringLiteral("windowManagerStatusPill"))->property("tone").toString(), QStringLiteral("caution"));
    QVERIFY(visibleIn(findIn(harness, QStringLiteral("windowManagerAccessibilityCard"))));
    QQuickItem *leftHalf = findIn(harness, QStringLiteral("windowManagerTile-leftHalf"));
    QVERIFY(!leftHalf->isEnabled());
    // The click lands on the disabled tile's centre, and the empty list shows that it went no
    // further.
    click(harness, leftHalf);
    QVERIFY(f.performed.isEmpty());
    // The disabled tiles look disabled: the maximise picture, drawn in the accent on an
    // enabled tile, is faded towards the page.
    const QColor accent = TColor::accentText().color(harness.appearance().colorScheme());
    QQuickItem *maximizeIcon = findItem(findIn(harness, QStringLiteral("windowManagerTile-maximize")), QStringLiteral("snapIconOutline"));
    QVERIFY(!sameColor(QmlHarness::pixel(image, maximizeIcon, {11, 8}), accent, 40));

    click(harness, findIn(harness, QStringLiteral("windowManagerRequestPermission")));
    QCOMPARE(f.permissions.systemAccessRequests, 1);
    click(harness, findIn(harness, QStringLiteral("windowManagerOpenSystemSettings")));
    QCOMPARE(f.permissions.openedSettings, QList<PermissionKind>{PermissionKind::accessibility});

    // Granted in the settings, then "Check Again": the card goes and the tiles come alive.
    f.permissions.accessibility = PermissionState::granted;
    // The new state is in place before the click, as the click is what makes the page check again.
    // The tiles must be kept and not rebuilt by that check, because leftHalf and maximizeIcon are
    // plain pointers used again after it.
    click(harness, findIn(harness, QStringLiteral("windowManagerCheckAgain")));
    QVERIFY(!visibleIn(findIn(harness, QStringLiteral("windowManagerAccessibilityCard"))));
    QVERIFY(leftHalf->isEnabled());
    // A new grab is needed, as the earlier picture still holds the faded tile.
    VERIFY_COLOR(QmlHarness::pixel(harness.grab(), maximizeIcon, {11, 8}), accent, 12);
}

void WindowViewsTest::gesturesCard()
{
    QFETCH(AppearancePreference, preference);
    const ColorScheme scheme = schemeOf(preference);
    WindowViewsFixture f;
    f.settings->setGestureEnabled(true);
    // This state, together with the prompt flag, leads to the panel with a request button and a
    // second button that opens the permissions.
    f.permissions.inputMonitoring = PermissionState::needsReview;
    f.permissions.prompt = true;
    QmlHarness harness;
    harness.setPreference(preference);
    harness.engine().rootContext()->setContextProperty(QStringLiteral("testServices"), &f.services);
    // The card stands on a surface-coloured rectangle with 20 pixels on each side, which makes it
    // 780 wide in the 820 window.
    QVERIFY(harness.load(QStringLiteral(R"(
        Rectangle { color: TToken.surface
            TrackpadGesturesCard { objectName: "card"; x: 20; y: 20; width: parent.width - 40; services: testServices }
        })"), QSize(820, 760)));
    f.scheduler.runPending();
    const QImage image = harness.grabAndSave(QStringLiteral("TrackpadGesturesCard"));

    QCOMPARE(findIn(harness, QStringLiteral("gesturesStatusPill"))->property("title").toString(), QStringLiteral("Touchpad Gestures required"));
    QQuickItem *panel = findIn(harness, QStringLiteral("inputMonitoringPanel"));
    QVERIFY(visibleIn(panel));
    // The build summary is shown as it is, markup included.
    QCOMPARE(findIn(harness, QStringLiteral("inputMonitoringBuildSummary"))->property("text").toString(), f.permissions.buildSummary);
    QCOMPARE(findIn(harness, QStringLiteral("inputMonitoringPrimaryButton"))->property("text").toString(), QStringLiteral("Request Permission"));
    QCOMPARE(findIn(harness, QStringLiteral("inputMonitoringSecondButton"))->property("text").toString(), QStringLiteral("Open Permissions"));
    // The panel: the caution colour at 12 % over the surface.
    const QColor caution = TColor::caution().color(scheme);
    const QColor surface = TToken::surface().color(scheme);
    // Blends each channel as top times alpha plus bottom times the rest, giving an opaque colour.
    // With alpha 0.12, a top channel of 1.0 over 0.5 gives 0.12 + 0.44 = 0.56.
    auto mix = [](const QColor &top, double alpha, const QColor &bottom) {
        return QColor::fromRgbF(top.redF() * alpha + bottom.redF() * (1 - alpha), top.greenF() * alpha + bottom.greenF() * (1 - alpha),
                                top.blueF() * alpha + bottom.blueF() * (1 - alpha));
    };
    // Samples 8 pixels in from the panel's top right corner, a spot where only the background is
    // expected. The x is worked out from the panel's width, so it follows the layout.
    VERIFY_COLOR(QmlHarness::pixel(image, panel, {panel->width() - 8, 8}), mix(caution, 0.12, surface), 6);

    // The swipe tiles of both sets carry their identifiers, labels and captions.
    QQuickItem *up = findIn(harness, QStringLiteral("gesture-swipe-up"));
    QQuickItem *shiftUp = findIn(harness, QStringLiteral("gesture-swipe-shift-up"));
    QVERIFY(up && shiftUp);
    QCOMPARE(accessibleName(up), QStringLiteral("Up swipe"));
    QCOMPARE(accessibleName(shiftUp), QStringLiteral("Shift Up swipe"));
    // The test assigns no swipes itself, so these titles are the starting assignments of the two
    // sets.
    QCOMPARE(up->property("title").toString(), QStringLiteral("Maximize"));
    QCOMPARE(captionOf(up), QStringLiteral("Ctrl ↑ swipe"));
    QCOMPARE(shiftUp->property("title").toString(), QStringLiteral("Top Half"));
    QCOMPARE(captionOf(shiftUp), QStringLiteral("Ctrl+Shift ↑ swipe"));
    QVERIFY(findIn(harness, QStringLiteral("gesturesModifier-control"))->property("isSelected").toBool());

    // Choosing a modifier stores it and recaptions the swipes.
    click(harness, findIn(harness, QStringLiteral("gesturesModifier-command")));
    // The flag is cast because QCOMPARE wants both sides to have the same type.
    QCOMPARE(f.settings->gestureModifier(), quint64(KeyChord::command));
    QCOMPARE(captionOf(findIn(harness, QStringLiteral("gesture-swipe-left"))), QStringLiteral("Super ← swipe"));
    QCOMPARE(f.moduleRefreshes, 1);

    // The primary button asks; it is disabled while the request runs.
    QQuickItem *primary = findIn(harness, QStringLiteral("inputMonitoringPrimaryButton"));
    click(harness, primary);
    // The count runs from the start of the test, so a request made while loading with gestures
    // already on would make it 2.
    QCOMPARE(f.permissions.requests, 1);
    QVERIFY(!primary->isEnabled());
    QVERIFY(visibleIn(findIn(harness, QStringLiteral("inputMonitoringProgress"))));
    // The fake keeps the request open until this call, which is what lets the lines above observe
    // the disabled button and the progress item.
    f.permissions.completeRequest(PermissionState::granted, QStringLiteral("Granted."), AppBanner::Style::success);
    QVERIFY(!visibleIn(panel));
    QCOMPARE(findIn(harness, QStringLiteral("gesturesStatusPill"))->property("title").toString(), QStringLiteral("Touchpad Gestures ready"));
}

void WindowViewsTest::gesturesCardOff()
{
    WindowViewsFixture f;
    f.permissions.inputMonitoring = PermissionState::denied;
    QmlHarness harness;
    harness.engine().rootContext()->setContextProperty(QStringLiteral("testServices"), &f.services);
    QVERIFY(harness.load(QStringLiteral(R"(
        Item { TrackpadGesturesCard { width: parent.width; services: testServices } })"), QSize(700, 300)));
    f.scheduler.runPending();
    QVERIFY(visibleIn(findIn(harness, QStringLiteral("gesturesTitle"))));
    QVERIFY(visibleIn(findIn(harness, QStringLiteral("gesturesSubtitle"))));
    QQuickItem *toggle = findIn(harness, QStringLiteral("gesturesEnabledSwitch"));
    QVERIFY(visibleIn(toggle));
    QCOMPARE(accessibleName(toggle), QStringLiteral("Enable"));
    // These parts must not show while gestures are off; the title, subtitle and switch checked
    // above stay. The name doubles as the failure message, so a failing pass of the loop can be
    // told apart.
    for (const char *name : {"gesturesStatusPill", "inputMonitoringPanel", "gesturesModifierGrid", "gesturesSwipeGrid", "gesturesShiftSwipeGrid"})
        QVERIFY2(!visibleIn(findIn(harness, QLatin1String(name))), name);

    // Switching on through the switch asks for Input Monitoring once, without a banner.
    click(harness, toggle);
    QVERIFY(f.settings->gestureEnabled());
    // The requests are counted only after pending work has run, so one that was put off to the
    // scheduler is included.
    f.scheduler.runPending();
    QCOMPARE(f.permissions.requests, 1);
    QVERIFY(visibleIn(findIn(harness, QStringLiteral("gesturesSwipeGrid"))));
}

void WindowViewsTest::swipeTilePicker()
{
    WindowViewsFixture f;
    f.settings->setGestureEnabled(true);
    f.permissions.inputMonitoring = PermissionState::granted;
    QmlHarness harness;
    harness.engine().rootContext()->setContextProperty(QStringLiteral("testServices"), &f.services);
    QVERIFY(harness.load(QStringLiteral(R"(
        Item { TrackpadGesturesCard { width: parent.width; services: testServices } })"), QSize(760, 900)));
    f.scheduler.runPending();

    // A QPointer becomes null when its item is destroyed. Storing a choice may rebuild the tiles,
    // and a plain pointer could then be left dangling.
    QPointer<QQuickItem> tile = findIn(harness, QStringLiteral("gesture-swipe-shift-left"));
    QVERIFY(tile);
    click(harness, findItem(tile, QStringLiteral("actionTileButton")));
    QVERIFY(tile->property("isPicking").toBool());
    harness.grabAndSave(QStringLiteral("SwipeAssignmentPicker"));
    // leftThird is the action the shifted left swipe starts with, so its row alone of these two
    // carries the checkmark.
    QQuickItem *current = findIn(harness, QStringLiteral("swipePickerRow-leftThird"));
    QQuickItem *other = findIn(harness, QStringLiteral("swipePickerRow-topRight"));
    QVERIFY(current && other);
    QVERIFY(visibleIn(findItem(current, QStringLiteral("swipePickerCheckmark"))));
    QVERIFY(!visibleIn(findItem(other, QStringLiteral("swipePickerCheckmark"))));

    click(harness, other);
    // Storing the choice redraws the tiles; a tile that is still there has its picker closed.
    QVERIFY(!tile || !tile->property("isPicking").toBool());
    QCOMPARE(f.settings->gestureSwipeActionsShift().value(SwipeDirection::left), WindowAction::topRight);
    // The plain left swipe keeps leftHalf, which shows that the choice went into the shifted set
    // only.
    QCOMPARE(f.settings->gestureSwipeActions().value(SwipeDirection::left), WindowAction::leftHalf);
    // The tile is looked up again, as the one clicked earlier may be gone.
    QCOMPARE(findIn(harness, QStringLiteral("gesture-swipe-shift-left"))->property("title").toString(), QStringLiteral("Top Right"));
    QCOMPARE(f.moduleRefreshes, 1);
}

void WindowViewsTest::snapIconDrawsItsRegion()
{
    QmlHarness harness;
    // The icons are 24 wide with gaps of 10, so they start at x = 10, 44, 78 and 112 and end at
    // 136, well inside the 200 pixel window.
    QVERIFY(harness.load(QStringLiteral(R"(
        Rectangle { color: "white"
            Row { x: 10; y: 10; spacing: 10; scale: 1
                WindowSnapIcon { objectName: "top"; action: "topHalf"; color: "black" }
                WindowSnapIcon { objectName: "bottom"; action: "bottomHalf"; color: "black" }
                WindowSnapIcon { objectName: "red"; action: "centerThird"; color: "red" }
                WindowSnapIcon { objectName: "undo"; action: "undo"; color: "black" }
            }
        })"), QSize(200, 40)));
    const QImage image = harness.grab();
    QQuickItem *top = findIn(harness, QStringLiteral("top"));
    QQuickItem *bottom = findIn(harness, QStringLiteral("bottom"));
    QQuickItem *red = findIn(harness, QStringLiteral("red"));
    // An icon with a region and one with a symbol take the same space.
    QCOMPARE(top->size(), QSizeF(24, 18));
    QCOMPARE(findIn(harness, QStringLiteral("undo"))->size(), QSizeF(24, 18));
    // Outline at (1, 1) in the frame; regions are measured from the outline's top-left, y downward.
    VERIFY_COLOR(QmlHarness::pixel(image, top, {12, 6}), QColor(Qt::black), 10);
    VERIFY_COLOR(QmlHarness::pixel(image, top, {12, 12.5}), QColor(Qt::white), 10);
    VERIFY_COLOR(QmlHarness::pixel(image, bottom, {12, 12.5}), QColor(Qt::black), 10);
    VERIFY_COLOR(QmlHarness::pixel(image, bottom, {12, 6}), QColor(Qt::white), 10);
    // The container's colour paints both the outline and the region.
    VERIFY_COLOR(QmlHarness::pixel(image, red, {12, 9}), QColor(Qt::red), 10);
    // This point is on the outline's left edge. A thin line can blend with the white beside it,
    // hence the wider limit of 60.
    VERIFY_COLOR(QmlHarness::pixel(image, red, {1.5, 9}), QColor(Qt::red), 60);
    // Between the outline and the centre third the icon stays empty, so the background shows
    // through.
    VERIFY_COLOR(QmlHarness::pixel(image, red, {5, 9}), QColor(Qt::white), 10);
}

void WindowViewsTest::menuSection()
{
    WindowViewsFixture f;
    seedShortcuts(f);
    f.permissions.accessibility = PermissionState::denied;
    QmlHarness harness;
    harness.engine().rootContext()->setContextProperty(QStringLiteral("testServices"), &f.services);
    QVERIFY(harness.load(QStringLiteral(R"(
        Rectangle { color: TToken.surface
            WindowsMenuSection { objectName: "section"; x: 12; y: 12; width: 320; services: testServices }
        })"), QSize(344, 900)));
    harness.grabAndSave(QStringLiteral("WindowsMenuSection"));
    QQuickItem *section = findIn(harness, QStringLiteral("section"));
    // QQuickItem has no openSection member to point to, so the signal is connected by its text
    // signature. The text must match exactly, or the spy records nothing.
    QSignalSpy opened(section, SIGNAL(openSection(QString)));

    QQuickItem *nextDisplay = findIn(harness, QStringLiteral("windowsMenuRow-nextDisplay"));
    QVERIFY(nextDisplay);
    QCOMPARE(accessibleName(nextDisplay), QStringLiteral("Next Display, Ctrl+Super+Right or Ctrl+Alt+Shift+Right"));
    QCOMPARE(findItem(nextDisplay, QStringLiteral("windowsMenuRowShortcut"))->property("tooltip").toString(),
             QStringLiteral("Press Ctrl+Super+Right or Ctrl+Alt+Shift+Right on the focused window"));
    // Without a shortcut the row shows a dash, where the manager page's tile spells it out in
    // words.
    QCOMPARE(findItem(findIn(harness, QStringLiteral("windowsMenuRow-undo")), QStringLiteral("windowsMenuRowShortcut"))->property("text").toString(),
             QStringLiteral("—"));
    // Clicking a row does nothing.
    click(harness, nextDisplay);
    QVERIFY(f.performed.isEmpty());
    // Checked before the links are used, so that the two signals counted below can only come from
    // them.
    QCOMPARE(opened.count(), 0);

    QQuickItem *warning = findIn(harness, QStringLiteral("windowsMenuAccessibilityWarning"));
    QVERIFY(visibleIn(warning));
    click(harness, warning);
    click(harness, findIn(harness, QStringLiteral("windowsMenuOpenManager")));
    QCOMPARE(opened.count(), 2);
    // The spy keeps emissions in order, each as a list of arguments: entry 0 is from the warning
    // and entry 1 from the manager link.
    QCOMPARE(opened.at(0).at(0).toString(), QStringLiteral("permissions"));
    QCOMPARE(opened.at(1).at(0).toString(), QStringLiteral("windows"));

    // Shown again with Accessibility granted: the warning goes.
    f.permissions.accessibility = PermissionState::granted;
    // Hiding and showing the section stands in for reopening the menu, which is when it looks at
    // the permission again.
    section->setVisible(false);
    section->setVisible(true);
    QVERIFY(!visibleIn(warning));
}

void WindowViewsTest::dashboardAndSettings()
{
    WindowViewsFixture f;
    f.settings->setShortcuts({});
    // A fractional gap is used to show that the label drops the fraction: 12.7 appears as 12 px,
    // where rounding would give 13.
    f.settings->setWindowGap(12.7);
    QmlHarness harness;
    harness.engine().rootContext()->setContextProperty(QStringLiteral("testServices"), &f.services);
    QVERIFY(harness.load(QStringLiteral(R"(
        Rectangle { color: TToken.surface
            Column { x: 12; y: 12; width: 400; spacing: 20
                WindowManagerDashboardView { objectName: "dashboard"; width: parent.width; services: testServices }
                WindowManagerSettingsSection { objectName: "settings"; width: parent.width; services: testServices }
            }
        })"), QSize(424, 220)));
    harness.grabAndSave(QStringLiteral("WindowManagerDashboardAndSettings"));
    QStringList buttons;
    // The buttons are found by name, so the comparison covers their texts and not their order on
    // screen.
    for (const char *name : {"leftHalf", "maximize", "rightHalf"}) {
        QQuickItem *button = findIn(harness, QStringLiteral("windowDashboardButton-") + QLatin1String(name));
        QVERIFY2(button, name);
        buttons << button->property("text").toString();
    }
    QCOMPARE(buttons, QStringList({"Left Half", "Maximize", "Right Half"}));
    click(harness, findIn(harness, QStringLiteral("windowDashboardButton-maximize")));
    QCOMPARE(f.performed, QList<WindowAction>{WindowAction::maximize});

    QCOMPARE(findIn(harness, QStringLiteral("windowGapLabel"))->property("text").toString(), QStringLiteral("12 px"));
    QCOMPARE(findIn(harness, QStringLiteral("windowSettingsTitle"))->property("text").toString(), QStringLiteral("Window Manager"));
    // The setting is changed directly, without touching the slider, to show that the label and the
    // slider both follow it while the view is loaded.
    f.settings->setWindowGap(8);
    QCOMPARE(findIn(harness, QStringLiteral("windowGapLabel"))->property("text").toString(), QStringLiteral("8 px"));
    QCOMPARE(findIn(harness, QStringLiteral("windowGapSlider"))->property("value").toDouble(), 8.0);
}

// Supplies main() with the application object that the windows need. The .moc file is included
// below because a class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(WindowViewsTest)
#include "WindowViewsTest.moc"
