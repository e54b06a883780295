// SPDX-License-Identifier: GPL-3.0-or-later
#include "AppBanner.h"
#include "ApplicationIcon.h"
#include "ManagerActionTileGrid.h"
#include "AppearanceRows.h"
#include "QmlHarness.h"
#include "QmlTesting.h"
#include "TToken.h"
#include "TaviklyWordmarkPainter.h"
#include "TranslocationCheck.h"
#include "WindowSizeLimiter.h"
#include "WordmarkOutline.h"

#include <QAccessible>
#include <QFile>
#include <QQmlContext>
#include <QQmlProperty>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <algorithm>
#include <array>
#include <cmath>

namespace {

//! The names a screen reader reads at or below \a accessible, with their roles.
void readNames(QAccessibleInterface *accessible, QList<std::pair<QString, QAccessible::Role>> &names)
{
    // An element with an empty name is left out of the list, but its children are still visited
    // below, so a nameless container does not hide the names inside it.
    if (const QString name = accessible->text(QAccessible::Name); !name.isEmpty())
        names.append({name, accessible->role()});
    // Each element is added before its children, so the list follows the accessibility tree depth
    // first. The list is passed by reference and grows through the whole recursion.
    for (int i = 0; i < accessible->childCount(); ++i)
        readNames(accessible->child(i), names);
}

// Gives the opaque colour that results from laying a translucent colour on an opaque one, which is
// what a grabbed image shows. White at 0.4 over black gives 102 in each channel: 255 * 0.4 + 0 *
// 0.6. For stacked layers, the result of one call becomes the bottom of the next.
QColor over(const QColor &top, double alpha, const QColor &bottom)
{
    // Rounds to the nearest value, since a plain cast to int would cut the fraction and darken the
    // expected colour by up to one step per channel.
    auto mix = [alpha](int a, int b) { return int(std::lround(a * alpha + b * (1 - alpha))); };
    return QColor(mix(top.red(), bottom.red()), mix(top.green(), bottom.green()), mix(top.blue(), bottom.blue()));
}

} // namespace

// Qt Test runs each private slot as a test, except that a slot ending in _data supplies the rows
// for the slot of the same name without that ending. Each test builds its own QmlHarness, so no
// window or property carries over from one row or test to the next.
class SharedComponentsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The rows added here carry the column "preference", which the matching test reads with
    // QFETCH. The test therefore runs once for each row, and takes its expected colours from that
    // row's scheme.
    void toggleRowsAndCard_data() { addAppearanceRows(); }
    void toggleRowsAndCard();
    void switchTracks_data() { addAppearanceRows(); }
    void switchTracks();
    void actionTiles_data() { addAppearanceRows(); }
    void actionTiles();
    // This test has no _data slot, so it runs once and sets no preference; it checks behaviour and
    // no colours.
    void actionTileClicksOnlyWhenInteractiveWithAnAction();
    void actionGridColumns_data();
    void actionGridColumns();
    void menuBarControls_data() { addAppearanceRows(); }
    void menuBarControls();
    void wordmarkAndIcon_data() { addAppearanceRows(); }
    void wordmarkAndIcon();
    void wordmarkGradientsAndGlow();
    void wordmarkOutlinesAreBundledFromItsFonts_data();
    void wordmarkOutlinesAreBundledFromItsFonts();
    void wordmarkBundleRefusesWhatItDoesNotHold();
    void bundledIconIsTheDrawingAtFourSizes();
    void smallViews_data() { addAppearanceRows(); }
    void smallViews();
    void bannerViewShowsTheLatestBannerWhenItDraws();
    void translocationBanner_data() { addAppearanceRows(); }
    void translocationBanner();
    void translocationCheck_data();
    void translocationCheck();
    void windowSizeLimiter();
    void textsAreReadAsTheyShow();
    void symbolsTheFontHasOnlyFilledAreDrawnInOutline();
};

