// SPDX-License-Identifier: GPL-3.0-or-later
#include "FakeScreens.h"
#include "FakeVeskPanel.h"
#include "ManualScheduler.h"
#include "QmlHarness.h"
#include "QmlTesting.h"
#include "SpringCurve.h"
#include "Vesk.h"
#include "VeskChromeMetrics.h"
#include "VeskFixture.h"
#include "VeskViewFixture.h"
#include "VeskViewOutline.h"

#include <QAbstractAnimation>
#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

#include <memory>

Q_DECLARE_METATYPE(VeskPresentation)
Q_DECLARE_METATYPE(VeskState)

namespace
{
QString formName(VeskPresentation presentation)
{
    return presentation == VeskPresentation::notch ? QStringLiteral("notch") : QStringLiteral("floating");
}

QString stateName(VeskState state)
{
    switch (state) {
    case VeskState::expanded:
        return QStringLiteral("expanded");
    case VeskState::compact:
        return QStringLiteral("compact");
    case VeskState::hidden:
        return QStringLiteral("hidden");
    }
    return {};
}
} // namespace

class VeskViewTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void everyStateInBothForms_data();
    void everyStateInBothForms();
    void hoverFollowsTheOutline_data();
    void hoverFollowsTheOutline();
    void hoverRowTakesTheTopPanelHeight_data();
    void hoverRowTakesTheTopPanelHeight();
    void expandedSizeIsReportedOnceAndOnlyWhileExpanded();
    void contentIsInsetFromTheCorners();
    void changesMoveAlongTheConversionSpring_data();
    void changesMoveAlongTheConversionSpring();
    void ambientWashFollowsTheContent();
    void expandedOnlySurfaceHasNoSides();
};

void VeskViewTest::everyStateInBothForms_data()
{
    QTest::addColumn<VeskPresentation>("presentation");
    QTest::addColumn<VeskState>("state");
    QTest::addColumn<QSizeF>("chromeSize");
    QTest::addColumn<QRectF>("frame");
    QTest::addColumn<double>("topRadius");
    // Notch 300 × 32 under a 32-point top panel, in a view 720 wide; sides 32 and 60 wide with
    // their bands, the expanded content 300 × 150 inside the standard insets (0, 8, 8, 8).
    const auto notch = VeskPresentation::notch;
    const auto floating = VeskPresentation::automatic; // no notch on X11: floating
    QTest::newRow("notch compact: 14 points of margin on the leading side")
        << notch << VeskState::compact << QSizeF(404, 32) << QRectF(151, 0, 418, 32) << 6.0;
    QTest::newRow("notch expanded") << notch << VeskState::expanded << QSizeF(346, 158) << QRectF(187, 0, 346, 158) << 15.0;
    QTest::newRow("notch hidden, fading out") << notch << VeskState::hidden << QSizeF(312, 32) << QRectF(204, 0, 312, 32) << 6.0;
    QTest::newRow("floating compact, below a 40-point band")
        << floating << VeskState::compact << QSizeF(132, 32) << QRectF(294, 0, 132, 72) << 16.0;
    QTest::newRow("floating expanded") << floating << VeskState::expanded << QSizeF(356, 158) << QRectF(182, 0, 356, 198) << 20.0;
    QTest::newRow("floating hidden, fading out") << floating << VeskState::hidden << QSizeF(40, 32) << QRectF(340, 0, 40, 72) << 16.0;
}

