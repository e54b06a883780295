// SPDX-License-Identifier: GPL-3.0-or-later
#include "AppearanceRows.h"
#include "QmlHarness.h"
#include "QmlTesting.h"
#include "TToken.h"
#include "VeskAmbientColor.h"
#include "VeskEnvironment.h"
#include "VeskMaterialView.h"

#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <cmath>

// Loads small QML scenes and checks what the surface views do in them: insets handed down the item
// tree, ambient colours gathered up from it, and the wash and material painted over the page. The
// first group reads results back through QML bindings and the attached objects, changing the tree
// in between. The painting tests grab the window and compare single pixels with colours blended
// here by hand, then click to see that the views let the mouse through. The metatype declaration
// lets a list of byte arrays be held in a QVariant.
Q_DECLARE_METATYPE(QList<QByteArray>)

namespace {

//! \a top with \a alpha over the opaque \a bottom.
QColor over(const QColor &top, double alpha, const QColor &bottom)
{
    // Blends one channel and rounds to the nearest step: 255 at 0.34 over 0 is 86.7, so 87. The
    // result is opaque, as it is built from three channels only.
    auto mix = [alpha](int a, int b) { return int(std::lround(a * alpha + b * (1 - alpha))); };
    return QColor(mix(top.red(), bottom.red()), mix(top.green(), bottom.green()), mix(top.blue(), bottom.blue()));
}

// Takes the strength from the colour's own alpha, for material colours that carry their
// translucency with them.
QColor over(const QColor &translucent, const QColor &bottom)
{
    return over(translucent, translucent.alphaF(), bottom);
}

// Fetching the attached object creates it if the item has none yet, so insets can be set on items
// whose QML never mentions them.
VeskEnvironmentAttached *environmentOf(QQuickItem *item)
{
    return qobject_cast<VeskEnvironmentAttached *>(qmlAttachedPropertiesObject<VeskEnvironment>(item));
}

// As with the environment, this attaches on demand, which lets a plain item become a publisher of
// colour.
VeskAmbientColorAttached *ambientOf(QQuickItem *item)
{
    return qobject_cast<VeskAmbientColorAttached *>(qmlAttachedPropertiesObject<VeskAmbientColor>(item));
}

} // namespace

class VeskSurfaceViewsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void contentInsetsReachTheSubtree();
    void ambientColorCombinesInItemOrder_data();
    void ambientColorCombinesInItemOrder();
    void ambientColorFollowsChanges();
    void ambientColorBackgroundTakesItsPlace_data();
    void ambientColorBackgroundTakesItsPlace();
    // The shared rows supply the preference column that the painting tests fetch, so each of them
    // runs once per appearance row.
    void ambientColorBackground_data() { addAppearanceRows(); }
    void ambientColorBackground();
    void materialView_data() { addAppearanceRows(); }
    void materialView();
};

