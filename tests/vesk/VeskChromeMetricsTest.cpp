// SPDX-License-Identifier: GPL-3.0-or-later
#include "VeskChromeMetrics.h"

#include <QSignalSpy>
#include <QTest>

// Checks the geometry of the chrome in two layers. The static functions of VeskChromeMetrics are
// pure: radii, imbalance, margins, insets and the whole layout follow from an Inputs value, and
// tables of hand-computed rows pin them. An instance adds memory on top: it measures the side
// widths and the expanded size from successive setInputs calls, keeps them in states where they
// cannot be measured, and signals real changes. The last two slots therefore depend on the order
// of their calls, while the table rows are independent of each other.
Q_DECLARE_METATYPE(VeskChromeForm)
Q_DECLARE_METATYPE(VeskState)
Q_DECLARE_METATYPE(VeskStyle)
Q_DECLARE_METATYPE(VeskChromeMetrics::Inputs)

namespace
{
using Inputs = VeskChromeMetrics::Inputs;

constexpr auto notch = VeskChromeForm::notch;
constexpr auto floating = VeskChromeForm::floating;
constexpr auto expanded = VeskState::expanded;
constexpr auto compact = VeskState::compact;
constexpr auto hidden = VeskState::hidden;

//! The standard style (radii 15 and 20, insets 0, 8, 8, 8) over a 200 × 32 notch under a 24-point top panel.
Inputs inputs(VeskChromeForm form, VeskState state)
{
    Inputs in;
    in.form = form;
    in.state = state;
    in.notchSize = QSizeF(200, 32);
    // Lower than the notch's 32, so a row that takes the panel's height can be told from one that
    // takes the notch's.
    in.menubarHeight = 24;
    in.style = VeskStyle::standard;
    in.containerWidth = 1000;
    return in;
}

// Fills in the measured side widths by hand, as the static layout does not derive them from the
// content. Each is the content plus a band of 8: contents of 24 and 52 give sides of 32 and 60.
Inputs withSides(Inputs in, double leadingContent, double trailingContent)
{
    in.leadingContentSize = QSizeF(leadingContent, 20);
    in.trailingContentSize = QSizeF(trailingContent, 20);
    in.compactLeadingWidth = leadingContent + 8;
    in.compactTrailingWidth = trailingContent + 8;
    return in;
}
} // namespace

class VeskChromeMetricsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void chromeRadiiAndMinimumWidth_data();
    void chromeRadiiAndMinimumWidth();
    void balanceMargins_data();
    void balanceMargins();
    void resolvedContentInsets_data();
    void resolvedContentInsets();
    void layout_data();
    void layout();
    void sideWidthsAreTakenOnlyWhileTheSidesShow();
    void expandedSizeIsTakenOnlyWhileExpandedAndOnlyWhenItChanges();
};

// In the notch form the minimum width is the notch plus the top radius on both sides: 200 + 2 × 6
// = 212 collapsed, 200 + 2 × 15 = 230 expanded. The floating form has no minimum, hence 0.
void VeskChromeMetricsTest::chromeRadiiAndMinimumWidth_data()
{
    QTest::addColumn<VeskChromeForm>("form");
    QTest::addColumn<VeskState>("state");
    QTest::addColumn<double>("notchHeight");
    QTest::addColumn<double>("top");
    QTest::addColumn<double>("bottom");
    QTest::addColumn<double>("minimumWidth");
    // Style radii 15 and 20 over a 200-wide notch.
    QTest::newRow("notch compact: 6 and 14, not the style's") << notch << compact << 32.0 << 6.0 << 14.0 << 212.0;
    QTest::newRow("notch hidden collapses alike") << notch << hidden << 32.0 << 6.0 << 14.0 << 212.0;
    QTest::newRow("notch expanded: the style's") << notch << expanded << 32.0 << 15.0 << 20.0 << 230.0;
    QTest::newRow("floating compact, notch 24: half of it") << floating << compact << 24.0 << 12.0 << 12.0 << 0.0;
    // Half of 10 would be 5, so the lower bound of 8 takes over.
    QTest::newRow("floating compact, notch 10: at least 8") << floating << compact << 10.0 << 8.0 << 8.0 << 0.0;
    QTest::newRow("floating hidden, notch 37") << floating << hidden << 37.0 << 18.5 << 18.5 << 0.0;
    QTest::newRow("floating expanded: the bottom radius on top too") << floating << expanded << 32.0 << 20.0 << 20.0 << 0.0;
}

