// SPDX-License-Identifier: GPL-3.0-or-later
#include "AppearanceRows.h"
#include "QmlHarness.h"
#include "QmlTesting.h"
#include "StatusPillTone.h"
#include "TShadow.h"
#include "TToken.h"

#include <QAccessible>
#include <QPainter>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <algorithm>
#include <cmath>

// Loads small QML pages through a QmlHarness and checks the design components in two ways: by the
// properties of the live items, and by pixels of a grabbed image compared with the colours of the
// tokens. Tests with appearance rows fetch a preference, set it before the page loads and work out
// the expected colours from the scheme it stands for. Interaction tests send pointer and key
// events to the harness's window in scene coordinates, then read counters or lists kept in the
// QML. Each test makes its own harness, so no page or setting carries over through it.
class DesignComponentsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test finds a test's rows by name: the slot with "_data" appended. When a test is renamed,
    // both slots must change together.
    void panel_data() { addAppearanceRows(); }
    void panel();
    void panelFillsHeightOnlyWhenAsked();
    void panelFollowsAnAppearanceChange();
    void shadowMatchesItsOutlines_data();
    void shadowMatchesItsOutlines();
    void iconChip_data() { addAppearanceRows(); }
    void iconChip();
    void buttons_data() { addAppearanceRows(); }
    void buttons();
    void buttonOverlayFollowsHoverAndPress();
    void buttonClicksAsAControlDoes_data();
    void buttonClicksAsAControlDoes();
    void checkableButtonFlipsBeforeItsClick();
    void controlsLeaveADragToTheViewAroundThem_data();
    void controlsLeaveADragToTheViewAroundThem();
    void buttonPlacesItsContent_data();
    void buttonPlacesItsContent();
    void switchReportsWhatItIsAsked_data();
    void switchReportsWhatItIsAsked();
    void toolTipMakesItsPopupWhenItFirstShows();
    void statusPill_data() { addAppearanceRows(); }
    void statusPill();
    void sectionHeader_data() { addAppearanceRows(); }
    void sectionHeader();
    void emptyState_data() { addAppearanceRows(); }
    void emptyState();
    void banner_data() { addAppearanceRows(); }
    void banner();
    void moduleTile_data() { addAppearanceRows(); }
    void moduleTile();
    void moduleTileSwitchReportsAndKeepsTheCallersValue();
    void scene_data() { addAppearanceRows(); }
    void scene();
    void motionSpeedsAreZeroUnderReducedMotion();
    void hueEnvironmentFollowsAncestorsAndReparenting();
};