// Each state draws its chrome (the backdrop inside the outline, the contents in their places,
// nothing outside), and the frame the state object holds is the drawn one with its margins and band.
void VeskViewTest::everyStateInBothForms()
{
    QFETCH(VeskPresentation, presentation);
    QFETCH(VeskState, state);
    QFETCH(QSizeF, chromeSize);
    QFETCH(QRectF, frame);
    QFETCH(double, topRadius);
    ViewFixture f(presentation);
    QVERIFY(f.view);
    f.show(state);
    QCOMPARE(f.vesk->state(), state);

    const QRectF chrome = f.rectOf(QStringLiteral("veskChrome"));
    QCOMPARE(chrome.size(), chromeSize);
    QCOMPARE(f.rectOf(QStringLiteral("veskChromeFrame")), frame);
    QCOMPARE(f.vesk->lastReportedChromeBounds(), frame);
    auto *outline = qobject_cast<VeskViewOutline *>(f.item(QStringLiteral("veskOutline")));
    QCOMPARE(outline->topCornerRadius(), topRadius);
    // The body hangs at the bottom of the frame: below the band when floating, beside any margin.
    QCOMPARE(chrome.bottom(), frame.bottom());

    const QImage image = f.harness.grabAndSave(QStringLiteral("VeskView-%1-%2").arg(formName(presentation), stateName(state)));
    const auto at = [&](QPointF point) { return QmlHarness::pixel(image, f.view, point); };
    // Outside the frame and in the corner the outline leaves out, nothing is drawn.
    VERIFY_COLOR(at(QPointF(frame.left() - 4, 4)), clear);
    VERIFY_COLOR(at(chrome.bottomLeft() + QPointF(1, -1)), clear);
    if (frame.top() < chrome.top())
        VERIFY_COLOR(at(QPointF(chrome.center().x(), chrome.top() / 2)), clear);
    if (frame.left() < chrome.left())
        VERIFY_COLOR(at(QPointF((frame.left() + chrome.left()) / 2, chrome.center().y())), clear);

    if (state == VeskState::compact) {
        const QRectF leading = f.rectOf(QStringLiteral("leadingContent"));
        const QRectF trailing = f.rectOf(QStringLiteral("trailingContent"));
        QCOMPARE(leading.size(), QSizeF(24, 20));
        // The outer bands: 8 on the outer edges, 4 on top, 8 at the bottom, centred in the notch's height.
        QCOMPARE(leading.left(), chrome.left() + topRadius + 8);
        QCOMPARE(trailing.right(), chrome.right() - topRadius - 8);
        QCOMPARE(leading.top(), chrome.top() + 4);
        VERIFY_COLOR(at(leading.center()), leadingColor);
        VERIFY_COLOR(at(trailing.center()), trailingColor);
        // Between them the gap, as wide as the notch in the notch form and 8 when floating.
        const double gap = presentation == VeskPresentation::notch ? 300 : 8;
        QCOMPARE(trailing.left() - leading.right(), gap);
        VERIFY_COLOR(at(QPointF((leading.right() + trailing.left()) / 2, leading.center().y())), black);
    } else if (state == VeskState::expanded) {
        const QRectF content = f.rectOf(QStringLiteral("expandedContent"));
        QCOMPARE(content.size(), QSizeF(300, 150));
        QCOMPARE(content.topLeft(), chrome.topLeft() + QPointF(topRadius + 8, 0));
        VERIFY_COLOR(at(content.center()), expandedColor);
        // The bottom band, backdrop only.
        VERIFY_COLOR(at(QPointF(content.center().x(), content.bottom() + 4)), black);
    } else {
        VERIFY_COLOR(at(chrome.center()), black);
        QVERIFY(!f.item(QStringLiteral("leadingContent"))->isVisible());
        QVERIFY(!f.item(QStringLiteral("expandedContent"))->isVisible());
    }
}

void VeskViewTest::hoverFollowsTheOutline_data()
{
    QTest::addColumn<VeskPresentation>("presentation");
    QTest::addColumn<QString>("where");
    QTest::addColumn<bool>("hovers");
    QTest::newRow("on the leading balance margin") << VeskPresentation::notch << QStringLiteral("margin") << false;
    QTest::newRow("on the floating band") << VeskPresentation::automatic << QStringLiteral("band") << false;
    QTest::newRow("in the notch form's flare, inside the chrome's box") << VeskPresentation::notch << QStringLiteral("flare") << false;
    QTest::newRow("inside the notch outline") << VeskPresentation::notch << QStringLiteral("inside") << true;
    QTest::newRow("inside the floating outline") << VeskPresentation::automatic << QStringLiteral("inside") << true;
}