void VeskChromeMetricsTest::chromeRadiiAndMinimumWidth()
{
    QFETCH(VeskChromeForm, form);
    QFETCH(VeskState, state);
    QFETCH(double, notchHeight);
    QFETCH(double, top);
    QFETCH(double, bottom);
    QFETCH(double, minimumWidth);
    const auto radii = VeskChromeMetrics::chromeRadii(form, state, VeskStyle::standard, notchHeight);
    QCOMPARE(radii.top, top);
    QCOMPARE(radii.bottom, bottom);
    // Takes the top radius just computed, so an error in the radii shows up in the width as well.
    QCOMPARE(VeskChromeMetrics::notchSectionMinWidth(form, 200, radii.top), minimumWidth);

    // The whole layout draws with the same radii and is never narrower or lower than the notch section.
    Inputs in = inputs(form, state);
    // Only the height varies between rows; the notch stays 200 wide, as in the call above.
    in.notchSize.setHeight(notchHeight);
    const auto layout = VeskChromeMetrics::layout(in);
    QCOMPARE(layout.chromeTopCornerRadius, top);
    QCOMPARE(layout.chromeBottomCornerRadius, bottom);
    QVERIFY(layout.chromeSize.width() >= minimumWidth);
    QVERIFY(layout.chromeSize.height() >= notchHeight);
}

// The imbalance is (trailing − leading) / 2, so it is positive when the trailing side is wider:
// (100 − 40) / 2 = 30.
void VeskChromeMetricsTest::balanceMargins_data()
{
    QTest::addColumn<VeskChromeForm>("form");
    QTest::addColumn<VeskState>("state");
    QTest::addColumn<double>("leadingWidth");
    QTest::addColumn<double>("trailingWidth");
    QTest::addColumn<double>("imbalance");
    QTest::addColumn<double>("leadingMargin");
    QTest::addColumn<double>("trailingMargin");
    // Half the difference, beside the narrower side, and only while compact in the notch form.
    QTest::newRow("wider trailing side: 30 on the leading side") << notch << compact << 40.0 << 100.0 << 30.0 << 30.0 << 0.0;
    QTest::newRow("wider leading side: 30 on the trailing side") << notch << compact << 100.0 << 40.0 << -30.0 << 0.0 << 30.0;
    QTest::newRow("even sides") << notch << compact << 60.0 << 60.0 << 0.0 << 0.0 << 0.0;
    // The imbalance does not depend on the state, only the margins do. The kept value still serves
    // as the offset of the row while expanded.
    QTest::newRow("expanded keeps the imbalance, adds no margin") << notch << expanded << 40.0 << 100.0 << 30.0 << 0.0 << 0.0;
    QTest::newRow("hidden adds no margin") << notch << hidden << 100.0 << 40.0 << -30.0 << 0.0 << 0.0;
    QTest::newRow("floating has no imbalance") << floating << compact << 40.0 << 100.0 << 0.0 << 0.0 << 0.0;
}

void VeskChromeMetricsTest::balanceMargins()
{
    QFETCH(VeskChromeForm, form);
    QFETCH(VeskState, state);
    QFETCH(double, leadingWidth);
    QFETCH(double, trailingWidth);
    QFETCH(double, imbalance);
    QFETCH(double, leadingMargin);
    QFETCH(double, trailingMargin);
    QCOMPARE(VeskChromeMetrics::compactImbalance(form, leadingWidth, trailingWidth), imbalance);
    // This function is not told the form. A floating chrome gets no margins because its imbalance
    // is already 0.
    const auto margins = VeskChromeMetrics::balanceMargins(state, imbalance);
    QCOMPARE(margins.leading, leadingMargin);
    QCOMPARE(margins.trailing, trailingMargin);

    // The margins widen the reported frame beside the body, which keeps its place in it.
    Inputs in = withSides(inputs(form, state), leadingWidth - 8, trailingWidth - 8);
    // The 8 taken off above is added back by withSides, so the layout sees the row's own widths:
    // 40 becomes a content of 32 and a side of 40 again.
    const auto layout = VeskChromeMetrics::layout(in);
    QCOMPARE(layout.leadingBalanceMargin, leadingMargin);
    QCOMPARE(layout.trailingBalanceMargin, trailingMargin);
    QCOMPARE(layout.chromeFrame.width(), layout.chromeSize.width() + leadingMargin + trailingMargin);
}