void SharedComponentsTest::toggleRowsAndCard()
{
    QFETCH(AppearancePreference, preference);
    const ColorScheme scheme = schemeOf(preference);
    QmlHarness harness;
    // The preference is set before the page loads, and the scheme computed above comes from the
    // same row, so the drawn and the expected colours belong together.
    harness.setPreference(preference);
    QVERIFY(harness.load(page(QStringLiteral(R"(
        Column { x: 16; y: 16; width: 420; spacing: 16
            OnboardingToggleCard { objectName: "card"; width: parent.width; tint: THue.teal.highlight
                OnboardingToggleRow { accessibilityIdentifier: "gesture-enabled"
                    systemImage: "hand.draw"; title: "Trackpad gestures"; tint: THue.teal.highlight; isOn: true
                    subtitle: "Swipe with a held modifier to snap the window under the pointer." } }
            OnboardingToggleCard { objectName: "secondCard"; width: parent.width; tint: THue.violet.highlight
                OnboardingToggleRow { systemImage: "power"; title: "Launch at login"
                    tint: THue.violet.highlight; accessibilityIdentifier: ""
                    subtitle: "A subtitle long enough to wrap over several lines, so that the row grows taller while the tile and the switch stay at the top edge of the row." } }
        }
    )")), QSize(452, 300)));
    // Every pixel check below samples this one picture through the items' current geometry, so
    // nothing may move or resize an item between the grab and the last sample.
    const QImage image = harness.grabAndSave(QStringLiteral("OnboardingToggleRow"));
    const QColor page = TToken::surface().color(scheme);

    QQuickItem *gesture = findItem(harness.root(), QStringLiteral("gesture-enabled"));
    QVERIFY(gesture);
    QCOMPARE(accessibleName(gesture), QStringLiteral("gesture-enabled"));
    // An empty identifier sets nothing, as none does.
    QQuickItem *unnamed = harness.find(QStringLiteral("secondCard"))->childItems().at(1)->childItems().at(0);
    // The row has no name to search by, so it was reached by child position: second child of the
    // card, then first child of that. The title proves that this path still ends at the row,
    // should the card's structure change.
    QCOMPARE(unnamed->property("title").toString(), QStringLiteral("Launch at login"));
    QVERIFY(unnamed->objectName().isEmpty());
    QVERIFY(accessibleName(unnamed).isEmpty());

    // Wrapping pushes the row taller; tile and switch stay 16 from the top.
    QVERIFY(unnamed->height() > gesture->height());
    // Both rows hold parts with the same object names, so the search starts at one row. Starting
    // at the root could find the other row's tile.
    QQuickItem *tile = unnamed->findChild<QQuickItem *>(QStringLiteral("toggleRowTile"));
    QQuickItem *toggle = unnamed->findChild<QQuickItem *>(QStringLiteral("toggleRowSwitch"));
    QCOMPARE(tile->mapToItem(unnamed, {0, 0}), QPointF(16, 16));
    QCOMPARE(toggle->mapToItem(unnamed, {0, 0}).y(), 16.0);
    QCOMPARE(tile->size(), QSizeF(34, 34));
    QCOMPARE(toggle->property("text").toString(), QString()); // no label beside the switch
    // The name for screen readers comes from the row's title, since the switch itself shows no
    // text.
    QCOMPARE(accessibleName(toggle), QStringLiteral("Launch at login"));

    // The card: the tint at 16 % at the top-leading corner, the surface at 92 % towards the
    // bottom-trailing one, over the page; the symbol white on the tile.
    QQuickItem *card = harness.find(QStringLiteral("card"));
    const QColor tint = THue::teal().highlight.color(scheme);
    // The sample lies 14 in from the corner, where a gradient has already moved a little from its
    // end colour; the tolerance of 6 covers that. The tint is translucent, so the expected colour
    // is mixed with the page: a tint channel of 200 over a page channel of 250 gives 242.
    VERIFY_COLOR(QmlHarness::pixel(image, card, {14, 14}), over(tint, 0.16, page), 6);
    VERIFY_COLOR(QmlHarness::pixel(image, card, {card->width() - 14, card->height() - 14}), over(TColor::surface().color(scheme), 0.92, page), 6);
    QCOMPARE(gesture->findChild<QQuickItem *>(QStringLiteral("toggleRowSymbol"))->property("color").value<QColor>(), QColor(Qt::white));
    // The tile is 34 wide and high, so this point is centred across it and 2 above its lower edge,
    // clear of the white symbol in the middle. The tile belongs to the second card's row, hence
    // violet and not teal.
    VERIFY_COLOR(QmlHarness::pixel(image, tile, {17, 32}), THue::violet().highlight.color(scheme), 6);
}

// A switch that is on shows its hue's text colour, graphite's too (the accent blue, not a dull
// grey), and one that is off the off-control grey; ColorTokensTest holds both at 3:1 or more
// from the surfaces. Sampled at the track's end away from the thumb.
void SharedComponentsTest::switchTracks()
{
    QFETCH(AppearancePreference, preference);
    const ColorScheme scheme = schemeOf(preference);
    QmlHarness harness;
    harness.setPreference(preference);
    // The first two switches take their hue from the item around them. The third sets none and is
    // expected to come out blue, so it also tests the default hue.
    QVERIFY(harness.load(page(QStringLiteral(R"(
        Row { x: 16; y: 16; spacing: 16
            Item { width: 36; height: 20; HueEnvironment.hue: THue.graphite
                TSwitch { objectName: "graphiteOn"; isOn: true } }
            Item { width: 36; height: 20; HueEnvironment.hue: THue.teal
                TSwitch { objectName: "tealOn"; isOn: true } }
            TSwitch { objectName: "blueOn"; isOn: true }
            TSwitch { objectName: "off"; isOn: false }
        }
    )")), QSize(220, 52)));
    const QImage image = harness.grabAndSave(QStringLiteral("TSwitch"));
    // Pairs each switch's object name with the track colour it should show. A switch added to the
    // page above is tested only if it also gets an entry here.
    const struct {
        const char *name;
        QColor track;
    } switches[] = {
        {"graphiteOn", THue::graphite().text.color(scheme)},
        {"tealOn", THue::teal().text.color(scheme)},
        {"blueOn", THue::blue().text.color(scheme)},
        {"off", TToken::controlOff().color(scheme)},
    };
    for (const auto &expected : switches) {
        QQuickItem *toggle = harness.find(QString::fromLatin1(expected.name));
        QVERIFY(toggle);
        const bool on = toggle->property("isOn").toBool();
        // The thumb sits at the right when on and at the left when off, so the sample is taken at
        // the other end. In a switch 36 wide that is x = 5 when on and x = 31 when off.
        const QPointF end(on ? 5 : toggle->width() - 5, toggle->height() / 2);
        VERIFY_COLOR(QmlHarness::pixel(image, toggle, end), expected.track, 4);
    }
}

void SharedComponentsTest::actionTiles()
{
    QFETCH(AppearancePreference, preference);
    const ColorScheme scheme = schemeOf(preference);
    QmlHarness harness;
    harness.setPreference(preference);
    // The first two tiles differ in their selection, and only the third is not interactive. That
    // third tile still gets an action, so its disabled state cannot come from a missing one.
    QVERIFY(harness.load(page(QStringLiteral(R"(
        Column { x: 16; y: 16; width: 360; spacing: 12
            ManagerActionTile { objectName: "plain"; width: parent.width; title: "Left Half"; caption: "⌃⌥←"
                Rectangle { width: 10; height: 16; color: TColor.accentText } }
            ManagerActionTile { objectName: "selected"; width: parent.width; title: "Right Half"; caption: "⌃⌥→"
                isSelected: true
                Rectangle { width: 10; height: 16; x: 10; color: TColor.accentText } }
            ManagerActionTile { objectName: "inert"; width: parent.width; title: "Command"; caption: "Hold while swiping"
                isInteractive: false; action: () => {}
                SymbolImage { systemImage: "command"; size: 16; color: TColor.accentText } }
        }
    )")), QSize(392, 250)));
    const QImage image = harness.grabAndSave(QStringLiteral("ManagerActionTile"));
    const QColor page = TToken::surface().color(scheme);
    const QColor accent = TColor::accentText().color(scheme);
    QQuickItem *plain = harness.find(QStringLiteral("plain"));
    QQuickItem *selected = harness.find(QStringLiteral("selected"));
    QQuickItem *inert = harness.find(QStringLiteral("inert"));

    // Selection changes only colours, never the size.
    QCOMPARE(plain->size(), selected->size());
    // With the equal sizes checked above, these fixed numbers hold for the selected tile as well.
    QCOMPARE(plain->height(), 64.0);
    QCOMPARE(plain->width(), 360.0);
    // The fill is the accent at 12 % when plain and 28 % when selected, mixed with the page
    // because the tile is translucent. The page is the bottom layer in both cases.
    VERIFY_COLOR(QmlHarness::pixel(image, plain, {12, 12}), over(accent, 0.12, page), 8);
    VERIFY_COLOR(QmlHarness::pixel(image, selected, {12, 12}), over(accent, 0.28, page), 8);
    // The border: faint when plain, strong when selected, on the top edge.
    const QColor plainEdge = QmlHarness::pixel(image, plain, {180, 0});
    // Both edges are sampled at x = 180, the middle of a tile 360 wide, far from the corners, so
    // the two borders are compared at the same spot.
    const QColor selectedEdge = QmlHarness::pixel(image, selected, {180, 0});
    // Compares distances from the page's lightness, because a border may be darker than a light
    // page or lighter than a dark one. With a page at 250, edges at 230 and 150 give distances of
    // 20 and 100, and the selected edge has to be the farther one.
    QVERIFY2(std::abs(selectedEdge.lightness() - page.lightness()) > std::abs(plainEdge.lightness() - page.lightness()),
             qPrintable(plainEdge.name() + QLatin1Char(' ') + selectedEdge.name()));
    // The graphic is centred in its 24 by 18 frame.
    QQuickItem *iconFrame = plain->findChild<QQuickItem *>(QStringLiteral("actionTileIcon"));
    QCOMPARE(iconFrame->size(), QSizeF(24, 18));
    // The plain tile's graphic is 10 by 16, so centring leaves (24 - 10) / 2 = 7 at the left and
    // (18 - 16) / 2 = 1 at the top.
    QCOMPARE(iconFrame->childItems().first()->mapToItem(iconFrame, {0, 0}), QPointF(7, 1));
    QCOMPARE(plain->findChild<QQuickItem *>(QStringLiteral("actionTileCaption"))->property("color").value<QColor>(),
             TColor::textSecondary().color(scheme));

    // The action is set on this tile, so isInteractive: false is enough on its own to disable it.
    QVERIFY(!inert->isEnabled());
    // Drawn disabled, as a disabled button is: the whole tile at 40 %.
    VERIFY_COLOR(QmlHarness::pixel(image, inert, {12, 12}), over(over(accent, 0.12, page), 0.4, page), 8);
    QVERIFY(!iconFrame->childItems().isEmpty());
    // In Qt Quick an item counts as enabled only if all its ancestors are, so the graphic inside
    // the tile reads as disabled without setting anything itself.
    QVERIFY(!inert->findChild<QQuickItem *>(QStringLiteral("actionTileIcon"))->childItems().first()->isEnabled());
}

void SharedComponentsTest::actionTileClicksOnlyWhenInteractiveWithAnAction()
{
    QmlHarness harness;
    // The two actions add different amounts so that the total tells which of them ran: 1 means the
    // button alone, while 101 would mean that the inert tile ran its action too.
    QVERIFY(harness.load(page(QStringLiteral(R"(
        Column { x: 10; y: 10; width: 300; spacing: 10
            property int runs: 0
            ManagerActionTile { objectName: "button"; width: parent.width; title: "Maximize"; caption: ""
                action: () => parent.runs++ }
            ManagerActionTile { objectName: "noAction"; width: parent.width; title: "Center"; caption: "" }
            ManagerActionTile { objectName: "inert"; width: parent.width; title: "Undo"; caption: ""
                isInteractive: false; action: () => parent.runs += 100 }
        }
    )")), QSize(320, 240)));
    // The counter is a property of the Column, which has no object name and is reached as the
    // parent of one of its tiles.
    QObject *column = harness.find(QStringLiteral("button"))->parentItem();
    // Clicks the middle of a tile 300 wide. The point is mapped to the scene because mouseClick
    // expects window coordinates. The tile is returned so that the caller can inspect it
    // afterwards.
    auto click = [&](const char *name) {
        QQuickItem *tile = harness.find(QString::fromLatin1(name));
        QTest::mouseClick(harness.window(), Qt::LeftButton, {}, tile->mapToScene({150, 30}).toPoint());
        return tile;
    };
    QQuickItem *button = click("button");
    QCOMPARE(column->property("runs").toInt(), 1);
    // Accessible.role is an attached property, which plain property() cannot read by that name.
    // QQmlProperty needs the item's QML context to resolve the name "Accessible".
    QCOMPARE(QQmlProperty(button, QStringLiteral("Accessible.role"), qmlContext(button)).read().toInt(), int(QAccessible::Button));
    // Interactive without an action: no button, yet not disabled.
    QQuickItem *noAction = click("noAction");
    QVERIFY(noAction->isEnabled());
    QVERIFY(!noAction->property("isButton").toBool());
    // Not interactive: the action never runs, and the tile is disabled.
    QQuickItem *inert = click("inert");
    // Two more clicks have happened since the count was last read, on the tile without an action
    // and on the inert one. Neither may change it.
    QCOMPARE(column->property("runs").toInt(), 1);
    QVERIFY(!inert->isEnabled());
}

// A column needs at least 170 and there are 12 between neighbours, so n columns need 170 * n + 12
// * (n - 1): 352 for two and 534 for three. The rows test each limit and the value one below it.
void SharedComponentsTest::actionGridColumns_data()
{
    QTest::addColumn<qreal>("width");
    QTest::addColumn<int>("columns");
    QTest::newRow("352: two") << 352.0 << 2;
    QTest::newRow("351: one") << 351.0 << 1;
    QTest::newRow("170: one") << 170.0 << 1;
    // Too narrow for even one full column, yet the count must not fall to zero; the row with width
    // 0 tests the extreme.
    QTest::newRow("100: still one") << 100.0 << 1;
    QTest::newRow("0: one") << 0.0 << 1;
    QTest::newRow("534: three") << 534.0 << 3;
    QTest::newRow("533: two") << 533.0 << 2;
}

void SharedComponentsTest::actionGridColumns()
{
    QFETCH(qreal, width);
    QFETCH(int, columns);
    QCOMPARE(ManagerActionTileGrid::columnCount(width), columns);
    // Below 170 there is still one column, but it cannot have the minimum width, so the checks on
    // width apply only from here up.
    if (width >= 170) {
        // The columns share the width equally, with 12 between them.
        const qreal column = ManagerActionTileGrid::columnWidth(width);
        QVERIFY(column >= 170);
        // Adding the columns and gaps back together must give the whole width. For 533 with two
        // columns, each is (533 - 12) / 2 = 260.5, and 260.5 * 2 + 12 is 533 again.
        QCOMPARE(column * columns + 12 * (columns - 1), width);
    }
}

void SharedComponentsTest::menuBarControls()
{
    QFETCH(AppearancePreference, preference);
    const ColorScheme scheme = schemeOf(preference);
    QmlHarness harness;
    harness.setPreference(preference);
    // longChrome is given no actions, and the test still expects its back button to be there at
    // full width. The counters on the Column record which handlers ran.
    QVERIFY(harness.load(page(QStringLiteral(R"(
        Column { x: 12; y: 12; width: 300; spacing: 10
            property int backs: 0
            property int runs: 0
            MenuBarPanelChrome { objectName: "chrome"; width: parent.width; title: "Clipboard"
                actions: ({ back: () => parent.backs++ }) }
            MenuBarPanelChrome { objectName: "longChrome"; width: parent.width
                title: "A panel title that is far too long to fit beside the back button" }
            MenuBarActionButton { objectName: "row"; width: parent.width; title: "Open Tavikly"
                systemImage: "macwindow"; onClicked: parent.runs++ }
            MenuBarActionButton { objectName: "destructive"; width: parent.width; title: "Clear History"
                systemImage: "trash"; role: "destructive" }
        }
    )")), QSize(324, 180)));
    const QImage image = harness.grabAndSave(QStringLiteral("MenuBarControls"));
    QQuickItem *column = harness.find(QStringLiteral("chrome"))->parentItem();

    // The back button's whole 36 by 36 square takes clicks, its corner too.
    QQuickItem *back = harness.find(QStringLiteral("chrome"))->findChild<QQuickItem *>(QStringLiteral("panelBackButton"));
    QCOMPARE(back->size(), QSizeF(36, 36));
    QCOMPARE(accessibleName(back), QStringLiteral("Back"));
    QTest::mouseClick(harness.window(), Qt::LeftButton, {}, back->mapToScene({2, 2}).toPoint());
    QCOMPARE(column->property("backs").toInt(), 1);
    QCOMPARE(back->findChild<QQuickItem *>(QStringLiteral("navButtonSymbol"))->property("color").value<QColor>(),
             TToken::textSecondary().color(scheme));

    QQuickItem *shortTitle = harness.find(QStringLiteral("chrome"))->findChild<QQuickItem *>(QStringLiteral("panelTitle"));
    // A width equal to the implicit width means that the short title is neither cut nor stretched.
    QCOMPARE(shortTitle->width(), shortTitle->implicitWidth());
    // A long title squeezes the spacer to nothing; the back button keeps its width.
    QQuickItem *longChrome = harness.find(QStringLiteral("longChrome"));
    QCOMPARE(longChrome->findChild<QQuickItem *>(QStringLiteral("panelBackButton"))->width(), 36.0);
    QCOMPARE(longChrome->findChild<QQuickItem *>(QStringLiteral("panelSpacer"))->width(), 0.0);
    QQuickItem *title = longChrome->findChild<QQuickItem *>(QStringLiteral("panelTitle"));
    // The title's right edge must stay within the 300 of the panel; the extra 0.5 allows for
    // fractional text layout.
    QVERIFY(title->mapToItem(longChrome, {title->width(), 0}).x() <= 300.5);

    // Action rows span the width with their content at the leading edge; the role changes nothing drawn.
    QQuickItem *row = harness.find(QStringLiteral("row"));
    QQuickItem *destructive = harness.find(QStringLiteral("destructive"));
    QCOMPARE(row->width(), 300.0);
    // The mapped x is the symbol's distance from the row's left edge. A centred symbol in a row
    // 300 wide would lie far beyond 12.
    QVERIFY(row->findChild<QQuickItem *>(QStringLiteral("actionRowSymbol"))->mapToItem(row, {0, 0}).x() <= 12);
    VERIFY_COLOR(QmlHarness::pixel(image, row, {150, row->height() / 2}), TToken::surfaceRaised().color(scheme), 2);
    // The expected colour is the same as for the ordinary row, which shows that the destructive
    // role does not change the background.
    VERIFY_COLOR(QmlHarness::pixel(image, destructive, {250, destructive->height() / 2}), TToken::surfaceRaised().color(scheme), 2);
    // At x = 280 the click lands far from the symbol and near the row's right end, so it proves
    // that the whole width reacts and not just the content.
    QTest::mouseClick(harness.window(), Qt::LeftButton, {}, row->mapToScene({280, row->height() / 2}).toPoint());
    QCOMPARE(column->property("runs").toInt(), 1);
}

void SharedComponentsTest::wordmarkAndIcon()
{
    QFETCH(AppearancePreference, preference);
    const ColorScheme scheme = schemeOf(preference);
    QmlHarness harness;
    harness.setPreference(preference);
    QVERIFY(harness.load(page(QStringLiteral(R"(
        TaviklyWordmark { objectName: "hero"; x: 40; y: 30; size: "hero" }
        TaviklyWordmark { objectName: "title"; x: 40; y: 120; size: "title" }
        TaviklyAppIcon { objectName: "icon"; x: 240; y: 30; size: 128 }
    )")), QSize(400, 190)));
    const QImage image = harness.grabAndSave(QStringLiteral("TaviklyWordmark"));
    QQuickItem *hero = harness.find(QStringLiteral("hero"));
    QQuickItem *title = harness.find(QStringLiteral("title"));
    QCOMPARE(accessibleName(hero), QStringLiteral("Tavikly"));
    // The two sizes keep their proportions: 42 against 28.
    QVERIFY(std::abs(hero->width() / title->width() - 1.5) < 0.05);

    // Ink in the wordmark: some pixel differs clearly from the page; under the hero's baseline
    // the glow tints the page only at hero size.
    const QColor page = TToken::surface().color(scheme);
    bool ink = false;
    // Walks along one line at 60 % of the height and stops at the first pixel that differs from
    // the page by more than 40. The high tolerance keeps a faint tint from counting as ink.
    for (int x = 0; x < int(hero->width()) && !ink; ++x)
        ink = !sameColor(QmlHarness::pixel(image, hero, {qreal(x), hero->height() * 0.6}), page, 40);
    QVERIFY(ink);
    // Both samples lie 6 below the item's own bounds, so the glow is expected to reach outside
    // them. Under the hero the colour must differ from the page by more than 1, while under the
    // title it must be exactly the page.
    const QColor underHero = QmlHarness::pixel(image, hero, {hero->width() / 2, hero->height() + 6});
    const QColor underTitle = QmlHarness::pixel(image, title, {title->width() / 2, title->height() + 6});
    QVERIFY2(!sameColor(underHero, page, 1), qPrintable(underHero.name()));
    VERIFY_COLOR(underTitle, page, 0);

    // The icon fills its square; the icon is hidden from screen readers.
    QQuickItem *icon = harness.find(QStringLiteral("icon"));
    QCOMPARE(icon->size(), QSizeF(128, 128));
    QVERIFY(QQmlProperty(icon, QStringLiteral("Accessible.ignored"), qmlContext(icon)).read().toBool());
    // The bundled icon is rendered at 128, the size it has on the page, so the same coordinates
    // name the same spot in both pictures.
    const QImage drawing = ApplicationIcon::bundledIcon().pixmap(128).toImage();
    VERIFY_COLOR(QmlHarness::pixel(image, icon, {64, 20}), drawing.pixelColor(64, 20), 6);
    VERIFY_COLOR(QmlHarness::pixel(image, icon, {64, 78}), drawing.pixelColor(64, 78), 6);
}

void SharedComponentsTest::wordmarkGradientsAndGlow()
{
    using Painter = TaviklyWordmarkPainter;
    // The dark scheme uses four colour stops and the light one three. Each stop is a pair whose
    // second member is the colour, as the next checks read it.
    QCOMPARE(Painter::firstGradient(ColorScheme::dark).size(), 4);
    QCOMPARE(Painter::firstGradient(ColorScheme::light).size(), 3);
    QCOMPARE(Painter::firstGradient(ColorScheme::light).last().second, TColor::accentHighlight().color(ColorScheme::light));
    // The f suffix is needed: QCOMPARE wants both sides of the same type, and alphaF() gives a
    // float here.
    QCOMPARE(Painter::secondGradient(ColorScheme::dark).first().second.alphaF(), 0.92f);

    const Painter::Glow darkHero = Painter::glow(Painter::Size::hero, ColorScheme::dark);
    const Painter::Glow lightHero = Painter::glow(Painter::Size::hero, ColorScheme::light);
    QCOMPARE(darkHero.radius, 18.0);
    QCOMPARE(darkHero.offset, QPointF(0, 8));
    // The margin leaves room for an alpha rounded to 8 bits: 0.28 * 255 is 71.4, and 71 / 255 is
    // about 0.2784, which is off by less than 0.005.
    QVERIFY(std::abs(darkHero.color.alphaF() - 0.28) < 0.005);
    QVERIFY(std::abs(lightHero.color.alphaF() - 0.12) < 0.005);
    // The title size has no glow in either scheme: both the radius and the alpha are zero.
    for (ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        const Painter::Glow none = Painter::glow(Painter::Size::title, scheme);
        QCOMPARE(none.radius, 0.0);
        QCOMPARE(none.color.alpha(), 0);
    }
    // Tracking scales with the size.
    // Fonts keep letter spacing in 64ths of a pixel.
    QVERIFY(std::abs(WordmarkOutline::font(0, 42).letterSpacing() + 3.15) <= 1.0 / 64);
    // The spacing is negative, so adding its expected amount should give nearly zero. Part 0
    // tightens by 0.075 of the size: 28 * 0.075 = 2.1, and 42 * 0.075 = 3.15. Stored in 64ths, 2.1
    // becomes 134 / 64 = 2.09375, well inside the margin.
    QVERIFY(std::abs(WordmarkOutline::font(0, 28).letterSpacing() + 2.1) <= 1.0 / 64);
    // Part 1 is tightened less, by 0.06 of the size: 42 * 0.06 = 2.52.
    QVERIFY(std::abs(WordmarkOutline::font(1, 42).letterSpacing() + 2.52) <= 1.0 / 64);
    QVERIFY(WordmarkOutline::font(1, 28).italic());
}

void SharedComponentsTest::wordmarkOutlinesAreBundledFromItsFonts_data()
{
    QTest::addColumn<int>("pixelSize");
    // The sizes come from the painter and are not written out here, so the test follows a change
    // of size and fails if the bundle lacks the new one. The cast is there because the column
    // holds whole pixels.
    QTest::newRow("hero") << int(TaviklyWordmarkPainter::pointSize(TaviklyWordmarkPainter::Size::hero));
    QTest::newRow("title") << int(TaviklyWordmarkPainter::pointSize(TaviklyWordmarkPainter::Size::title));
}

void SharedComponentsTest::wordmarkOutlinesAreBundledFromItsFonts()
{
    // Each size the wordmark is drawn at is bundled, as its fonts draw it here.
    QFETCH(int, pixelSize);
    QFile bundle(QStringLiteral(":/wordmark/outlines"));
    QVERIFY(bundle.open(QIODevice::ReadOnly));
    // read() gives an empty optional when it cannot supply this size, so the check that follows
    // must come before any use of the value.
    const std::optional<WordmarkOutline::Parts> bundled = WordmarkOutline::read(bundle.readAll(), pixelSize);
    QVERIFY(bundled);
    // Measures the outlines afresh from the fonts, so the fonts have to be available when the test
    // runs. If a font or the measuring changes, the comparisons below fail until the bundle is
    // written again.
    const WordmarkOutline::Parts measured = WordmarkOutline::measure(pixelSize);
    for (int i = 0; i < 2; ++i) {
        // Two empty paths would compare equal, so this check comes first and makes sure that there
        // is an outline to compare.
        QVERIFY(!bundled->at(i).path.isEmpty());
        QCOMPARE(bundled->at(i).path, measured.at(i).path);
        QCOMPARE(bundled->at(i).advance, measured.at(i).advance);
        QCOMPARE(bundled->at(i).ascent, measured.at(i).ascent);
        QCOMPARE(bundled->at(i).descent, measured.at(i).descent);
    }
    // Compares addresses, not contents: two calls for one size must return the same kept object,
    // so a caller's reference does not depend on a new copy for each call.
    QCOMPARE(&WordmarkOutline::parts(pixelSize), &WordmarkOutline::parts(pixelSize));
    QCOMPARE(WordmarkOutline::parts(pixelSize), *bundled);
}

void SharedComponentsTest::wordmarkBundleRefusesWhatItDoesNotHold()
{
    // Only size 28 is written, so 42 serves as the size that the bundle lacks, although its data
    // is otherwise valid.
    const std::array sizes{28};
    const QByteArray bundle = WordmarkOutline::write(sizes);
    QVERIFY(WordmarkOutline::read(bundle, 28));
    QVERIFY(!WordmarkOutline::read(bundle, 42));
    // Data cut off halfway has to be refused as a whole, not returned as an incomplete outline.
    QVERIFY(!WordmarkOutline::read(bundle.left(bundle.size() / 2), 28));
    QVERIFY(!WordmarkOutline::read(QByteArrayLiteral("not a wordmark"), 28));
    QVERIFY(!WordmarkOutline::read({}, 28));
}

void SharedComponentsTest::bundledIconIsTheDrawingAtFourSizes()
{
    // Every size the icon has goes to the window manager: the four pictures, as the drawing gives them.
    const QIcon icon = ApplicationIcon::bundledIcon();
    QList<QSize> sizes;
    for (const int side : ApplicationIcon::pictureSides)
        sizes.append(QSize(side, side));
    // Lists are compared element by element, so the order of pictureSides counts as well as the
    // sizes in it. An extra or missing picture fails here too.
    QCOMPARE(icon.availableSizes(), sizes);
    for (const int side : ApplicationIcon::pictureSides) {
        const QImage picture = icon.pixmap(side).toImage();
        const QImage drawn = ApplicationIcon::drawing().pixmap(side).toImage();
        // QIcon may return a smaller pixmap than the one asked for, so the size is checked before
        // pixels are read at positions worked out from side.
        QCOMPARE(picture.size(), QSize(side, side));
        // The points are fractions of the side, so that they hit the same parts of the drawing at
        // every size; a side of 128 gives (64, 25), (64, 76) and (42, 64). Multiplying by 3 before
        // dividing by 5 matters, because 3 / 5 alone is 0 in whole numbers.
        for (const QPoint at : {QPoint(side / 2, side / 5), QPoint(side / 2, side * 3 / 5), QPoint(side / 3, side / 2)})
            VERIFY_COLOR(picture.pixelColor(at), drawn.pixelColor(at), 2);
    }
}

void SharedComponentsTest::smallViews()
{
    QFETCH(AppearancePreference, preference);
    const ColorScheme scheme = schemeOf(preference);
    QmlHarness harness;
    harness.setPreference(preference);
    AppBanner banner{.id = QUuid::createUuid(), .message = QStringLiteral("Snapping Left Half…"), .style = AppBanner::Style::error};
    // The context property must exist before the page loads, since the BannerView's binding looks
    // up testBanner as soon as it is created.
    harness.engine().rootContext()->setContextProperty(QStringLiteral("testBanner"), QVariant::fromValue(banner));
    QVERIFY(harness.load(QStringLiteral(R"(
        Item { HueEnvironment.hue: THue.violet
            TaviklyPageBackground { objectName: "background" }
            Column { x: 16; y: 16; width: 360; spacing: 12
                FeatureCard { objectName: "card"; width: parent.width; title: "Clipboard"; systemImage: "clipboard"
                    tint: THue.violet.text
                    Text { text: "Recent items stay on this computer."; color: TToken.textSecondary; font: TFont.body } }
                FeatureCard { objectName: "empty"; width: parent.width; title: "Empty card"; systemImage: "tray" }
                Row { spacing: 8
                    StatusPill { objectName: "pill"; title: "Running"; tone: "positive" }
                    CoarseRelativeTimeText { objectName: "time"; date: new Date(Date.now() - 5 * 60 * 1000)
                        font: TFont.caption; color: TToken.textSecondary } }
                BannerView { objectName: "banner"; width: parent.width; banner: testBanner }
            }
        }
    )"), QSize(392, 330)));
    const QImage image = harness.grabAndSave(QStringLiteral("SharedViews"));
    // The page takes its hue's scene: violet here.
    QQuickItem *background = harness.find(QStringLiteral("background"));
    // The page gives the background no size, so matching the window's 392 by 330 shows that it
    // fills its parent by itself.
    QCOMPARE(background->size(), QSizeF(392, 330));
    // The two samples are the first and last pixel rows, where the gradient has its end colours.
    // At x = 2 they lie left of the Column, which starts at 16.
    VERIFY_COLOR(QmlHarness::pixel(image, background, {2, 0}), THue::violet().sceneTop.color(scheme), 2);
    VERIFY_COLOR(QmlHarness::pixel(image, background, {2, 329}), THue::violet().sceneBottom.color(scheme), 2);

    // An empty card still shows its header, inset by 16 on every side.
    QQuickItem *empty = harness.find(QStringLiteral("empty"));
    QQuickItem *header = empty->findChild<QQuickItem *>(QStringLiteral("featureCardHeader"));
    QCOMPARE(header->mapToItem(empty, {0, 0}), QPointF(16, 16));
    // 32 is the inset of 16 above the header plus 16 below it, so a card without content may not
    // keep a gap for what is absent.
    QCOMPARE(empty->height(), header->height() + 32);
    QQuickItem *card = harness.find(QStringLiteral("card"));
    QCOMPARE(card->findChild<QQuickItem *>(QStringLiteral("featureCardSymbol"))->property("color").value<QColor>(),
             THue::violet().text.color(scheme));
    // The sample is 4 above the lower edge, inside the bottom inset, where there is only the
    // card's own surface and no text.
    VERIFY_COLOR(QmlHarness::pixel(image, card, {card->width() / 2, card->height() - 4}), TToken::surface().color(scheme), 2);

    QQuickItem *pill = harness.find(QStringLiteral("pill"));
    QCOMPARE(pill->property("toneColor").value<QColor>(), TToken::positive().color(scheme));
    // The date was set to five minutes before the page was created. The text counts in whole
    // minutes, so the short time spent loading and drawing does not change it.
    QCOMPARE(harness.find(QStringLiteral("time"))->property("text").toString(), QStringLiteral("5 min ago"));
    QQuickItem *bannerView = harness.find(QStringLiteral("banner"));
    // The style set as a C++ enum value is exposed by the view as a string.
    QCOMPARE(bannerView->property("style").toString(), QStringLiteral("error"));
    QCOMPARE(bannerView->property("message").toString(), banner.message);
}

void SharedComponentsTest::bannerViewShowsTheLatestBannerWhenItDraws()
{
    QmlHarness harness;
    // The view's banner is bound to the root's property, so the test can change banners by writing
    // to the root. It starts at null, which must give an empty message.
    QQuickItem *root = harness.load(QStringLiteral(R"(
        Item { property var banner: null
            BannerView { objectName: "banner"; width: 360; banner: parent.banner }
        }
    )"), QSize(392, 120));
    QVERIFY(root);
    QQuickItem *bannerView = harness.find(QStringLiteral("banner"));
    QQuickItem *message = bannerView->findChild<QQuickItem *>(QStringLiteral("bannerMessage"));
    QVERIFY(message);
    QCOMPARE(bannerView->property("message").toString(), QString());

    // Two banners between frames: the frame shows the second, in its style.
    const AppBanner snapping{.id = QUuid::createUuid(), .message = QStringLiteral("Snapping Left Half…"), .style = AppBanner::Style::information};
    const AppBanner done{.id = QUuid::createUuid(), .message = QStringLiteral("Left Half · Editor"), .style = AppBanner::Style::success};
    root->setProperty("banner", QVariant::fromValue(snapping));
    // No frame is drawn between the two writes, so the first banner is replaced before it is ever
    // shown. The grab that follows draws the frame in which the view has to catch up.
    root->setProperty("banner", QVariant::fromValue(done));
    (void)harness.grab();
    QCOMPARE(bannerView->property("message").toString(), done.message);
    QCOMPARE(bannerView->property("style").toString(), QStringLiteral("success"));
    // The view's own property and the text item inside it are checked separately, since the second
    // is what the user sees.
    QCOMPARE(message->property("text").toString(), done.message);

    // The same banner again, and then none.
    root->setProperty("banner", QVariant::fromValue(done));
    (void)harness.grab();
    // Setting an equal banner again must not clear or alter the text that is shown.
    QCOMPARE(message->property("text").toString(), done.message);
    // An invalid QVariant reaches QML as undefined, not as the null used at the start, and the
    // view must treat it as no banner too.
    root->setProperty("banner", QVariant());
    (void)harness.grab();
    QCOMPARE(bannerView->property("message").toString(), QString());
    // Without a banner the style goes back to information and does not keep the success of the
    // last one.
    QCOMPARE(bannerView->property("style").toString(), QStringLiteral("information"));
}

void SharedComponentsTest::translocationBanner()
{
    QFETCH(AppearancePreference, preference);
    const ColorScheme scheme = schemeOf(preference);
    QmlHarness harness;
    harness.setPreference(preference);
    QVERIFY(harness.load(page(QStringLiteral(R"(
        Column { x: 16; y: 16; width: 420; spacing: 12
            TranslocationWarningBanner { width: parent.width }
        }
    )")), QSize(452, 110)));
    const QImage image = harness.grabAndSave(QStringLiteral("TranslocationWarningBanner"));
    // The banner sets this name itself, as the page above gives it none.
    QQuickItem *banner = harness.find(QStringLiteral("tavik-translocation-warning"));
    QVERIFY(banner);
    QCOMPARE(accessibleName(banner), QStringLiteral("tavik-translocation-warning"));
    QCOMPARE(banner->width(), 420.0);
    QQuickItem *message = banner->findChild<QQuickItem *>(QStringLiteral("translocationMessage"));
    QCOMPARE(message->property("text").toString(),
             QStringLiteral("Move Tavikly to where your applications are installed before granting permissions. Running from "
                            "Downloads can make the desktop's permission prompts fail or show incorrect status."));
    // The text wraps inside the 14-point inset.
    QVERIFY(message->property("lineCount").toInt() > 1);
    // The text's right edge, measured in the banner's coordinates, may reach 420 - 14 = 406 at
    // most.
    QVERIFY(message->mapToItem(banner, {message->width(), 0}).x() <= 420 - 14);
    const QColor caution = TColor::caution().color(scheme);
    // x = 6 lies within the 14 of the inset, left of the content, so the sample shows only the
    // caution fill at 12 % over the page.
    VERIFY_COLOR(QmlHarness::pixel(image, banner, {6, banner->height() / 2}), over(caution, 0.12, TToken::surface().color(scheme)), 3);
    QCOMPARE(banner->findChild<QQuickItem *>(QStringLiteral("translocationSymbol"))->property("color").value<QColor>(), caution);
}

// The result depends on the text of the path: the translocated rows name folders that need not
// exist on the machine running the test. An empty path counts as not translocated.
void SharedComponentsTest::translocationCheck_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("translocated");
    QTest::newRow("installed") << QStringLiteral("/usr/bin") << false;
    QTest::newRow("translocated") << QStringLiteral("/private/var/folders/x/AppTranslocation/1234/d") << true;
    QTest::newRow("any letter case") << QStringLiteral("/tmp/apptranslocation/ab") << true;
    QTest::newRow("empty") << QString() << false;
}

void SharedComponentsTest::translocationCheck()
{
    QFETCH(QString, path);
    QFETCH(bool, translocated);
    QCOMPARE(TranslocationCheck(path).applies(), translocated);
}

void SharedComponentsTest::windowSizeLimiter()
{
    QmlHarness harness;
    // The window opens at 400 by 150 against a minimum of 300 by 200. The width is already enough,
    // so just the height has to grow, from 150 to 200.
    QVERIFY(harness.load(QStringLiteral(R"(
        Item { WindowSizeLimiter { objectName: "limiter"; minSize: Qt.size(300, 200) } }
    )"), QSize(400, 150)));
    QQuickWindow *window = harness.window();
    // Only the dimension that was too small grows.
    QCOMPARE(window->size(), QSize(400, 200));
    QCOMPARE(window->minimumSize(), QSize(300, 200));

    QQuickItem *limiter = harness.find(QStringLiteral("limiter"));
    // Now both dimensions are too small, 400 by 200 against 500 by 220, and the window must grow
    // at once, without a new frame or a reload.
    limiter->setProperty("minSize", QSizeF(500, 220));
    QCOMPARE(window->size(), QSize(500, 220));
    // Lowering the minimum leaves the window as it is.
    limiter->setProperty("minSize", QSizeF(100, 100));
    QCOMPARE(window->minimumSize(), QSize(100, 100));
    QCOMPARE(window->size(), QSize(500, 220));

    // Outside a window it does nothing until it moves into one.
    WindowSizeLimiter loose;
    // The item has no window yet, so the new minimum is only kept. The check on the next line
    // would show 640 by 480 if it had reached the harness window.
    loose.setMinSize(QSizeF(640, 480));
    QCOMPARE(window->size(), QSize(500, 220));
    // Giving the item a parent in the window's scene brings it into that window, and this is when
    // the kept minimum is applied. It replaces the 100 by 100 set by the other limiter.
    loose.setParentItem(window->contentItem());
    QCOMPARE(window->minimumSize(), QSize(640, 480));
    QCOMPARE(window->size(), QSize(640, 480));
    // setParentItem sets the visual parent and passes on no ownership, so the local item is taken
    // out of the window before it is destroyed at the end of the function.
    loose.setParentItem(nullptr);
}


// A TText is read as static text saying what it shows; hidden, with its parent or alone, or empty,
// it is not read at all, and it comes back when it shows again.
void SharedComponentsTest::textsAreReadAsTheyShow()
{
    QmlHarness harness;
    QVERIFY(harness.load(page(QStringLiteral(R"(
        Column { x: 10; y: 10; spacing: 4
            TText { text: "Nothing playing" }
            TText { objectName: "hidden"; text: "Behind the card"; visible: false }
            TText { text: "" }
            Item { objectName: "hiddenParent"; visible: false; width: 10; height: 10
                TText { text: "Inside a hidden card" } }
            TSectionHeader { title: "Layouts"; subtitle: "Pick one" }
        }
    )")), QSize(320, 240)));
    // Each call walks the accessibility tree again from the window down. The list it returns is a
    // snapshot and does not follow later changes in visibility.
    const auto read = [&] {
        QList<std::pair<QString, QAccessible::Role>> names;
        readNames(QAccessible::queryAccessibleInterface(harness.window()), names);
        return names;
    };
    QList<std::pair<QString, QAccessible::Role>> names = read();
    // Comparing name and role as a pair means that the right text with the wrong role does not
    // pass.
    QVERIFY(names.contains(std::pair(QStringLiteral("Nothing playing"), QAccessible::StaticText)));
    QVERIFY(names.contains(std::pair(QStringLiteral("Layouts"), QAccessible::Heading)));
    QVERIFY(names.contains(std::pair(QStringLiteral("Pick one"), QAccessible::StaticText)));
    // as_const keeps the range-for from detaching the Qt list, which would copy its contents if
    // they were shared.
    for (const auto &[name, role] : std::as_const(names)) {
        QVERIFY2(name != QLatin1String("Behind the card") && name != QLatin1String("Inside a hidden card"), qPrintable(name));
        // The header's title is read once, as its heading.
        QVERIFY2(name != QLatin1String("Layouts") || role == QAccessible::Heading, qPrintable(name));
    }

    // Covers both ways of being hidden: one text has its own visible flag switched on, the other
    // comes back through its parent alone.
    harness.find(QStringLiteral("hidden"))->setVisible(true);
    harness.find(QStringLiteral("hiddenParent"))->setVisible(true);
    // The old list still lacks the two texts, so the tree has to be read again.
    names = read();
    QVERIFY(names.contains(std::pair(QStringLiteral("Behind the card"), QAccessible::StaticText)));
    QVERIFY(names.contains(std::pair(QStringLiteral("Inside a hidden card"), QAccessible::StaticText)));
}

// "pin" is drawn here in outline, "pin.fill" comes from the font; a symbol changes between them
// without leaving the other form behind, and a font symbol never makes a drawing.
void SharedComponentsTest::symbolsTheFontHasOnlyFilledAreDrawnInOutline()
{
    QmlHarness harness;
    QVERIFY(harness.load(page(QStringLiteral(R"(
        Row { x: 8; y: 8; spacing: 8
            SymbolImage { objectName: "outlined"; systemImage: "pin"; size: 24; color: "black" }
            SymbolImage { objectName: "font"; systemImage: "calendar"; size: 24; color: "black" }
        }
    )")), QSize(80, 40)));
    QQuickItem *outlined = harness.find(QStringLiteral("outlined"));
    QQuickItem *font = harness.find(QStringLiteral("font"));
    // The outline shown, if any: one let go of may wait for its deletion a while.
    auto drawing = [](QQuickItem *symbol) -> QQuickItem * {
        // Several drawings can exist under one symbol for a time, so all of them are fetched and
        // the visible one is picked, not simply the first.
        const auto drawings = symbol->findChildren<QQuickItem *>(QStringLiteral("drawnSymbol"));
        const auto shown = std::find_if(drawings.cbegin(), drawings.cend(), [](QQuickItem *item) { return item->isVisible(); });
        return shown == drawings.cend() ? nullptr : *shown;
    };
    // Grabs a new frame on every call, so the count belongs to the symbol as it is now. The result
    // is the number of dark pixels in the 24 by 24 box, from 0 to 576.
    auto inked = [&](QQuickItem *symbol) {
        const QImage image = harness.grab();
        int dark = 0;
        // Adding 0.5 samples the middle of each pixel, not the border between two. The comparison
        // yields 0 or 1, which is added to the count directly.
        for (int y = 0; y < 24; ++y)
            for (int x = 0; x < 24; ++x)
                dark += QmlHarness::pixel(image, symbol, {x + 0.5, y + 0.5}).lightness() < 128;
        return dark;
    };

    QVERIFY(drawing(outlined));
    QCOMPARE(drawing(outlined)->size(), QSizeF(24, 24));
    // A symbol shows either a drawing or a character from the font. While the drawing is there the
    // text must be empty, or both would be painted on top of each other.
    QCOMPARE(outlined->property("text").toString(), QString());
    QVERIFY(inked(outlined) > 10);
    QVERIFY(!drawing(font));
    QVERIFY(!font->property("text").toString().isEmpty());

    outlined->setProperty("systemImage", QStringLiteral("pin.fill"));
    // Checked before any grab, so the drawing has to be gone from view as soon as the property
    // changes.
    QVERIFY(!drawing(outlined));
    QVERIFY(!outlined->property("text").toString().isEmpty());
    // The filled pin has to be counted now, before the symbol changes back, because inked() sees
    // only what is currently shown.
    const int filled = inked(outlined);
    outlined->setProperty("systemImage", QStringLiteral("pin"));
    QVERIFY(drawing(outlined));
    QCOMPARE(outlined->property("text").toString(), QString());
    // Besides having a drawing again, the symbol must ink less than before. A filled character
    // left behind under the outline would keep the count at least as high.
    QVERIFY2(inked(outlined) < filled, "the outline inks less than the filled pin");

    // The change also has to work for a symbol that started with a font character and has not had
    // a drawing until now.
    font->setProperty("systemImage", QStringLiteral("pin"));
    QVERIFY(drawing(font));
}

// Supplies main(), which creates the application object and runs the slots. The .moc file is
// included after it because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(SharedComponentsTest)
#include "SharedComponentsTest.moc"