// Only the outline hovers: not the balance margins, not the floating band, not the corners the
// outline leaves out of the chrome's box.
void VeskViewTest::hoverFollowsTheOutline()
{
    QFETCH(VeskPresentation, presentation);
    QFETCH(QString, where);
    QFETCH(bool, hovers);
    ViewFixture f(presentation);
    QVERIFY(f.view);
    f.show(VeskState::compact);
    const QRectF frame = f.rectOf(QStringLiteral("veskChromeFrame"));
    const QRectF chrome = f.rectOf(QStringLiteral("veskChrome"));
    QPointF point = chrome.center();
    if (where == QLatin1String("margin")) {
        QVERIFY(chrome.left() - frame.left() >= 14);
        point = QPointF(frame.left() + 2, chrome.center().y());
    } else if (where == QLatin1String("band")) {
        QVERIFY(chrome.top() - frame.top() >= 40);
        point = QPointF(chrome.center().x(), chrome.top() - 2);
    } else if (where == QLatin1String("flare")) {
        point = chrome.bottomLeft() + QPointF(2, -2);
    }
    f.pointAt(QPointF(2, 200));
    QVERIFY(!f.vesk->isHovering());
    f.pointAt(point);
    QCOMPARE(f.vesk->isHovering(), hovers);
    // Leaving the outline is told too.
    if (hovers) {
        f.pointAt(QPointF(2, 200));
        QVERIFY(!f.vesk->isHovering());
    }
}

void VeskViewTest::hoverRowTakesTheTopPanelHeight_data()
{
    QTest::addColumn<double>("menubarHeight");
    QTest::addColumn<double>("chromeHeight");
    // The stand-in notch is as tall as the top panel, but at least 28; the body holds the sides
    // with their bands (20 + 4 + 8).
    QTest::newRow("24-point top panel: the row 24 tall, the chrome the sides' 32") << 24.0 << 32.0;
    QTest::newRow("38-point top panel: row and chrome 38 tall") << 38.0 << 38.0;
}

// At rest the body holds the sides with their bands, however short the notch: each content 4
// below the screen's edge and 8 above the body's bottom (with what room is left shared). Hovered
// while still compact, the row is as tall as the top panel, the contents centred in it.
void VeskViewTest::hoverRowTakesTheTopPanelHeight()
{
    QFETCH(double, menubarHeight);
    QFETCH(double, chromeHeight);
    ViewFixture f(VeskPresentation::notch, menubarHeight);
    QVERIFY(f.view);
    f.show(VeskState::compact);
    const QRectF chrome = f.rectOf(QStringLiteral("veskChrome"));
    QCOMPARE(chrome.top(), 0.0);
    QCOMPARE(chrome.height(), chromeHeight);
    for (const QString &side : {QStringLiteral("leadingContent"), QStringLiteral("trailingContent")}) {
        const QRectF content = f.rectOf(side);
        const double room = chromeHeight - (content.height() + 4 + 8);
        QCOMPARE(content.top() - chrome.top(), 4 + room / 2);
        QCOMPARE(chrome.bottom() - content.bottom(), 8 + room / 2);
    }
    f.pointAt(chrome.center());
    QVERIFY(f.vesk->isHovering());
    // The expand that hovering starts waits on the manual clock; only the animations move.
    f.animations.advanceMs(5000);
    QCOMPARE(f.vesk->state(), VeskState::compact);
    const QRectF row = f.rectOf(QStringLiteral("veskCompactRow"));
    QCOMPARE(row.height(), menubarHeight);
    QCOMPARE(f.rectOf(QStringLiteral("veskChrome")).height(), chromeHeight);
    QCOMPARE(row.center().y(), f.rectOf(QStringLiteral("veskChrome")).center().y());
    QCOMPARE(f.rectOf(QStringLiteral("leadingContent")).center().y(), row.center().y() - 2);
    f.harness.grabAndSave(QStringLiteral("VeskView-hover-row-%1").arg(menubarHeight));
}