// An inset is what remains of a corner radius once the style's own content inset is taken off, and
// is never below 0.
void VeskChromeMetricsTest::resolvedContentInsets_data()
{
    QTest::addColumn<VeskChromeForm>("form");
    QTest::addColumn<VeskState>("state");
    QTest::addColumn<VeskStyle>("style");
    QTest::addColumn<VeskContentInsets>("insets");
    const VeskStyle style{19, 24, VeskEdgeInsets(0, 4, 4, 4)};
    // The top comes from the top radius, 19 − 0 = 19; the bottom and both sides from the bottom
    // radius, 24 − 4 = 20.
    QTest::newRow("notch expanded") << notch << expanded << style << VeskContentInsets{19, 20, 20, 20};
    // Floating draws the bottom radius on top too, so the top is 24 − 0 = 24. The sides get only
    // what the bottom radius has over the top one: 24 − 19 − 4 = 1.
    QTest::newRow("floating expanded") << floating << expanded << style << VeskContentInsets{24, 20, 1, 1};
    QTest::newRow("insets beyond the radii give 0, never less")
        << notch << expanded << VeskStyle{19, 24, VeskEdgeInsets(30, 30, 30, 30)} << VeskContentInsets{0, 0, 0, 0};
    // The sides would be 24 − 30 − 4 = −10 and are held at 0, while the top still follows the
    // bottom radius.
    QTest::newRow("floating, top radius above the bottom one")
        << floating << expanded << VeskStyle{30, 24, VeskEdgeInsets(0, 4, 4, 4)} << VeskContentInsets{24, 20, 0, 0};
    QTest::newRow("compact: zero") << notch << compact << style << VeskContentInsets{};
    QTest::newRow("hidden: zero") << floating << hidden << style << VeskContentInsets{};
}

void VeskChromeMetricsTest::resolvedContentInsets()
{
    QFETCH(VeskChromeForm, form);
    QFETCH(VeskState, state);
    QFETCH(VeskStyle, style);
    QFETCH(VeskContentInsets, insets);
    QCOMPARE(VeskChromeMetrics::resolvedContentInsets(form, state, style), insets);
}