// Sample points are chosen to hit one thing each: the page in the corner, the fill in the bottom
// padding clear of the text, and the edge half a pixel inside the outline.
void DesignComponentsTest::panel()
{
    QFETCH(AppearancePreference, preference);
    const ColorScheme scheme = schemeOf(preference);
    QmlHarness harness;
    // The preference is set before loading, so the page is built in the appearance under test from
    // its first frame.
    harness.setPreference(preference);
    QQuickItem *root = harness.load(page(QStringLiteral(R"(
        TPanel { objectName: "plain"; x: 20; y: 20; width: 200; padding: 16; radius: 14
            Text { text: "Plain panel"; font: TFont.headline; color: TToken.textPrimary } }
        TPanel { objectName: "raised"; x: 240; y: 20; width: 200; raised: true
            Text { text: "Raised panel"; font: TFont.headline; color: TToken.textPrimary } }
    )")), QSize(460, 120));
    QVERIFY(root);
    const QImage image = harness.grabAndSave(QStringLiteral("TPanel"));
    QQuickItem *plain = harness.find(QStringLiteral("plain"));
    QQuickItem *raised = harness.find(QStringLiteral("raised"));
    QVERIFY(plain && raised);
    VERIFY_COLOR(QmlHarness::pixel(image, root, {5, 5}), TToken::surface().color(scheme));
    // Five pixels above the bottom lies within the 16 pixels of padding, and x = 100 is the middle
    // of the panel, away from the rounded corners.
    VERIFY_COLOR(QmlHarness::pixel(image, plain, {100, plain->height() - 5}), TToken::surface().color(scheme));
    VERIFY_COLOR(QmlHarness::pixel(image, raised, {100, raised->height() - 5}), TToken::surfaceRaised().color(scheme));
    // 0.5 is the centre of the topmost pixel row, which the one-pixel border fills.
    VERIFY_COLOR(QmlHarness::pixel(image, plain, {100, 0.5}), TToken::border().color(scheme));
    // The faint shadow falls just below the panel in the light appearance only.
    const QColor below = QmlHarness::pixel(image, plain, {100, plain->height() + 0.5});
    // In dark the row below the panel must be the plain page colour. In light it must be darker
    // than the page yet stay above 235 of 255, so a missing shadow fails as well as a heavy one.
    if (scheme == ColorScheme::dark)
        QCOMPARE(below, TToken::surface().color(scheme));
    else
        QVERIFY2(below.lightness() < TToken::surface().color(scheme).lightness() && below.lightness() > 235, qPrintable(below.name()));
}

// The same numbers go to the QML item and to TShadow::paint, so a row describes one shadow drawn
// in two ways. The rows vary corner, blur, offset and strength, down to a single outline and to
// corners with no radius.
void DesignComponentsTest::shadowMatchesItsOutlines_data()
{
    QTest::addColumn<qreal>("cornerRadius");
    QTest::addColumn<int>("blurRadius");
    QTest::addColumn<qreal>("offsetY");
    QTest::addColumn<qreal>("strength");
    QTest::addColumn<QSize>("size");
    QTest::newRow("panel") << 14.0 << 3 << 1.0 << 0.05 << QSize(180, 90);
    QTest::newRow("banner") << 14.0 << 10 << 4.0 << 0.22 << QSize(200, 44);
    QTest::newRow("switcher") << 20.0 << 28 << 12.0 << 0.28 << QSize(240, 130);
    QTest::newRow("square corners") << 0.0 << 6 << 0.0 << 0.5 << QSize(60, 40);
    QTest::newRow("one outline") << 8.0 << 1 << 2.0 << 0.3 << QSize(50, 30);
}

// The shadow is shown from a small picture stretched between its corners; what shows must be
// what its outlines would draw at full size.
void DesignComponentsTest::shadowMatchesItsOutlines()
{
    QFETCH(qreal, cornerRadius);
    QFETCH(int, blurRadius);
    QFETCH(qreal, offsetY);
    QFETCH(qreal, strength);
    QFETCH(QSize, size);
    // Leaves 60 pixels on each side of the item for the shadow to spread into. The widest row has
    // a blur of 28 and an offset of 12.
    const QSize page(size.width() + 120, size.height() + 120);
    QmlHarness harness;
    // The arguments fill %1 to %6 in order, so a placeholder added in the middle shifts the ones
    // after it.
    QVERIFY(harness.load(QStringLiteral(R"(
        Rectangle { color: "white"
            Item { x: 60; y: 60; width: %1; height: %2
                TShadow { objectName: "shadow"; anchors.fill: parent; cornerRadius: %3; blurRadius: %4; offsetY: %5; strength: %6 } } }
    )").arg(size.width()).arg(size.height()).arg(cornerRadius).arg(blurRadius).arg(offsetY).arg(strength), page));
    // Both images use the same 32-bit format, so their pixels can be compared channel by channel.
    const QImage shown = harness.grab().convertToFormat(QImage::Format_RGB32);

    QImage expected(shown.size(), QImage::Format_RGB32);
    expected.fill(Qt::white);
    QPainter painter(&expected);
    // paint() is given no offset. The rectangle is moved down by offsetY instead, from the item's
    // place at 60, 60.
    TShadow::paint(&painter, QRectF(QPointF(60, 60 + offsetY), QSizeF(size)), {cornerRadius, blurRadius, strength});
    // The painter is ended before the image is read, so that the drawing is complete.
    painter.end();

    int worst = 0;
    QPoint where;
    bool darkened = false;
    for (int y = 0; y < shown.height(); ++y) {
        for (int x = 0; x < shown.width(); ++x) {
            const QRgb a = shown.pixel(x, y);
            const QRgb b = expected.pixel(x, y);
            // A pixel's difference is that of its worst channel, so an error in one channel is not
            // averaged away.
            const int difference = std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
            if (difference > worst) {
                worst = difference;
                where = QPoint(x, y);
            }
            // Notes whether any shadow is visible at all. Without this, a shadow that draws
            // nothing could pass wherever the expected one is faint enough to stay within the
            // tolerance.
            darkened = darkened || qRed(a) < 250;
        }
    }
    QVERIFY(darkened);
    // Up to three levels are allowed for the rounding that comes with stretching a small picture.
    // The message gives the place of the largest difference, the first one found if several are
    // equal.
    QVERIFY2(worst <= 3, qPrintable(QStringLiteral("off by %1 at %2,%3").arg(worst).arg(where.x()).arg(where.y())));
}

namespace {

// Blends a colour at the given opacity over an opaque one, rounding each channel to the nearest
// level: 1 at 0.4 over 255 gives 0.4 + 153 = 153.4, so 153.
QColor over(const QColor &top, double alpha, const QColor &bottom)
{
    auto mix = [alpha](int a, int b) { return int(std::lround(a * alpha + b * (1 - alpha))); };
    return QColor(mix(top.red(), bottom.red()), mix(top.green(), bottom.green()), mix(top.blue(), bottom.blue()));
}

// Mixing is the same sum as blending, with t as the opacity of the second colour: 0 gives the
// first colour and 1 gives the second.
QColor lerp(const QColor &from, const QColor &to, double t)
{
    return over(to, t, from);
}

} // namespace

// Two panels with equal content share a row that is far taller than they need. Only the one with
// fillsHeight may grow.
void DesignComponentsTest::panelFillsHeightOnlyWhenAsked()
{
    QmlHarness harness;
    QVERIFY(harness.load(page(QStringLiteral(R"(
        RowLayout { anchors.fill: parent; anchors.margins: 10
            TPanel { objectName: "natural"; Layout.alignment: Qt.AlignTop
                Rectangle { objectName: "naturalContent"; width: 50; height: 30; color: TToken.border } }
            TPanel { objectName: "filling"; fillsHeight: true
                Rectangle { objectName: "fillingContent"; width: 50; height: 30; color: TToken.border } }
        }
    )")), QSize(400, 300)));
    QQuickItem *natural = harness.find(QStringLiteral("natural"));
    QQuickItem *filling = harness.find(QStringLiteral("filling"));
    QVERIFY(natural && filling);
    // The content's 30 pixels and the default padding of 16 above and below make 62, although the
    // row offers 280.
    QCOMPARE(natural->height(), 30.0 + 2 * 16);
    // The page is 300 high and the row keeps a margin of 10 at the top and the bottom, which
    // leaves 280.
    QCOMPARE(filling->height(), 280.0);
    // Content stays at the top-leading corner, inset by the padding.
    QQuickItem *content = harness.find(QStringLiteral("fillingContent"));
    // Mapping the content's origin into the panel gives its inset, whatever items lie between the
    // two.
    QCOMPARE(content->mapToItem(filling, QPointF(0, 0)), QPointF(16, 16));
}

// One page lives through all the changes. Nothing is reloaded, so the panel must repaint by itself
// when the scheme changes.
void DesignComponentsTest::panelFollowsAnAppearanceChange()
{
    QmlHarness harness;
    harness.setPreference(AppearancePreference::light);
    QQuickItem *root = harness.load(page(QStringLiteral(R"(
        TPanel { objectName: "panel"; x: 10; y: 10; width: 100; height: 60 }
    )")), QSize(120, 80));
    QVERIFY(root);
    QQuickItem *panel = harness.find(QStringLiteral("panel"));
    // Checks the starting colour first, so that the later change to dark is known to be a change.
    VERIFY_COLOR(QmlHarness::pixel(harness.grab(), panel, {50, 30}), TToken::surface().color(ColorScheme::light));

    // Under "system" the desktop decides; a portal preference beats the palette.
    harness.setPreference(AppearancePreference::system);
    harness.desktop().setPaletteIsDark(true);
    VERIFY_COLOR(QmlHarness::pixel(harness.grab(), panel, {50, 30}), TToken::surface().color(ColorScheme::dark));
    harness.desktop().setColorScheme(DesktopAppearance::ColorScheme::preferLight);
    // The palette still says dark at this point, so light can come from nowhere but the colour
    // scheme preference.
    VERIFY_COLOR(QmlHarness::pixel(harness.grab(), panel, {50, 30}), TToken::surface().color(ColorScheme::light));
}

void DesignComponentsTest::iconChip()
{
    QFETCH(AppearancePreference, preference);
    const ColorScheme scheme = schemeOf(preference);
    QmlHarness harness;
    harness.setPreference(preference);
    QVERIFY(harness.load(page(QStringLiteral(R"(
        Row { x: 10; y: 10; spacing: 10
            TIconChip { objectName: "compact"; systemImage: "rectangle.3.group"; hue: THue.blue; size: "compact" }
            TIconChip { objectName: "small"; systemImage: "clipboard"; hue: THue.violet; size: "small" }
            TIconChip { objectName: "regular"; systemImage: "square.stack.3d.up"; hue: THue.magenta; size: "regular" }
            TIconChip { objectName: "large"; systemImage: "tray.full"; hue: THue.teal; size: "large" }
            TIconChip { objectName: "amber"; systemImage: "tray.full"; hue: THue.amber; size: "large" }
            TIconChip { objectName: "graphite"; systemImage: "camera"; hue: THue.graphite; size: "large" }
        }
    )")), QSize(330, 90)));
    const QImage image = harness.grabAndSave(QStringLiteral("TIconChip"));

    // One row for each chip: the name it is found by, its hue, and the measures that go with its
    // size, in pixels.
    struct Expected {
        const char *name;
        const THue &hue;
        qreal side;
        qreal radius;
        qreal symbolSize;
    };
    // The last two chips repeat the large size, so that the gradient and symbol colour of all six
    // hues are checked.
    const Expected chips[] = {
        {"compact", THue::blue(), 22, 6, 11},  {"small", THue::violet(), 28, 8, 14},
        {"regular", THue::magenta(), 40, 11, 19}, {"large", THue::teal(), 64, 18, 30},
        {"amber", THue::amber(), 64, 18, 30},   {"graphite", THue::graphite(), 64, 18, 30},
    };
    for (const Expected &chip : chips) {
        QQuickItem *item = harness.find(QString::fromLatin1(chip.name));
        QVERIFY(item);
        QCOMPARE(item->size(), QSizeF(chip.side, chip.side));
        // The inner parts are looked up by objectName, so renaming one in the component means
        // changing it here too.
        QCOMPARE(item->findChild<QQuickItem *>(QStringLiteral("chipFill"))->property("radius").toReal(), chip.radius);
        QQuickItem *symbol = item->findChild<QQuickItem *>(QStringLiteral("chipSymbol"));
        QCOMPARE(symbol->property("size").toReal(), chip.symbolSize);
        QCOMPARE(symbol->property("color").value<QColor>(), chip.hue.onFill.color(scheme));
        // Below the symbol the gradient has nearly reached the fill.
        const qreal y = chip.side - 3;
        // The gradient runs from highlight at the top to fill at the bottom, and a pixel shows the
        // colour at its centre. On the large chip y is 61, so the mix is 61.5 / 64 = 0.96; on the
        // compact one it is 19.5 / 22 = 0.89.
        const QColor expected = lerp(chip.hue.highlight.color(scheme), chip.hue.fill.color(scheme), (y + 0.5) / chip.side);
        // Compared through sameColor and not VERIFY_COLOR, so that a failure can name the chip.
        QVERIFY2(sameColor(QmlHarness::pixel(image, item, {chip.side / 2, y}), expected, 3), chip.name);
    }
    // Teal and amber draw their symbol near-black, the others white.
    QVERIFY(THue::teal().onFill.color(scheme).lightness() < 40);
    QVERIFY(THue::amber().onFill.color(scheme).lightness() < 40);
    QCOMPARE(THue::blue().onFill.color(scheme), QColor(255, 255, 255));
}

// Covers the four looks and the disabled state at rest. Points near an edge are used because the
// label covers the middle.
void DesignComponentsTest::buttons()
{
    QFETCH(AppearancePreference, preference);
    const ColorScheme scheme = schemeOf(preference);
    QmlHarness harness;
    harness.setPreference(preference);
    QQuickItem *root = harness.load(page(QStringLiteral(R"(
        Column { x: 20; y: 20; spacing: 12
            TButton { objectName: "primary"; buttonStyle: "primary"; hue: THue.blue; text: "OK" }
            TButton { objectName: "primaryLong"; buttonStyle: "primary"; hue: THue.violet; text: "Open Workspaces Now" }
            TButton { objectName: "secondary"; buttonStyle: "secondary"; text: "Secondary" }
            TButton { objectName: "plain"; buttonStyle: "plain"; hue: THue.blue; text: "Plain" }
            TButton { objectName: "destructive"; buttonStyle: "destructive"; text: "Delete" }
            TButton { objectName: "disabled"; buttonStyle: "primary"; text: "Disabled"; enabled: false }
        }
    )")), QSize(240, 260));
    QVERIFY(root);
    const QImage image = harness.grabAndSave(QStringLiteral("TButton"));
    const QColor page = TToken::surface().color(scheme);

    QQuickItem *primary = harness.find(QStringLiteral("primary"));
    // Such a short label would give a narrower button, so 88 is the primary look's minimum width.
    QCOMPARE(primary->width(), 88.0);
    // The minimum is no fixed width: a long label makes the button wider.
    QVERIFY(harness.find(QStringLiteral("primaryLong"))->width() > 88.0);
    // Six pixels from the left lies inside the padding, before the label starts, and half the
    // height keeps clear of the corners.
    VERIFY_COLOR(QmlHarness::pixel(image, primary, {6, primary->height() / 2}), THue::blue().fill.color(scheme));

    QQuickItem *secondary = harness.find(QStringLiteral("secondary"));
    // Two pixels down is below the one-pixel border and above the label. The next check, at 0.5,
    // hits the border itself.
    VERIFY_COLOR(QmlHarness::pixel(image, secondary, {secondary->width() / 2, 2}), TToken::surfaceRaised().color(scheme));
    VERIFY_COLOR(QmlHarness::pixel(image, secondary, {secondary->width() / 2, 0.5}), TToken::border().color(scheme));

    // Plain has no background at rest: the page shows through.
    QQuickItem *plain = harness.find(QStringLiteral("plain"));
    VERIFY_COLOR(QmlHarness::pixel(image, plain, {2, 2}), page);
    QCOMPARE(plain->property("cornerRadius").toReal(), 8.0);

    QQuickItem *destructive = harness.find(QStringLiteral("destructive"));
    // The background is the critical colour at 14 % opacity, so the expected colour depends on the
    // page underneath.
    VERIFY_COLOR(QmlHarness::pixel(image, destructive, {destructive->width() / 2, 2}),
                 over(TToken::critical().color(scheme), 0.14, page));

    QQuickItem *disabled = harness.find(QStringLiteral("disabled"));
    QCOMPARE(disabled->opacity(), 0.4);
    // The opacity applies to the whole button, so its fill mixes with the page: 40 % fill and 60 %
    // page. This button sets no hue, so the check also fixes blue as the default.
    VERIFY_COLOR(QmlHarness::pixel(image, disabled, {6, disabled->height() / 2}),
                 over(THue::blue().fill.color(scheme), 0.4, page));
}

void DesignComponentsTest::buttonOverlayFollowsHoverAndPress()
{
    QmlHarness harness;
    // Without animations the overlay takes each new opacity at once.
    harness.desktop().setAnimationsEnabled(false);
    QVERIFY(harness.load(page(QStringLiteral(R"(
        Column { x: 10; y: 10; spacing: 10
            TButton { objectName: "button"; buttonStyle: "secondary"; text: "Hover me" }
            TButton { objectName: "disabled"; buttonStyle: "secondary"; text: "Disabled"; enabled: false }
        }
    )")), QSize(200, 120)));
    QQuickItem *button = harness.find(QStringLiteral("button"));
    QQuickItem *overlay = button->findChild<QQuickItem *>(QStringLiteral("buttonOverlay"));
    QVERIFY(overlay);
    // Mouse events are sent to the window, so the point is mapped from the button to the scene
    // first.
    const QPoint inside = button->mapToScene(QPointF(20, button->height() / 2)).toPoint();
    const QPoint outside(190, 110);

    QCOMPARE(overlay->opacity(), 0.0);
    QTest::mouseMove(harness.window(), inside);
    // The hover may reach the button only after events have been processed, so the check is
    // repeated until it holds or times out.
    QTRY_COMPARE(overlay->opacity(), 0.08);
    QTest::mousePress(harness.window(), Qt::LeftButton, {}, inside);
    QCOMPARE(overlay->opacity(), 0.16); // pressed wins; not 0.16 plus 0.08
    QTest::mouseRelease(harness.window(), Qt::LeftButton, {}, inside);
    // The pointer is still over the button after the release, so the overlay goes back to the
    // hover value and not to zero.
    QCOMPARE(overlay->opacity(), 0.08);
    QTest::mouseMove(harness.window(), outside);
    QTRY_COMPARE(overlay->opacity(), 0.0);

    // A disabled button must show no feedback. It is both hovered and pressed here, and its
    // overlay is read while the mouse button is still down.
    QQuickItem *disabled = harness.find(QStringLiteral("disabled"));
    const QPoint onDisabled = disabled->mapToScene(QPointF(20, disabled->height() / 2)).toPoint();
    QTest::mouseMove(harness.window(), onDisabled);
    QTest::mousePress(harness.window(), Qt::LeftButton, {}, onDisabled);
    QCOMPARE(disabled->findChild<QQuickItem *>(QStringLiteral("buttonOverlay"))->opacity(), 0.0);
    QTest::mouseRelease(harness.window(), Qt::LeftButton, {}, onDisabled);
}

// Each step, then whether the button shows down after it: the pointer presses, leaves, comes
// back and lets go where it is; Tab or a click gives the focus, Space goes down and up, and the
// focus may go elsewhere in between.
void DesignComponentsTest::buttonClicksAsAControlDoes_data()
{
    // The down column needs one entry for each step, because the test reads it at the step's
    // index.
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QList<bool>>("down");
    QTest::addColumn<int>("clicks");
    QTest::addColumn<bool>("focused"); // the button has the focus at the end

    QTest::newRow("click") << QStringList{"press", "release"} << QList<bool>{true, false} << 1 << true;
    // Letting go outside counts no click, yet the button ends up with the focus, which the press
    // alone has given it.
    QTest::newRow("let go outside") << QStringList{"press", "leave", "release"} << QList<bool>{true, false, false}
                                    << 0 << true;
    // The button follows the pointer while the mouse button is held: up outside, down again on
    // return, and then the release counts.
    QTest::newRow("out and back") << QStringList{"press", "leave", "return", "release"}
                                  << QList<bool>{true, false, true, false} << 1 << true;
    QTest::newRow("Tab, Space") << QStringList{"tab", "space down", "space up"} << QList<bool>{false, true, false}
                                << 1 << true;
    // Losing the focus lifts the button at once. The Space that comes up later must not click it,
    // because the key press was cancelled.
    QTest::newRow("the focus goes before Space comes up") << QStringList{"tab", "space down", "focus away", "space up"}
                                                          << QList<bool>{false, true, false, false} << 0 << false;
    // Nothing has given the button the focus, so the key does not reach it, and it shows no press.
    QTest::newRow("Space without the focus") << QStringList{"space down", "space up"} << QList<bool>{false, false}
                                             << 0 << false;
}

// Plays the steps one by one and compares the button's state after each, so a wrong state in the
// middle is found even if the click count ends up right.
void DesignComponentsTest::buttonClicksAsAControlDoes()
{
    QFETCH(QStringList, steps);
    QFETCH(QList<bool>, down);
    QFETCH(int, clicks);
    QFETCH(bool, focused);
    QmlHarness harness;
    QVERIFY(harness.load(page(QStringLiteral(R"(
        Column { x: 10; y: 10; spacing: 10
            TButton { objectName: "button"; text: "Press me"; property int clicks: 0; onClicked: clicks++ }
            TextInput { objectName: "elsewhere"; width: 100; text: "elsewhere" }
        }
    )")), QSize(200, 120)));
    QQuickItem *button = harness.find(QStringLiteral("button"));
    QQuickWindow *window = harness.window();
    const QPoint inside = button->mapToScene(QPointF(20, button->height() / 2)).toPoint();
    const QPoint outside(190, 110);
    // Remembers where the pointer was moved last. A release carries its own position, so releasing
    // at a fixed point would bring the pointer back unasked.
    QPoint pointer = inside;
    for (qsizetype i = 0; i < steps.size(); ++i) {
        const QString &step = steps.at(i);
        if (step == QLatin1String("press")) {
            QTest::mouseMove(window, inside);
            QTest::mousePress(window, Qt::LeftButton, {}, inside);
        } else if (step == QLatin1String("leave") || step == QLatin1String("return")) {
            pointer = step == QLatin1String("leave") ? outside : inside;
            QTest::mouseMove(window, pointer);
        } else if (step == QLatin1String("release")) {
            QTest::mouseRelease(window, Qt::LeftButton, {}, pointer);
        } else if (step == QLatin1String("tab")) {
            QTest::keyClick(window, Qt::Key_Tab);
            // The button is the first item on the page that takes the focus, so one Tab must reach
            // it. If it did not, the Space steps would test nothing.
            QVERIFY(button->hasActiveFocus());
        } else if (step == QLatin1String("space down")) {
            QTest::keyPress(window, Qt::Key_Space);
        } else if (step == QLatin1String("space up")) {
            QTest::keyRelease(window, Qt::Key_Space);
        } else if (step == QLatin1String("focus away")) {
            harness.find(QStringLiteral("elsewhere"))->forceActiveFocus();
        }
        QVERIFY2(button->property("down").toBool() == down.at(i), qPrintable(step));
        // The two properties must agree at each step, for Space as well as for the pointer.
        QCOMPARE(button->property("pressed").toBool(), button->property("down").toBool());
    }
    QCOMPARE(button->property("clicks").toInt(), clicks);
    QCOMPARE(button->hasActiveFocus(), focused);
}

// A checkable button flips before its click, by the pointer, Space or click(), and a disabled
// one does neither.
void DesignComponentsTest::checkableButtonFlipsBeforeItsClick()
{
    // The handlers append to one list, so the list shows the order of the signals as well as their
    // number. Each entry also holds the value of checked at that moment, which must already be the
    // new one in both.
    QmlHarness harness;
    QVERIFY(harness.load(page(QStringLiteral(R"(
        Column { x: 10; y: 10; spacing: 10
            TButton { objectName: "button"; text: "Flip"; checkable: true
                property var seen: []
                onToggled: seen.push("toggled " + checked)
                onClicked: seen.push("clicked " + checked) }
            TButton { objectName: "disabled"; text: "Off"; checkable: true; enabled: false
                property int clicks: 0
                onClicked: clicks++ }
        }
    )")), QSize(200, 120)));
    QQuickItem *button = harness.find(QStringLiteral("button"));
    QCOMPARE(accessibleName(button), QStringLiteral("Flip"));
    QTest::mouseClick(harness.window(), Qt::LeftButton, {}, button->mapToScene(QPointF(10, 10)).toPoint());
    QCOMPARE(button->property("seen").toStringList(), (QStringList{"toggled true", "clicked true"}));
    // Space reaches the button because the click before has given it the focus.
    QTest::keyClick(harness.window(), Qt::Key_Space);
    QVERIFY(QMetaObject::invokeMethod(button, "click"));
    // A screen reader's press does what a click does.
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(button);
    // Checked before use: without an action interface there would be nothing to press through.
    QVERIFY(accessible && accessible->actionInterface());
    accessible->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    // Four activations, by click, Space, click() and the accessible action, give two entries each,
    // and checked goes true, false, true, false.
    QCOMPARE(button->property("seen").toStringList(), (QStringList{"toggled true", "clicked true", "toggled false", "clicked false",
                                                                   "toggled true", "clicked true", "toggled false", "clicked false"}));

    QQuickItem *disabled = harness.find(QStringLiteral("disabled"));
    // invokeMethod succeeds as soon as the method exists, so a true result says nothing about a
    // click. The counter below does.
    QVERIFY(QMetaObject::invokeMethod(disabled, "click"));
    QTest::mouseClick(harness.window(), Qt::LeftButton, {}, disabled->mapToScene(QPointF(10, 10)).toPoint());
    QCOMPARE(disabled->property("clicks").toInt(), 0);
    QCOMPARE(disabled->property("checked").toBool(), false);
}

// In a list the pointer may press a control to scroll: a drag moves the list and neither
// clicks the button nor flips the switch.
void DesignComponentsTest::controlsLeaveADragToTheViewAroundThem_data()
{
    // Each row is a piece of QML put into the page. Both controls count into view.acted, so one
    // check serves them both.
    QTest::addColumn<QString>("control");
    QTest::newRow("button") << "TButton { objectName: \"control\"; width: 160; text: \"List\"; onClicked: view.acted++ }";
    QTest::newRow("switch") << "TSwitch { objectName: \"control\"; onSwitched: view.acted++ }";
}

// The view shows 120 of 600 pixels of content, so it has room to scroll. The press starts in the
// middle of the control, where it would otherwise count as a click.
void DesignComponentsTest::controlsLeaveADragToTheViewAroundThem()
{
    QFETCH(QString, control);
    QmlHarness harness;
    QVERIFY(harness.load(page(QStringLiteral(R"(
        Flickable { id: view; objectName: "view"; anchors.fill: parent; contentHeight: 600
            property int acted: 0
            Item { y: 40; width: 160; height: 40
                %1 }
        }
    )").arg(control)), QSize(200, 120)));
    QQuickItem *view = harness.find(QStringLiteral("view"));
    QQuickItem *item = harness.find(QStringLiteral("control"));
    QPoint pointer = item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
    QTest::mousePress(harness.window(), Qt::LeftButton, {}, pointer);
    // Ten steps of 6 pixels move the pointer up by 60. Small steps resemble a real drag and let
    // the view take over once the movement passes the drag distance.
    for (int i = 0; i < 10; ++i) {
        pointer.ry() -= 6;
        QTest::mouseMove(harness.window(), pointer);
    }
    QTest::mouseRelease(harness.window(), Qt::LeftButton, {}, pointer);
    // Shows that the view really moved. Without this, a lost press would also leave the counter at
    // zero and pass.
    QVERIFY(view->property("contentY").toReal() > 0);
    QCOMPARE(view->property("acted").toInt(), 0);
}

// The label inside the paddings the look gives, unless a caller sets a side; padding alone, as
// on a control whose sides are set, changes nothing. The caller's own items lie over the fill.
void DesignComponentsTest::buttonPlacesItsContent_data()
{
    QTest::addColumn<QString>("properties");
    QTest::addColumn<QRectF>("content"); // in a button 120 by 40

    // With 16 at the sides and 7 above and below, 120 by 40 leaves 88 by 26 for the content.
    QTest::newRow("secondary") << QString() << QRectF(16, 7, 88, 26);
    QTest::newRow("plain") << "buttonStyle: \"plain\"" << QRectF(8, 4, 104, 32);
    // The same rectangle as the row above it: the look's own side paddings win over the general
    // one.
    QTest::newRow("padding alone") << "buttonStyle: \"plain\"; padding: 0" << QRectF(8, 4, 104, 32);
    // The left side alone changes. The right keeps 16, so the width is 120 - 3 - 16 = 101.
    QTest::newRow("one side") << "leftPadding: 3" << QRectF(3, 7, 101, 26);
    // The primary look has paddings of 20 and 9, which leaves 80 by 22.
    QTest::newRow("primary") << "buttonStyle: \"primary\"" << QRectF(20, 9, 80, 22);
}

void DesignComponentsTest::buttonPlacesItsContent()
{
    QFETCH(QString, properties);
    QFETCH(QRectF, content);
    QmlHarness harness;
    QVERIFY(harness.load(page(QStringLiteral(R"(
        TButton { objectName: "button"; x: 10; y: 10; width: 120; height: 40; %1
            contentItem: Item { objectName: "content"; implicitWidth: 30; implicitHeight: 12 }
            Rectangle { objectName: "mark"; x: 2; y: 18; width: 4; height: 4; color: "red" }
        }
    )").arg(properties)), QSize(150, 60)));
    QQuickItem *button = harness.find(QStringLiteral("button"));
    QQuickItem *item = harness.find(QStringLiteral("content"));
    QVERIFY(item);
    // The content lies directly in the button, so its position can be compared with the expected
    // rectangle without mapping.
    QCOMPARE(item->parentItem(), button);
    QCOMPARE(QRectF(item->position(), item->size()), content);
    // The implicit width comes from the content item itself and not from the 88 or so pixels it is
    // stretched to.
    QCOMPARE(button->property("implicitContentWidth").toReal(), 30.0);
    // The width it asks for is the label's and the paddings, at least the look's minimum.
    const qreal padded = 30 + content.left() + (120 - content.right());
    // The paddings are worked back from the expected rectangle. Secondary asks for 30 + 16 + 16 =
    // 62; primary would ask for 30 + 20 + 20 = 70 and is raised to its minimum of 88.
    QCOMPARE(button->implicitWidth(), std::max(padded, properties.contains(QLatin1String("primary")) ? 88.0 : 0.0));
    // The height has no minimum in these rows: secondary asks for 12 + 7 + 7 = 26, primary for 12
    // + 9 + 9 = 30.
    QCOMPARE(button->implicitHeight(), 12 + content.top() + (40 - content.bottom()));
    const QImage image = harness.grab();
    // The mark is a child placed in the button, not part of the content item. Its red must show,
    // so the background may not cover it.
    VERIFY_COLOR(QmlHarness::pixel(image, harness.find(QStringLiteral("mark")), {2, 2}), QColor(Qt::red));
}

// A switch shows the owner's value and reports what it is asked: a click or Space the other
// value, wherever the pointer is let go, and a sideways drag the half it is let go over. The
// switch is drawn wide, so that each drag is well past the drag distance.
void DesignComponentsTest::switchReportsWhatItIsAsked_data()
{
    // Points are in the switch's own coordinates. It is 120 wide, so its halves meet at x = 60.
    QTest::addColumn<bool>("isOn");
    QTest::addColumn<QPointF>("from"); // where the pointer presses and lets go; none: Space
    QTest::addColumn<QPointF>("to");
    QTest::addColumn<QVariantList>("reported");

    QTest::newRow("click, off") << false << QPointF(20, 10) << QPointF(20, 10) << QVariantList{true};
    QTest::newRow("click, on") << true << QPointF(100, 10) << QPointF(100, 10) << QVariantList{false};
    // The pointer moves straight down and ends below the switch. That is no sideways drag, so it
    // still counts as a click.
    QTest::newRow("let go below it") << false << QPointF(20, 10) << QPointF(20, 30) << QVariantList{true};
    QTest::newRow("Space, off") << false << QPointF() << QPointF() << QVariantList{true};
    // Ends in the right half, which stands for on.
    QTest::newRow("slid to the on half") << false << QPointF(10, 10) << QPointF(110, 10) << QVariantList{true};
    QTest::newRow("slid to the off half") << true << QPointF(110, 10) << QPointF(10, 10) << QVariantList{false};
    // Both ends lie in the left half, which the switch shows already, so there is nothing to
    // report even though the pointer moved 50 pixels.
    QTest::newRow("slid within the half it shows") << false << QPointF(55, 10) << QPointF(5, 10) << QVariantList{};
    // x = 200 is beyond the right end and counts as the on half. The row after it does the same on
    // the left, with a negative x.
    QTest::newRow("slid past its end") << false << QPointF(10, 10) << QPointF(200, 10) << QVariantList{true};
    QTest::newRow("slid past its start") << true << QPointF(110, 10) << QPointF(-5, 10) << QVariantList{false};
}

void DesignComponentsTest::switchReportsWhatItIsAsked()
{
    QFETCH(bool, isOn);
    QFETCH(QPointF, from);
    QFETCH(QPointF, to);
    QFETCH(QVariantList, reported);
    QmlHarness harness;
    QVERIFY(harness.load(page(QStringLiteral(R"(
        TSwitch { objectName: "toggle"; x: 10; y: 10; width: 120; Accessible.name: "Wide"
            property var reported: []
            onSwitched: (value) => reported.push(value) }
    )")), QSize(240, 60)));
    QQuickItem *toggle = harness.find(QStringLiteral("toggle"));
    // The value is set from outside, as an owner would do, and the QML handler records the request
    // without applying it.
    toggle->setProperty("isOn", isOn);
    QQuickWindow *window = harness.window();
    // A point at 0, 0 counts as null, so a row cannot describe a press in the very corner of the
    // switch.
    if (from.isNull()) {
        QTest::keyClick(window, Qt::Key_Tab);
        QVERIFY(toggle->hasActiveFocus());
        QTest::keyClick(window, Qt::Key_Space);
    } else {
        const auto at = [&](QPointF point) { return toggle->mapToScene(point).toPoint(); };
        QTest::mousePress(window, Qt::LeftButton, {}, at(from));
        // Moves in ten equal parts, from 10 to 110 by way of 20, 30 and so on, so that the drag is
        // seen to grow. In the click rows both points are equal and the pointer stays put.
        for (int i = 1; i <= 10; ++i)
            QTest::mouseMove(window, at(from + (to - from) * i / 10));
        QTest::mouseRelease(window, Qt::LeftButton, {}, at(to));
    }
    // The whole list is compared, so a second report of the same value fails as well.
    QCOMPARE(toggle->property("reported").toList(), reported);
    // The owner did not take the value up: the switch still shows its own.
    QCOMPARE(toggle->property("checked").toBool(), isOn);
}

// The tip is an item of no size until it first shows; then it makes its popup, which follows
// the tip's text and visibility from then on.
void DesignComponentsTest::toolTipMakesItsPopupWhenItFirstShows()
{
    QmlHarness harness;
    QVERIFY(harness.load(page(QStringLiteral(R"(
        Rectangle { objectName: "owner"; x: 40; y: 60; width: 80; height: 30
            TToolTip { objectName: "tip"; text: "First words" }
        }
    )")), QSize(200, 120)));
    QQuickItem *owner = harness.find(QStringLiteral("owner"));
    QObject *tip = owner->findChild<QObject *>(QStringLiteral("tip"));
    QVERIFY(tip);
    // Before the first show there must be no popup, which keeps an unused tip cheap.
    QVERIFY(!tip->property("popup").value<QObject *>());
    tip->setProperty("visible", true);
    auto *popup = tip->property("popup").value<QObject *>();
    QVERIFY(popup);
    // The popup counts as opened only when its opening has finished, so the check waits for it.
    QTRY_VERIFY(popup->property("opened").toBool());
    QCOMPARE(popup->property("text").toString(), QStringLiteral("First words"));
    // The popup belongs to the item the tip was placed in, so the position below is relative to
    // that owner.
    QCOMPARE(popup->property("parent").value<QQuickItem *>(), owner);
    // Above its owner, centred on it.
    QCOMPARE(popup->property("y").toReal(), -popup->property("implicitHeight").toReal() - 4);
    // The value turns negative when the popup is wider than the owner's 80 pixels, and it then
    // sticks out equally on both sides.
    QCOMPARE(popup->property("x").toReal(), (owner->width() - popup->property("implicitWidth").toReal()) / 2);
    tip->setProperty("text", QStringLiteral("Other words"));
    // The new text arrives while the popup is open, without hiding and showing it again.
    QCOMPARE(popup->property("text").toString(), QStringLiteral("Other words"));
    tip->setProperty("visible", false);
    // Closing may take a moment, so the popup's own visible property is waited for.
    QTRY_VERIFY(!popup->property("visible").toBool());
    tip->setProperty("visible", true);
    // The second show must use the same object. A new popup each time would leave the earlier ones
    // behind.
    QCOMPARE(tip->property("popup").value<QObject *>(), popup);
    QTRY_VERIFY(popup->property("opened").toBool());
}

void DesignComponentsTest::statusPill()
{
    QFETCH(AppearancePreference, preference);
    const ColorScheme scheme = schemeOf(preference);
    QmlHarness harness;
    harness.setPreference(preference);
    QVERIFY(harness.load(page(QStringLiteral(R"(
        Column { x: 10; y: 10; spacing: 8
            TStatusPill { objectName: "positive"; title: "Running"; tone: "positive" }
            TStatusPill { objectName: "neutral"; title: "Off"; tone: "neutral" }
            TStatusPill { objectName: "caution"; title: "Needs permission"; tone: "caution" }
            TStatusPill { objectName: "long"; width: 110; tone: "caution"
                title: "A status that is much too long to fit in the pill" }
        }
    )")), QSize(240, 130)));
    const QImage image = harness.grabAndSave(QStringLiteral("TStatusPill"));
    const QColor page = TToken::surface().color(scheme);

    // Goes through the tones of the type and finds each pill by the tone's raw value. A tone added
    // later fails here until the page has a pill of that name.
    for (StatusPillTone tone : allCases<StatusPillTone>()) {
        QQuickItem *pill = harness.find(rawValue(tone));
        QVERIFY(pill);
        QCOMPARE(pill->property("systemImage").toString(), systemImage(tone));
        const QColor toneColor = colorToken(tone).color(scheme);
        QCOMPARE(pill->property("toneColor").value<QColor>(), toneColor);
        // The capsule: the tone at 14 % over the page, left of the symbol.
        VERIFY_COLOR(QmlHarness::pixel(image, pill, {pill->height() / 2 + 1, 2}), over(toneColor, 0.14, page));
        // A radius of half the height makes the ends full half-circles, whatever height the text
        // gives the pill.
        QCOMPARE(pill->property("radius").toReal(), pill->height() / 2);
    }

    QQuickItem *longPill = harness.find(QStringLiteral("long"));
    QQuickItem *title = longPill->findChild<QQuickItem *>(QStringLiteral("pillTitle"));
    // The title must be cut on its single line and not wrap, or the pill would grow in height.
    QVERIFY(title->property("truncated").toBool());
    QCOMPARE(title->property("lineCount").toInt(), 1);
    // Leaves at least 8 pixels after the cut title, so the text does not run into the rounded end.
    QVERIFY(title->x() + title->width() <= longPill->width() - 8);
}

void DesignComponentsTest::sectionHeader()
{
    QFETCH(AppearancePreference, preference);
    const ColorScheme scheme = schemeOf(preference);
    QmlHarness harness;
    harness.setPreference(preference);
    QVERIFY(harness.load(page(QStringLiteral(R"(
        Column { x: 10; y: 10; spacing: 16
            TSectionHeader { objectName: "both"; title: "Shortcuts"; subtitle: "Change any chord" }
            TSectionHeader { objectName: "titleOnly"; title: "Layouts" }
        }
    )")), QSize(220, 100)));
    const QImage image = harness.grabAndSave(QStringLiteral("TSectionHeader"));
    // The bottom right corner lies outside both headers, so it shows the colour of the page
    // itself.
    VERIFY_COLOR(QmlHarness::pixel(image, harness.root(), {215, 95}), TToken::surface().color(scheme));

    QQuickItem *both = harness.find(QStringLiteral("both"));
    QQuickItem *titleOnly = harness.find(QStringLiteral("titleOnly"));
    QQuickItem *title = titleOnly->findChild<QQuickItem *>(QStringLiteral("sectionTitle"));
    // The headers draw nothing but text, so their colours are read from the items. Pixels of thin
    // letters would be blended with the page.
    QCOMPARE(title->property("color").value<QColor>(), TToken::textPrimary().color(scheme));
    QCOMPARE(both->findChild<QQuickItem *>(QStringLiteral("sectionSubtitle"))->property("color").value<QColor>(),
             TToken::textSecondary().color(scheme));
    // Without a subtitle there is no second line at all.
    QCOMPARE(titleOnly->height(), title->height());
    // The header with a subtitle must exceed a title's height by more than two pixels, so the
    // second line really takes up room.
    QVERIFY(both->height() > title->height() + 2);
}

// Checks the layout by mapping points into the component: a width of 600 puts the centre line at
// 300, and both the chip and the message must be centred on it.
void DesignComponentsTest::emptyState()
{
    QFETCH(AppearancePreference, preference);
    const ColorScheme scheme = schemeOf(preference);
    QmlHarness harness;
    harness.setPreference(preference);
    QVERIFY(harness.load(page(QStringLiteral(R"(
        TEmptyState { objectName: "empty"; width: parent.width
            systemImage: "clipboard"; hue: THue.teal; title: "Nothing copied yet"
            message: "Copy text, links, images or files and they will appear here, encrypted on this computer, for as long as you keep them."
            TButton { buttonStyle: "primary"; hue: THue.teal; text: "Turn On" }
        }
    )")), QSize(600, 320)));
    const QImage image = harness.grabAndSave(QStringLiteral("TEmptyState"));
    QQuickItem *empty = harness.find(QStringLiteral("empty"));
    QCOMPARE(empty->width(), 600.0);
    QQuickItem *chip = harness.find(QStringLiteral("emptyStateChip"));
    QCOMPARE(chip->size(), QSizeF(64, 64));
    QCOMPARE(chip->mapToItem(empty, QPointF(0, 0)).y(), 32.0);
    // x = 32 is the middle of the 64-pixel chip, so its centre and not its edge is compared with
    // 300.
    QCOMPARE(chip->mapToItem(empty, QPointF(32, 0)).x(), 300.0);
    QQuickItem *message = harness.find(QStringLiteral("emptyStateMessage"));
    // The message is held to 320 pixels although 600 are free. The next check shows that it wraps
    // to do so.
    QVERIFY(message->width() <= 320);
    QVERIFY(message->property("lineCount").toInt() > 1);
    // Half the message's width is mapped, because its actual width depends on how the text breaks.
    QCOMPARE(message->mapToItem(empty, QPointF(message->width() / 2, 0)).x(), 300.0);
    VERIFY_COLOR(QmlHarness::pixel(image, empty, {10, 10}), TToken::surface().color(scheme));
    // Sampled as in iconChip(): three pixels above the bottom edge, where the mix of the gradient
    // is 61.5 / 64.
    VERIFY_COLOR(QmlHarness::pixel(image, chip, {32, 61}),
                 lerp(THue::teal().highlight.color(scheme), THue::teal().fill.color(scheme), 61.5 / 64));
}

void DesignComponentsTest::banner()
{
    QFETCH(AppearancePreference, preference);
    const ColorScheme scheme = schemeOf(preference);
    QmlHarness harness;
    harness.setPreference(preference);
    QVERIFY(harness.load(page(QStringLiteral(R"(
        Column { x: 20; y: 20; spacing: 20; width: 320
            TBanner { objectName: "success"; style: "success"; message: "Added to Shelf" }
            TBanner { objectName: "information"; style: "information"; message: "Snapping Left Half…" }
            TBanner { objectName: "error"; style: "error"; width: 320
                message: "The URL is not a supported Tavikly command. This message goes on and on so that it has to wrap over more than three lines of text in the banner, which keeps only three of them and ends the last in an ellipsis." }
        }
    )")), QSize(360, 260)));
    const QImage image = harness.grabAndSave(QStringLiteral("TBanner"));
    const QColor raised = TToken::surfaceRaised().color(scheme);
    // Colours and names are matched by index, so both lists must keep the same order. Information
    // uses the blue hue's text colour and not its fill.
    const QColor styles[] = {TToken::positive().color(scheme), THue::blue().text.color(scheme), TToken::critical().color(scheme)};
    const char *names[] = {"success", "information", "error"};
    for (int i = 0; i < 3; ++i) {
        QQuickItem *banner = harness.find(QString::fromLatin1(names[i]));
        QVERIFY(banner);
        // Six pixels from the right edge is past the end of the message, so the raised background
        // shows there.
        VERIFY_COLOR(QmlHarness::pixel(image, banner, {banner->width() - 6, banner->height() / 2}), raised);
        // The edge: the style colour at half opacity, one pixel inside the outline.
        VERIFY_COLOR(QmlHarness::pixel(image, banner, {banner->width() / 2, banner->height() - 0.5}), over(styles[i], 0.5, raised));
        QCOMPARE(banner->findChild<QQuickItem *>(QStringLiteral("bannerSymbol"))->property("color").value<QColor>(), styles[i]);
    }
    QQuickItem *message = harness.find(QStringLiteral("error"))->findChild<QQuickItem *>(QStringLiteral("bannerMessage"));
    QCOMPARE(message->property("lineCount").toInt(), 3);
    // Three lines alone would also fit a message that just happens to be that long. Truncated
    // shows that there was more text to cut.
    QVERIFY(message->property("truncated").toBool());
}

// Two tiles stand side by side: one with each optional part in use, one with only the required
// texts. They show that the parts left out disappear and that the tiles still line up.
void DesignComponentsTest::moduleTile()
{
    QFETCH(AppearancePreference, preference);
    const ColorScheme scheme = schemeOf(preference);
    QmlHarness harness;
    harness.setPreference(preference);
    QVERIFY(harness.load(page(QStringLiteral(R"(
        RowLayout { anchors.fill: parent; anchors.margins: 16; spacing: 12
            TModuleTile { objectName: "full"; Layout.preferredWidth: 300; Layout.fillWidth: false
                title: "Window Management"; systemImage: "rectangle.3.group"; hue: THue.blue
                status: "Running"; statusTone: "positive"; actionTitle: "Open Window Manager"; isOn: true
                Text { objectName: "fullAccessory"; text: "Snap windows from the keyboard" }
            }
            TModuleTile { objectName: "bare"; Layout.preferredWidth: 300; Layout.fillWidth: false
                title: "Tavikly Shelf"; systemImage: "tray.full"; hue: THue.teal
                status: "Off"; statusTone: "neutral"
                Text { text: "Park files until they have a home" }
            }
        }
    )")), QSize(640, 260)));
    const QImage image = harness.grabAndSave(QStringLiteral("TModuleTile"));
    QQuickItem *full = harness.find(QStringLiteral("full"));
    QQuickItem *bare = harness.find(QStringLiteral("bare"));
    // Both fill the row's height, the shorter content kept at the top.
    QCOMPARE(full->height(), 228.0);
    // The page is 260 high and the layout's margins take 16 at the top and the bottom, which
    // leaves 228 for both.
    QCOMPARE(bare->height(), 228.0);
    QQuickItem *bareChip = bare->findChild<QQuickItem *>(QStringLiteral("moduleTileChip"));
    // The chip's origin gives the tile's padding, 18 on both axes, and shows that the content
    // starts at the top although the tile is taller.
    QCOMPARE(bareChip->mapToItem(bare, QPointF(0, 0)), QPointF(18, 18));
    QCOMPARE(bareChip->size(), QSizeF(40, 40));
    // Eight pixels above the bottom lies inside the padding, below any content.
    VERIFY_COLOR(QmlHarness::pixel(image, bare, {150, 220}), TToken::surface().color(scheme));
    VERIFY_COLOR(QmlHarness::pixel(image, bare, {150, 0.5}), TToken::border().color(scheme));

    QVERIFY(full->findChild<QQuickItem *>(QStringLiteral("moduleTileSwitch"))->isVisible());
    QVERIFY(full->findChild<QQuickItem *>(QStringLiteral("moduleTileAction"))->isVisible());
    // The bare tile sets neither isOn nor actionTitle. The items exist even so and are merely
    // hidden, so a lookup by name succeeds and visibility is what must be read.
    QVERIFY(!bare->findChild<QQuickItem *>(QStringLiteral("moduleTileSwitch"))->isVisible());
    QVERIFY(!bare->findChild<QQuickItem *>(QStringLiteral("moduleTileAction"))->isVisible());

    QQuickItem *accessory = harness.find(QStringLiteral("fullAccessory"));
    // The accessory sets neither colour nor font itself, so both values must have come from the
    // tile.
    QCOMPARE(accessory->property("color").value<QColor>(), TToken::textSecondary().color(scheme));
    QCOMPARE(accessory->property("font").value<QFont>().pixelSize(), 12);
    QQuickItem *track = full->findChild<QQuickItem *>(QStringLiteral("moduleTileSwitchTrack"));
    QCOMPARE(track->property("color").value<QColor>(), THue::blue().fill.color(scheme));
}

void DesignComponentsTest::moduleTileSwitchReportsAndKeepsTheCallersValue()
{
    QmlHarness harness;
    QVERIFY(harness.load(page(QStringLiteral(R"(
        TModuleTile { objectName: "tile"; x: 10; y: 10; width: 300; height: 160
            property var reported: []
            title: "Tavikly Shelf"; systemImage: "tray.full"; hue: THue.teal
            status: "Off"; statusTone: "neutral"; isOn: false
            onToggled: (value) => reported.push(value)
        }
    )")), QSize(320, 180)));
    QQuickItem *tile = harness.find(QStringLiteral("tile"));
    QQuickItem *toggle = tile->findChild<QQuickItem *>(QStringLiteral("moduleTileSwitch"));
    // The title is the switch's label, for accessibility only: the indicator is all it draws.
    QCOMPARE(toggle->property("text").toString(), QStringLiteral("Tavikly Shelf"));
    // The point is mapped from the switch, so the click finds it wherever the tile's layout puts
    // it.
    QTest::mouseClick(harness.window(), Qt::LeftButton, {}, toggle->mapToScene(QPointF(10, 10)).toPoint());
    // One click gives one report, and it carries the value asked for, not the one shown.
    QCOMPARE(tile->property("reported").toList(), QVariantList{true});
    // The caller did not change isOn, so the switch still shows off.
    QCOMPARE(toggle->property("checked").toBool(), false);
    tile->setProperty("isOn", true);
    // The switch still follows isOn after the click. Had the click written to checked itself, the
    // binding would be gone and this change would not arrive.
    QCOMPARE(toggle->property("checked").toBool(), true);
    QQuickItem *track = tile->findChild<QQuickItem *>(QStringLiteral("moduleTileSwitchTrack"));
    QCOMPARE(track->property("color").value<QColor>(), THue::teal().fill.color(ColorScheme::light));
}

// One scene sets no hue and must fall back to blue. The other takes teal from an ancestor two
// levels up, through an item that sets none.
void DesignComponentsTest::scene()
{
    QFETCH(AppearancePreference, preference);
    const ColorScheme scheme = schemeOf(preference);
    QmlHarness harness;
    harness.setPreference(preference);
    // Loaded without the page() wrapper the other tests use, since the scenes draw the background
    // themselves.
    QVERIFY(harness.load(QStringLiteral(R"(
        Item {
            TScene { objectName: "defaultScene"; x: 0; y: 0; width: 100; height: 200 }
            Item { x: 110; width: 100; height: 200; HueEnvironment.hue: THue.teal
                Item { anchors.fill: parent
                    TScene { objectName: "tealScene"; anchors.fill: parent } } }
        }
    )"), QSize(210, 200)));
    const QImage image = harness.grabAndSave(QStringLiteral("TScene"));
    QQuickItem *blue = harness.find(QStringLiteral("defaultScene"));
    QQuickItem *teal = harness.find(QStringLiteral("tealScene"));
    VERIFY_COLOR(QmlHarness::pixel(image, blue, {50, 0}), THue::blue().sceneTop.color(scheme));
    // 199 is the last row of a scene 200 high, where the gradient is within a quarter of a percent
    // of its end.
    VERIFY_COLOR(QmlHarness::pixel(image, blue, {50, 199}), THue::blue().sceneBottom.color(scheme));
    VERIFY_COLOR(QmlHarness::pixel(image, teal, {50, 0}), THue::teal().sceneTop.color(scheme));
    VERIFY_COLOR(QmlHarness::pixel(image, teal, {50, 199}), THue::teal().sceneBottom.color(scheme));
}

void DesignComponentsTest::motionSpeedsAreZeroUnderReducedMotion()
{
    QmlHarness harness;
    // The values are bound to properties of a probe item, so the test sees what a component using
    // them would see.
    QVERIFY(harness.load(QStringLiteral(R"(
        Item { objectName: "probe"
            property var speeds: [TMotion.quick, TMotion.standard, TMotion.emphasis]
            property bool animates: TMotion.enabled }
    )"), QSize(10, 10)));
    QQuickItem *probe = harness.find(QStringLiteral("probe"));
    QCOMPARE(probe->property("speeds").toList(), (QVariantList{150, 200, 250}));
    QCOMPARE(probe->property("animates").toBool(), true);
    harness.desktop().setAnimationsEnabled(false);
    // The setting changes while the page is loaded. The bindings must be worked out again, because
    // nothing is reloaded.
    QCOMPARE(probe->property("speeds").toList(), (QVariantList{0, 0, 0}));
    QCOMPARE(probe->property("animates").toBool(), false);
}

// The QML functions change the tree from within, and the probe's hueId binding must follow each
// change without being touched.
void DesignComponentsTest::hueEnvironmentFollowsAncestorsAndReparenting()
{
    QmlHarness harness;
    QVERIFY(harness.load(QStringLiteral(R"(
        Item {
            function useAmber() { outer.HueEnvironment.hue = THue.amber }
            function forget() { outer.HueEnvironment.hue = undefined }
            function moveOut() { probe.parent = plain }
            Item { id: outer; HueEnvironment.hue: THue.violet
                Item { id: middle
                    Item { id: probe; objectName: "probe"; property string hueId: HueEnvironment.hue.id } } }
            Item { id: plain }
            Item { HueEnvironment.hue: THue.teal
                Item { objectName: "own"; HueEnvironment.hue: THue.magenta; property string hueId: HueEnvironment.hue.id } }
        }
    )"), QSize(10, 10)));
    QQuickItem *probe = harness.find(QStringLiteral("probe"));
    // The item between the probe and the violet one sets no hue, so the value is passed down
    // through it.
    QCOMPARE(probe->property("hueId").toString(), QStringLiteral("violet"));
    // An item's own hue wins over that of its parent, which is teal here.
    QCOMPARE(harness.find(QStringLiteral("own"))->property("hueId").toString(), QStringLiteral("magenta"));
    QMetaObject::invokeMethod(harness.root(), "useAmber");
    QCOMPARE(probe->property("hueId").toString(), QStringLiteral("amber"));
    QMetaObject::invokeMethod(harness.root(), "forget");
    // Setting undefined takes the hue away again. No ancestor has one now, so the default, blue,
    // returns.
    QCOMPARE(probe->property("hueId").toString(), QStringLiteral("blue"));
    // Back to amber before the move. Otherwise the probe would be blue already, and the last check
    // would pass without any reaction to the new parent.
    QMetaObject::invokeMethod(harness.root(), "useAmber");
    QMetaObject::invokeMethod(harness.root(), "moveOut");
    QCOMPARE(probe->property("hueId").toString(), QStringLiteral("blue"));
}

// These tests open windows, so they need the GUI application that QTEST_MAIN creates, unlike tests
// that run without one.
QTEST_MAIN(DesignComponentsTest)
#include "DesignComponentsTest.moc"