// A resize of the expanded content reaches the state object once (which starts its layout grace);
// the same size again, or sizes while compact, never do.
void VeskViewTest::expandedSizeIsReportedOnceAndOnlyWhileExpanded()
{
    ViewFixture f(VeskPresentation::notch);
    QVERIFY(f.view);
    QSignalSpy reported(f.metrics, &VeskChromeMetrics::expandedContentSizeChanged);
    f.show(VeskState::expanded);
    QCOMPARE(reported.count(), 1);
    QVERIFY(!f.vesk->isLayoutGraceActive());
    QQuickItem *content = f.item(QStringLiteral("expandedContent"));
    QCOMPARE(content->size(), QSizeF(300, 150));

    reported.clear();
    content->setImplicitHeight(180);
    QCOMPARE(reported.count(), 1);
    QCOMPARE(f.view->property("trackedExpandedSize").toSizeF(), QSizeF(316, 188));
    QVERIFY(f.vesk->isLayoutGraceActive());
    content->setImplicitHeight(180);
    content->setImplicitWidth(300);
    QCOMPARE(reported.count(), 1);
    f.settle();
    QVERIFY(!f.vesk->isLayoutGraceActive());

    f.vesk->compact(1);
    f.settle();
    content->setImplicitHeight(120);
    content->setImplicitWidth(200);
    QCOMPARE(reported.count(), 1);
    QCOMPARE(f.view->property("trackedExpandedSize").toSizeF(), QSizeF(316, 188));
    QVERIFY(!f.vesk->isLayoutGraceActive());

    // Back to the last expanded size before expanding again: nothing to tell.
    content->setImplicitHeight(180);
    content->setImplicitWidth(300);
    f.vesk->expand(1);
    f.settle();
    QCOMPARE(reported.count(), 1);
}

// The expanded content reads the clearances from the curved corners while it shows, and is given
// the area's whole width; the chrome's box is the area with both top radii beside it.
void VeskViewTest::contentIsInsetFromTheCorners()
{
    ViewFixture f(VeskPresentation::notch);
    QVERIFY(f.view);
    QQuickItem *content = f.item(QStringLiteral("expandedContent"));
    f.show(VeskState::expanded);
    // Radii 15 and 20 less the insets 0, 8, 8, 8.
    const auto insets = content->property("insets").value<VeskContentInsets>();
    QCOMPARE(insets, (VeskContentInsets{15, 12, 12, 12}));
    // A narrower content still takes the notch-wide area's width.
    content->setImplicitWidth(120);
    f.settle();
    QCOMPARE(content->width(), 284.0);
    QCOMPARE(f.rectOf(QStringLiteral("veskExpandedArea")).width(), 300.0);
    QCOMPARE(f.rectOf(QStringLiteral("veskChrome")).width(), 330.0);

    f.vesk->compact(1);
    f.settle();
    QCOMPARE(content->property("insets").value<VeskContentInsets>(), VeskContentInsets::zero);
}

void VeskViewTest::changesMoveAlongTheConversionSpring_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("measured");
    QTest::addColumn<bool>("reducedMotion");
    QTest::newRow("compact to expanded: the chrome's width") << QStringLiteral("expand") << QStringLiteral("chromeWidth") << false;
    QTest::newRow("with reduced motion still") << QStringLiteral("expand") << QStringLiteral("chromeWidth") << true;
    QTest::newRow("a side growing: the balance margin") << QStringLiteral("grow side") << QStringLiteral("leadingMargin") << false;
    QTest::newRow("hovering: the row's height") << QStringLiteral("hover") << QStringLiteral("rowHeight") << false;
}