// Rows build on one another by copying an earlier Inputs and changing a few fields, so a change to
// sides or afterCompact reaches the rows derived from it. In each row the frame is centred in the
// 1000-wide view: x = (1000 − frame width) / 2.
void VeskChromeMetricsTest::layout_data()
{
    QTest::addColumn<Inputs>("in");
    QTest::addColumn<QSizeF>("rowSize");
    QTest::addColumn<double>("rowOffset");
    QTest::addColumn<QSizeF>("areaSize");
    QTest::addColumn<QSizeF>("areaRoom");
    QTest::addColumn<QSizeF>("chromeSize");
    QTest::addColumn<QRectF>("frame");

    // Notch 200 × 32, top panel 24, radii 6 and 14 collapsed, 15 and 20 expanded; the view is 1000 wide.
    const Inputs sides = withSides(inputs(notch, compact), 24, 52);
    // The row is 32 + 200 + 60 = 292 and the chrome adds two radii of 6, giving 304. The margin of
    // (60 − 32) / 2 = 14 widens the frame to 318, so x = 341.
    QTest::newRow("notch compact: sides 32 and 60 beside the notch, 14 to the leading side")
        << sides << QSizeF(292, 32) << 0.0 << QSizeF(200, 8) << QSizeF(0, 0) << QSizeF(304, 32) << QRectF(341, 0, 318, 32);
    // The width has to be cleared along with the flag, because the static layout takes widths as
    // given. The imbalance becomes (60 − 0) / 2 = 30, and the frame 272 + 30 = 302.
    Inputs leadingOff = sides;
    leadingOff.compactLeadingEnabled = false;
    leadingOff.compactLeadingWidth = 0;
    QTest::newRow("notch compact, leading side disabled: 260 wide, imbalance 30")
        << leadingOff << QSizeF(260, 32) << 0.0 << QSizeF(200, 8) << QSizeF(0, 0) << QSizeF(272, 32) << QRectF(349, 0, 302, 32);
    // While hovering, the row takes the top panel's height. At 24 that is less than the notch, so
    // the chrome keeps the notch's 32.
    Inputs hovering24 = sides;
    hovering24.hovering = true;
    QTest::newRow("hovering compact, top panel 24: the row 24 tall, the chrome still 32")
        << hovering24 << QSizeF(292, 24) << 0.0 << QSizeF(200, 8) << QSizeF(0, 0) << QSizeF(304, 32) << QRectF(341, 0, 318, 32);
    // Above the notch's height, the panel's 38 raises the chrome and the frame with it.
    Inputs hovering38 = hovering24;
    hovering38.menubarHeight = 38;
    QTest::newRow("hovering compact, top panel 38: row and chrome 38 tall")
        << hovering38 << QSizeF(292, 38) << 0.0 << QSizeF(200, 8) << QSizeF(0, 0) << QSizeF(304, 38) << QRectF(341, 0, 318, 38);

    // Equal sides of 28 + 8 = 36 leave no imbalance, so the frame is exactly the chrome: 36 + 300
    // + 36 + 12 = 384. The row stays at the notch's 28 while the chrome grows to 40 to hold the
    // side content.
    Inputs tallSides = withSides(inputs(notch, compact), 28, 28);
    tallSides.notchSize = QSizeF(300, 28);
    tallSides.leadingContentSize = tallSides.trailingContentSize = QSizeF(28, 28);
    QTest::newRow("notch compact, sides with their bands taller than the notch: the body holds them")
        << tallSides << QSizeF(372, 28) << 0.0 << QSizeF(300, 8) << QSizeF(0, 0) << QSizeF(384, 40) << QRectF(308, 0, 384, 40);

    // Keeps the side widths of the compact row, as happens when a chrome expands after having been
    // compact. They no longer widen the row, but their imbalance of 14 remains as its offset.
    Inputs afterCompact = sides;
    afterCompact.state = expanded;
    afterCompact.expandedContentSize = QSizeF(120, 60);
    afterCompact.style.expandedContentInsets = VeskEdgeInsets(0, 8, 4, 4);
    // The content with its insets is 128 × 68, and the area is widened to the notch's 200. The
    // chrome adds two radii of 15: 230.
    QTest::newRow("notch expanded after compact: an empty notch-wide row, 14 towards the trailing side; a 200-wide area")
        << afterCompact << QSizeF(200, 32) << 14.0 << QSizeF(200, 68) << QSizeF(200, 68) << QSizeF(230, 68) << QRectF(385, 0, 230, 68);
    // 300 + 4 + 4 = 308 exceeds the notch, so here the content sets the width, and the chrome is
    // 308 + 30 = 338.
    Inputs wide = afterCompact;
    wide.expandedContentSize = QSizeF(300, 150);
    QTest::newRow("notch expanded, content wider than the notch")
        << wide << QSizeF(200, 32) << 14.0 << QSizeF(308, 158) << QSizeF(308, 158) << QSizeF(338, 158) << QRectF(331, 0, 338, 158);
    // With no notch to cover, the area keeps its 128 and the chrome adds two radii of 20: 168. The
    // frame's height includes the band above the body: 32 + 68 = 100.
    Inputs floatingExpanded = afterCompact;
    floatingExpanded.form = floating;
    QTest::newRow("floating expanded: the area 128 wide, below a 32-point band")
        << floatingExpanded << QSizeF(8, 32) << 0.0 << QSizeF(128, 68) << QSizeF(128, 68) << QSizeF(168, 68) << QRectF(416, 0, 168, 100);
    // The sides are gone from the row, yet their widths still give the offset of 14. No margin is
    // added, so the frame is as wide as the chrome.
    Inputs hiddenNotch = sides;
    hiddenNotch.state = hidden;
    QTest::newRow("notch hidden: an empty chrome W + 12 wide")
        << hiddenNotch << QSizeF(200, 32) << 14.0 << QSizeF(200, 8) << QSizeF(0, 0) << QSizeF(212, 32) << QRectF(394, 0, 212, 32);
    // The row is 32 + 8 + 60 = 100, with the gap in place of the notch, and two radii of 16 make
    // 132. The frame is 64 tall: the chrome's 32 below a band of the panel's 24 plus 8.
    Inputs floatingCompact = withSides(inputs(floating, compact), 24, 52);
    QTest::newRow("floating compact: an 8-point gap, radius 16, no margin")
        << floatingCompact << QSizeF(100, 32) << 0.0 << QSizeF(16, 8) << QSizeF(0, 0) << QSizeF(132, 32) << QRectF(434, 0, 132, 64);
    // The panel's height of 37 tells the band apart from the notch height: 37 + 8 = 45 above a
    // body of 37 gives 82. An odd width also puts the centred frame on a half point, (1000 − 45) /
    // 2 = 477.5.
    Inputs floatingHidden = inputs(floating, hidden);
    floatingHidden.notchSize = QSizeF(300, 37);
    floatingHidden.menubarHeight = 37;
    QTest::newRow("floating hidden: 8 + 2 × 18.5 wide")
        << floatingHidden << QSizeF(8, 37) << 0.0 << QSizeF(16, 8) << QSizeF(0, 0) << QSizeF(45, 37) << QRectF(477.5, 0, 45, 82);
}