void VeskSurfaceViewsTest::contentInsetsReachTheSubtree()
{
    QmlHarness harness;
    QQuickItem *root = harness.load(QStringLiteral(R"(
        Item {
            Item { objectName: "content"
                Item { objectName: "nested"
                    Item { objectName: "leaf"; property real seenBottom: VeskEnvironment.contentInsets.bottom } } }
            Item { objectName: "outside"; property real seenBottom: VeskEnvironment.contentInsets.bottom }
            Item { objectName: "grouped"; VeskEnvironment.contentInsets.leading: 6
                Item { objectName: "groupedChild"; property real seenLeading: VeskEnvironment.contentInsets.leading } }
        }
    )"), QSize(200, 100));
    // A scene that failed to load ends the test here, before the lookups below are dereferenced.
    QVERIFY(root);
    QQuickItem *content = harness.find(QStringLiteral("content"));
    QQuickItem *leaf = harness.find(QStringLiteral("leaf"));
    QQuickItem *outside = harness.find(QStringLiteral("outside"));
    // Nothing up the tree has set insets yet, so reading them gives zero rather than failing.
    QCOMPARE(environmentOf(leaf)->contentInsets(), VeskContentInsets::zero);

    // Bottom is the second value and leading the third, as the 12 read from QML and the 6 further
    // down show.
    const VeskContentInsets insets{0, 12, 8, 4};
    environmentOf(content)->setContentInsets(insets);
    // The leaf sits two levels below the content, and the item between them sets nothing, so the
    // value has to pass through it. The plain comparisons also require the change to arrive at
    // once, without the event loop.
    QCOMPARE(environmentOf(leaf)->contentInsets(), insets);
    QCOMPARE(leaf->property("seenBottom").toDouble(), 12.0);
    QCOMPARE(outside->property("seenBottom").toDouble(), 0.0);

    // A nearer item's insets win for its own subtree.
    environmentOf(harness.find(QStringLiteral("nested")))->setContentInsets(insets.reduced(4));
    // The nested item's own insets were reduced by 4, so the bottom is 12 - 4 = 8.
    QCOMPARE(leaf->property("seenBottom").toDouble(), 8.0);
    // Resetting is not the same as setting zero: the subtree falls back to the next item up that
    // has insets, here the content with 12.
    environmentOf(harness.find(QStringLiteral("nested")))->resetContentInsets();
    QCOMPARE(leaf->property("seenBottom").toDouble(), 12.0);

    // Moved into the content, an item takes its insets; moved out, it drops them.
    outside->setParentItem(content);
    // setParentItem() changes the visual parent and leaves the QObject parent alone, so
    // inheritance has to follow the item tree.
    QCOMPARE(outside->property("seenBottom").toDouble(), 12.0);
    outside->setParentItem(root);
    QCOMPARE(outside->property("seenBottom").toDouble(), 0.0);

    environmentOf(content)->resetContentInsets();
    QCOMPARE(leaf->property("seenBottom").toDouble(), 0.0);

    // Written field by field in QML, the rest stays zero.
    QCOMPARE(harness.find(QStringLiteral("groupedChild"))->property("seenLeading").toDouble(), 6.0);
    // The extra parentheses keep the macro from splitting the braced list at its commas.
    QCOMPARE(environmentOf(harness.find(QStringLiteral("groupedChild")))->contentInsets(), (VeskContentInsets{0, 0, 6, 0}));
}

void VeskSurfaceViewsTest::ambientColorCombinesInItemOrder_data()
{
    QTest::addColumn<QString>("children");
    // Expected colours use Qt's constants. The rows write "#00ff00" for Qt::green because the QML
    // name "green" is a darker colour, #008000.
    QTest::addColumn<QColor>("combined");
    // The last publisher in item order wins, and an item without a colour neither counts nor
    // clears what came before.
    QTest::newRow("red, none, blue")
        << QStringLiteral(R"(Item { VeskAmbientColor.color: "red" } Item {} Item { VeskAmbientColor.color: "blue" })") << QColor(Qt::blue);
    QTest::newRow("red, none") << QStringLiteral(R"(Item { VeskAmbientColor.color: "red" } Item {})") << QColor(Qt::red);
    // An undefined colour counts as none published, so red stays.
    QTest::newRow("red, undefined")
        << QStringLiteral(R"(Item { VeskAmbientColor.color: "red" } Item { VeskAmbientColor.color: undefined })") << QColor(Qt::red);
    // The invalid QColor stands for "no colour at all" and is treated separately by the test.
    QTest::newRow("none") << QStringLiteral("Item {} Item {}") << QColor();
    // An item comes before its children, so a colour deeper down the first sibling still gives
    // way to the second sibling's.
    QTest::newRow("parent, then its child")
        << QStringLiteral(R"(Item { VeskAmbientColor.color: "red"; Item { VeskAmbientColor.color: "#00ff00" } })") << QColor(Qt::green);
    QTest::newRow("nested, then a sibling")
        << QStringLiteral(R"(Item { Item { VeskAmbientColor.color: "#00ff00" } } Item { VeskAmbientColor.color: "blue" })") << QColor(Qt::blue);
    // The mirror of the row before: the nested colour now belongs to the later sibling, so it
    // wins. Depth does not decide, only the order.
    QTest::newRow("a sibling, then nested")
        << QStringLiteral(R"(Item { VeskAmbientColor.color: "blue" } Item { Item { VeskAmbientColor.color: "#00ff00" } })") << QColor(Qt::green);
}

void VeskSurfaceViewsTest::ambientColorCombinesInItemOrder()
{
    QFETCH(QString, children);
    QFETCH(QColor, combined);
    QmlHarness harness;
    // The property is a var so that an undefined result stays visible as an invalid QVariant; a
    // property of type color could not hold it.
    QQuickItem *root = harness.load(QStringLiteral(R"(
        Item {
            property var ambient: content.VeskAmbientColor.combinedColor
            Item { id: content; objectName: "content"; %1 }
        }
    )").arg(children), QSize(100, 100));
    QVERIFY(root);
    const QVariant ambient = root->property("ambient");
    // Without a publisher there is no colour to compare, so this row ends after checking that the
    // value is undefined; the message shows what came instead.
    if (!combined.isValid()) {
        QVERIFY2(!ambient.isValid(), qPrintable(ambient.toString()));
        return;
    }
    QCOMPARE(ambient.value<QColor>(), combined);
    // The C++ side has to agree with the QML property. The expected colour is wrapped because
    // combined() is compared as an optional.
    QCOMPARE(ambientOf(harness.find(QStringLiteral("content")))->combined(), std::optional(combined));
}

void VeskSurfaceViewsTest::ambientColorFollowsChanges()
{
    QmlHarness harness;
    // The green item stands beside the content, not in it, so it has no say until it is moved in.
    // The loader sits inside a holder, so its item appears two levels below the content's own
    // children's parent.
    QQuickItem *root = harness.load(QStringLiteral(R"(
        Item {
            property var ambient: content.VeskAmbientColor.combinedColor
            property bool showLast: false
            Item { id: content
                Item { objectName: "red"; VeskAmbientColor.color: "red" }
                Item { objectName: "middle" }
                Item { objectName: "holder"
                    Loader { active: showLast; sourceComponent: Item { VeskAmbientColor.color: "blue" } } }
            }
            Item { objectName: "away"; VeskAmbientColor.color: "#00ff00" }
        }
    )"), QSize(100, 100));
    QVERIFY(root);
    QCOMPARE(root->property("ambient").value<QColor>(), QColor(Qt::red));

    // A colour published later, deeper down through a loader, takes over; unloaded, it gives way.
    root->setProperty("showLast", true);
    // The QTRY macros run the event loop while they retry, so an update that arrives only after
    // pending events is still seen.
    QTRY_COMPARE(root->property("ambient").value<QColor>(), QColor(Qt::blue));
    root->setProperty("showLast", false);
    QTRY_COMPARE(root->property("ambient").value<QColor>(), QColor(Qt::red));

    // A colour set on an item, and reset again.
    QQuickItem *middle = harness.find(QStringLiteral("middle"));
    // The middle item comes after the red one, so its yellow wins until it is reset. These checks
    // do not wait: the change has to be there when the setter returns.
    ambientOf(middle)->setColor(Qt::yellow);
    QCOMPARE(root->property("ambient").value<QColor>(), QColor(Qt::yellow));
    ambientOf(middle)->resetColor();
    QCOMPARE(root->property("ambient").value<QColor>(), QColor(Qt::red));

    // An item moved in from outside brings its colour; the first publisher's going leaves none.
    QQuickItem *away = harness.find(QStringLiteral("away"));
    // As a child of the middle item, the green one now comes after red in item order and takes
    // over.
    away->setParentItem(middle);
    QTRY_COMPARE(root->property("ambient").value<QColor>(), QColor(Qt::green));
    away->setParentItem(root);
    QTRY_COMPARE(root->property("ambient").value<QColor>(), QColor(Qt::red));
    // Deleting the item withdraws its colour without a reset. The green item is back outside by
    // then, so no publisher is left and the value becomes undefined.
    delete harness.find(QStringLiteral("red"));
    QTRY_VERIFY(!root->property("ambient").isValid());
}

void VeskSurfaceViewsTest::ambientColorBackgroundTakesItsPlace_data()
{
    QTest::addColumn<QString>("placed");
    QTest::addColumn<QRectF>("geometry");
    // The marker takes the name and colour common to the rows, and the expected geometry is
    // relative to the parent item. With no size or anchors given, the background takes its
    // parent's 120 by 80.
    QTest::newRow("its parent's size") << QStringLiteral("Item { width: 120; height: 80; VeskAmbientColorBackground { %1 } }")
                                       << QRectF(0, 0, 120, 80);
    // Anchors replace the default size: 120 - 2 * 10 = 100 wide and 80 - 2 * 10 = 60 high, from
    // 10,10.
    QTest::newRow("anchors with margins")
        << QStringLiteral("Item { width: 120; height: 80; VeskAmbientColorBackground { %1; anchors.fill: parent; anchors.margins: 10 } }")
        << QRectF(10, 10, 100, 60);
    QTest::newRow("a size of its own")
        << QStringLiteral("Item { width: 120; height: 80; VeskAmbientColorBackground { %1; width: 50; height: 20 } }") << QRectF(0, 0, 50, 20);
    // The first item takes 30 of the 80 and the spacing is 0, so the background starts at y = 30
    // with the remaining 50. It has to yield to the layout instead of keeping its parent's full
    // height.
    QTest::newRow("what a layout leaves")
        << QStringLiteral("ColumnLayout { width: 120; height: 80; spacing: 0; Item { Layout.preferredHeight: 30 } VeskAmbientColorBackground { %1 } }")
        << QRectF(0, 30, 120, 50);
}

void VeskSurfaceViewsTest::ambientColorBackgroundTakesItsPlace()
{
    QFETCH(QString, placed);
    QFETCH(QRectF, geometry);
    QmlHarness harness;
    QVERIFY(harness.load(placed.arg(QStringLiteral(R"(objectName: "wash"; color: "red")")), QSize(120, 80)));
    QQuickItem *wash = harness.find(QStringLiteral("wash"));
    QVERIFY(wash);
    // Layouts may place their children only after loading, during a later polish, so the geometry
    // is retried.
    QTRY_COMPARE(QRectF(wash->position(), wash->size()), geometry);
}

// The wash: red from 34 % at the top edge down to 2 % at the bottom, over the page, filling its
// parent, and a click on it reaches the mouse area beneath.
void VeskSurfaceViewsTest::ambientColorBackground()
{
    QFETCH(AppearancePreference, preference);
    QmlHarness harness;
    harness.setPreference(preference);
    // The mouse area is declared before the wash and so lies beneath it. The wash has no size of
    // its own and must take the frame's.
    QVERIFY(harness.load(page(QStringLiteral(R"(
        Item { objectName: "frame"; x: 20; y: 20; width: 240; height: 181
            MouseArea { objectName: "beneath"; anchors.fill: parent; property int clicks: 0; onClicked: clicks += 1 }
            VeskAmbientColorBackground { objectName: "wash"; color: "#ff0000" }
        }
    )")), QSize(280, 221)));
    const QImage image = harness.grabAndSave(QStringLiteral("VeskAmbientColorBackground"));
    const QColor pageColor = TToken::surface().color(schemeOf(preference));
    QQuickItem *wash = harness.find(QStringLiteral("wash"));
    QCOMPARE(wash->size(), QSizeF(240, 181));

    const QColor red(Qt::red);
    // Samples sit at pixel centres. With 181 rows, the centres at 0.5, 60.5, 120.5 and 180.5 are
    // evenly spaced and include the very first and last row.
    VERIFY_COLOR(QmlHarness::pixel(image, wash, {120, 0.5}), over(red, 0.34, pageColor), 3);
    VERIFY_COLOR(QmlHarness::pixel(image, wash, {120, 60.5}), over(red, 0.16, pageColor), 3);
    VERIFY_COLOR(QmlHarness::pixel(image, wash, {120, 120.5}), over(red, 0.06, pageColor), 3);
    VERIFY_COLOR(QmlHarness::pixel(image, wash, {120, 180.5}), over(red, 0.02, pageColor), 3);
    // Between stops the wash eases from one to the next.
    VERIFY_COLOR(QmlHarness::pixel(image, wash, {120, 30.5}), over(red, 0.25, pageColor), 3);
    // Nothing outside it.
    VERIFY_COLOR(QmlHarness::pixel(image, harness.root(), {10, 10}), pageColor);

    QQuickItem *beneath = harness.find(QStringLiteral("beneath"));
    // The point is mapped from the wash to the scene, so the click lands on it wherever the page
    // puts the frame.
    QTest::mouseClick(harness.window(), Qt::LeftButton, {}, wash->mapToScene(QPointF(120, 90)).toPoint());
    QCOMPARE(beneath->property("clicks").toInt(), 1);
}

// The material view paints its material's colour for the appearance it is handed, and a new
// material or appearance repaints the same item.
void VeskSurfaceViewsTest::materialView()
{
    QFETCH(AppearancePreference, preference);
    const bool dark = preference == AppearancePreference::dark;
    QmlHarness harness;
    harness.setPreference(preference);
    // The dark property is bound to the host's appearance, which the last part of the test relies
    // on when it turns the preference.
    QVERIFY(harness.load(page(QStringLiteral(R"(
        Item { x: 20; y: 20; width: 200; height: 60
            MouseArea { objectName: "beneath"; anchors.fill: parent; property int clicks: 0; onClicked: clicks += 1 }
            VeskMaterialView { objectName: "material"; anchors.fill: parent; dark: Appearance.dark; material: "hudWindow" }
        }
    )")), QSize(240, 100)));
    const QColor pageColor = TToken::surface().color(schemeOf(preference));
    auto *view = qobject_cast<VeskMaterialView *>(harness.find(QStringLiteral("material")));
    QVERIFY(view);
    QCOMPARE(view->material(), VeskBackdrop::Material::hudWindow);
    QCOMPARE(view->isDark(), dark);
    QImage image = harness.grabAndSave(QStringLiteral("VeskMaterialView"));
    // The expected colour comes from the class itself, so the pixels are checked against
    // materialColor() and not against fixed values.
    const QColor hud = VeskMaterialView::materialColor(VeskBackdrop::Material::hudWindow, dark);
    VERIFY_COLOR(QmlHarness::pixel(image, view, {100, 30}), over(hud, pageColor), 3);
    // The last pixel of the 200 by 60 view shows that the colour reaches its far corner.
    VERIFY_COLOR(QmlHarness::pixel(image, view, {199, 59}), over(hud, pageColor), 3);
    VERIFY_COLOR(QmlHarness::pixel(image, harness.root(), {10, 10}), pageColor);

    // The same item takes a new material and blending mode, as QML sets them.
    QVERIFY(view->setProperty("material", QStringLiteral("windowBackground")));
    QVERIFY(view->setProperty("blendingMode", QVariant::fromValue(VeskBackdrop::BlendingMode::withinWindow)));
    QCOMPARE(harness.find(QStringLiteral("material")), view);
    QCOMPARE(view->material(), VeskBackdrop::Material::windowBackground);
    QCOMPARE(view->blendingMode(), VeskBackdrop::BlendingMode::withinWindow);
    // The earlier image is a snapshot; a new grab is needed to see the repaint.
    image = harness.grab();
    const QColor window = VeskMaterialView::materialColor(VeskBackdrop::Material::windowBackground, dark);
    VERIFY_COLOR(QmlHarness::pixel(image, view, {100, 30}), over(window, pageColor), 3);

    // The host's appearance, once turned, repaints it for the other appearance.
    harness.setPreference(dark ? AppearancePreference::light : AppearancePreference::dark);
    // The view follows although its other properties were set from C++ meanwhile: the binding on
    // dark is untouched by that.
    QCOMPARE(view->isDark(), !dark);
    image = harness.grab();
    // The page turns with the appearance too, so both the material and the colour beneath it are
    // taken for the opposite scheme.
    const QColor turnedPage = TToken::surface().color(dark ? ColorScheme::light : ColorScheme::dark);
    VERIFY_COLOR(QmlHarness::pixel(image, view, {100, 30}),
                 over(VeskMaterialView::materialColor(VeskBackdrop::Material::windowBackground, !dark), turnedPage), 3);

    // The view covers the mouse area completely, so a counted click must have passed through it.
    QTest::mouseClick(harness.window(), Qt::LeftButton, {}, view->mapToScene(QPointF(100, 30)).toPoint());
    QCOMPARE(harness.find(QStringLiteral("beneath"))->property("clicks").toInt(), 1);
}

// Unlike a guiless main, this one starts a GUI application, which the windows, grabs and mouse
// events here need.
QTEST_MAIN(VeskSurfaceViewsTest)

#include "VeskSurfaceViewsTest.moc"