// State, side widths and hovering move the chrome along the state object's conversion spring (not
// another curve), with or without reduced motion: at half the spring's settling time the drawn
// value is where the spring puts it.
void VeskViewTest::changesMoveAlongTheConversionSpring()
{
    QFETCH(QString, change);
    QFETCH(QString, measured);
    QFETCH(bool, reducedMotion);
    ViewFixture f(VeskPresentation::notch, 24);
    QVERIFY(f.view);
    VeskTransitionConfiguration configuration;
    configuration.conversionAnimation = VeskSpring(0.5, 0.9);
    configuration.skipIntermediateHides = true;
    f.vesk->setTransitionConfiguration(configuration);
    f.harness.desktop().setAnimationsEnabled(!reducedMotion);
    f.show(VeskState::compact);
    QObject *shown = f.view->findChild<QObject *>(QStringLiteral("veskShownMetrics"));
    QVERIFY(shown);
    const double from = shown->property(qPrintable(measured)).toDouble();

    if (change == QLatin1String("expand")) {
        f.vesk->expand(1);
        f.scheduler.runPending();
    } else if (change == QLatin1String("grow side")) {
        f.item(QStringLiteral("trailingContent"))->setImplicitWidth(92);
    } else {
        f.pointAt(f.rectOf(QStringLiteral("veskChrome")).center());
    }
    const QHash<QString, double> targets{{QStringLiteral("chromeWidth"), f.metrics->chromeSize().width()},
                                         {QStringLiteral("leadingMargin"), f.metrics->leadingBalanceMargin()},
                                         {QStringLiteral("rowHeight"), f.metrics->rowSize().height()}};
    const double to = targets.value(measured);
    QVERIFY2(qAbs(to - from) >= 4, qPrintable(QStringLiteral("%1 to %2").arg(from).arg(to)));

    const int settling = int(std::ceil(SpringCurve::settlingTime(0.5, 0.9) * 1000));
    const double progress = SpringCurve::easing(0.5, 0.9).valueForProgress(double(settling / 2) / settling);
    f.animations.advanceMs(settling / 2);
    const double halfway = shown->property(qPrintable(measured)).toDouble();
    QVERIFY2(qAbs(halfway - (from + (to - from) * progress)) < 0.5,
             qPrintable(QStringLiteral("%1 halfway from %2 to %3, expected %4").arg(halfway).arg(from).arg(to).arg(from + (to - from) * progress)));
    f.animations.advanceMs(settling);
    QCOMPARE(shown->property(qPrintable(measured)).toDouble(), to);
}

// A colour the expanded content publishes washes the area behind it, fading in over 0.28 s;
// publishing none, or leaving the expanded state, fades it out.
void VeskViewTest::ambientWashFollowsTheContent()
{
    ViewFixture f(VeskPresentation::notch);
    QVERIFY(f.view);
    f.show(VeskState::expanded);
    QQuickItem *wash = f.item(QStringLiteral("veskAmbientWash"));
    QQuickItem *content = f.item(QStringLiteral("expandedContent"));
    QVERIFY(!f.view->property("ambientColor").isValid());
    QCOMPARE(wash->opacity(), 0.0);

    content->setProperty("ambient", QColor(Qt::red));
    QCOMPARE(f.view->property("ambientColor").value<QColor>(), QColor(Qt::red));
    f.animations.advanceMs(140);
    // Ease-in-out is symmetric: half the time, half the way.
    QVERIFY2(qAbs(wash->opacity() - 0.5) < 0.02, qPrintable(QString::number(wash->opacity())));
    f.animations.advanceMs(200);
    QCOMPARE(wash->opacity(), 1.0);
    QCOMPARE(wash->property("color").value<QColor>(), QColor(Qt::red));
    QCOMPARE(f.rectOf(QStringLiteral("veskAmbientWash")), f.rectOf(QStringLiteral("veskExpandedArea")));

    content->setProperty("ambient", QVariant());
    QVERIFY(!f.view->property("ambientColor").isValid());
    f.animations.advanceMs(400);
    QCOMPARE(wash->opacity(), 0.0);

    content->setProperty("ambient", QColor(Qt::blue));
    f.animations.advanceMs(400);
    QCOMPARE(wash->opacity(), 1.0);
    f.vesk->compact(1);
    f.settle();
    QVERIFY(!f.view->property("ambientColor").isValid());
    QCOMPARE(wash->opacity(), 0.0);
}

// A surface made with expanded content only has empty, disabled sides: it draws expanded as any
// other, and its compact (which hides) leaves the empty hidden chrome.
void VeskViewTest::expandedOnlySurfaceHasNoSides()
{
    ViewFixture f(VeskPresentation::notch, 32, true);
    QVERIFY(f.view);
    f.show(VeskState::expanded);
    QCOMPARE(f.rectOf(QStringLiteral("veskChrome")).size(), QSizeF(346, 158));
    QVERIFY(f.item(QStringLiteral("expandedContent"))->isVisible());
    f.vesk->compact(1);
    f.settle();
    QCOMPARE(f.vesk->state(), VeskState::hidden);
    QVERIFY(!f.metrics->leadingSideShown());
    QCOMPARE(f.view->property("compactLeadingWidth").toDouble(), 0.0);
    QCOMPARE(f.rectOf(QStringLiteral("veskChrome")).size(), QSizeF(312, 32));
}

QTEST_MAIN(VeskViewTest)

#include "VeskViewTest.moc"