void VeskChromeMetricsTest::layout()
{
    QFETCH(Inputs, in);
    QFETCH(QSizeF, rowSize);
    QFETCH(double, rowOffset);
    QFETCH(QSizeF, areaSize);
    QFETCH(QSizeF, areaRoom);
    QFETCH(QSizeF, chromeSize);
    QFETCH(QRectF, frame);
    const auto layout = VeskChromeMetrics::layout(in);
    QCOMPARE(layout.rowSize, rowSize);
    QCOMPARE(layout.rowOffset, rowOffset);
    QCOMPARE(layout.expandedAreaSize, areaSize);
    QCOMPARE(layout.expandedAreaRoom, areaRoom);
    QCOMPARE(layout.chromeSize, chromeSize);
    QCOMPARE(layout.chromeFrame, frame);
    // The area moves against the imbalance only while compact.
    QCOMPARE(layout.expandedAreaOffset, in.state == compact ? -layout.compactImbalance : 0.0);
}

// A side's width is measured (bands included) while it shows, and kept while it is absent; a
// disabled side never shows, so its width stays 0.
void VeskChromeMetricsTest::sideWidthsAreTakenOnlyWhileTheSidesShow()
{
    VeskChromeMetrics metrics;
    QSignalSpy changed(&metrics, &VeskChromeMetrics::layoutChanged);
    Inputs in = inputs(notch, hidden);
    in.leadingContentSize = QSizeF(24, 20);
    in.trailingContentSize = QSizeF(52, 20);
    // Content sizes are already known, but hidden shows no sides, so nothing is measured yet.
    metrics.setInputs(in);
    QCOMPARE(metrics.compactLeadingWidth(), 0.0);
    QCOMPARE(metrics.compactTrailingWidth(), 0.0);

    in.state = compact;
    metrics.setInputs(in);
    // Nothing in the inputs sets these widths; the object derives them from the content, 24 + 8
    // and 52 + 8.
    QCOMPARE(metrics.compactLeadingWidth(), 32.0);
    QCOMPARE(metrics.compactTrailingWidth(), 60.0);
    QCOMPARE(metrics.compactImbalance(), 14.0);
    QCOMPARE(metrics.leadingBalanceMargin(), 14.0);

    // Expanded, the sides are gone and their widths stay, carrying the row's offset.
    in.state = expanded;
    // The content changes while its side is absent. Taking it now would shift the row in the
    // middle of the expanded state, so the width must stay 60.
    in.trailingContentSize = QSizeF(90, 20);
    metrics.setInputs(in);
    QCOMPARE(metrics.compactTrailingWidth(), 60.0);
    QCOMPARE(metrics.rowOffset(), 14.0);
    QCOMPARE(metrics.leadingBalanceMargin(), 0.0);

    // Compact again, the new width is taken.
    in.state = compact;
    // Drops the signals of the earlier steps. Width, imbalance and margin all change in the next
    // call, and one layoutChanged must cover them together.
    changed.clear();
    metrics.setInputs(in);
    QCOMPARE(metrics.compactTrailingWidth(), 98.0);
    // The leading side is still 32, so the imbalance is (98 − 32) / 2 = 33.
    QCOMPARE(metrics.compactImbalance(), 33.0);
    QCOMPARE(changed.count(), 1);

    // A fresh object, since the first one has already measured a leading width. With that side at
    // 0, the whole trailing width counts: 98 / 2 = 49.
    VeskChromeMetrics leadingOff;
    in.compactLeadingEnabled = false;
    leadingOff.setInputs(in);
    QCOMPARE(leadingOff.compactLeadingWidth(), 0.0);
    QCOMPARE(leadingOff.compactTrailingWidth(), 98.0);
    QVERIFY(!leadingOff.leadingSideShown());
    QCOMPARE(leadingOff.compactImbalance(), 49.0);
}

// The expanded area's size goes to the state object once per real change while expanded; sizes
// while compact are neither kept nor announced, and coming back at the last size is no change.
void VeskChromeMetricsTest::expandedSizeIsTakenOnlyWhileExpandedAndOnlyWhenItChanges()
{
    VeskChromeMetrics metrics;
    QSignalSpy resized(&metrics, &VeskChromeMetrics::expandedContentSizeChanged);
    Inputs in = inputs(notch, compact);
    // Without insets the area is exactly the content, and 300 is wider than the notch, so the
    // tracked size can be compared with the content size directly.
    in.style.expandedContentInsets = VeskEdgeInsets::zero;
    in.expandedContentSize = QSizeF(300, 150);
    metrics.setInputs(in);
    QCOMPARE(resized.count(), 0);
    QCOMPARE(metrics.trackedExpandedSize(), QSizeF(0, 0));

    // The content size is the one already passed while compact. Entering the expanded state alone
    // makes it count.
    in.state = expanded;
    metrics.setInputs(in);
    QCOMPARE(resized.count(), 1);
    QCOMPARE(metrics.trackedExpandedSize(), QSizeF(300, 150));

    in.expandedContentSize = QSizeF(300, 180);
    metrics.setInputs(in);
    QCOMPARE(resized.count(), 2);
    QCOMPARE(metrics.trackedExpandedSize(), QSizeF(300, 180));

    // Laid out again at the same size, or moved in a wider view: nothing, though the frame moved.
    QSignalSpy moved(&metrics, &VeskChromeMetrics::chromeFrameChanged);
    // The same inputs again must be silent for the frame as well as for the size.
    metrics.setInputs(in);
    QCOMPARE(moved.count(), 0);
    // The body is 300 + 2 × 15 = 330 wide, so centring moves x from 335 to 435. Only the position
    // changes, and the expanded size is not announced again.
    metrics.setContainerWidth(1200);
    QCOMPARE(resized.count(), 2);
    QCOMPARE(moved.count(), 1);
    QCOMPARE(metrics.chromeFrame().x(), (1200 - metrics.chromeFrame().width()) / 2);

    // While compact the content may change as it likes.
    in.state = compact;
    // Inputs carry the container width too. Leaving 1000 here would undo the width set directly on
    // the object.
    in.containerWidth = 1200;
    metrics.setInputs(in);
    in.expandedContentSize = QSizeF(250, 100);
    metrics.setInputs(in);
    // Back at the tracked size before expanding, so the detour through 250 × 100 must leave no
    // trace.
    in.expandedContentSize = QSizeF(300, 180);
    metrics.setInputs(in);
    QCOMPARE(resized.count(), 2);
    QCOMPARE(metrics.trackedExpandedSize(), QSizeF(300, 180));

    // Expanded again at the last size: no change; at another: one.
    in.state = expanded;
    metrics.setInputs(in);
    QCOMPARE(resized.count(), 2);
    in.state = compact;
    metrics.setInputs(in);
    // Size and state change in a single call, which must announce the new size once and not the
    // old one first.
    in.expandedContentSize = QSizeF(320, 180);
    in.state = expanded;
    metrics.setInputs(in);
    QCOMPARE(resized.count(), 3);
    QCOMPARE(metrics.trackedExpandedSize(), QSizeF(320, 180));
}

// The metrics are plain arithmetic and signals, so no GUI application is needed.
QTEST_GUILESS_MAIN(VeskChromeMetricsTest)

#include "VeskChromeMetricsTest.moc"
