// SPDX-License-Identifier: GPL-3.0-or-later
#include "FakeScreens.h"
#include "ScreenGeometryProviding.h"
#include "ScreensGeometryProvider.h"
#include "TavikNotchController.h"

#include <QTest>

// Builds displays by hand and compares the frames, choices and lists computed from them with
// literal numbers. Most cases feed VeskDisplayGeometry values from notched() and plain() straight
// into ScreenGeometryProviding; the last one starts a layer lower, with FakeScreens read through
// ScreensGeometryProvider. Coordinates have y pointing up, so a frame that hangs from the top edge
// has its origin at the top minus its height. Where a method has a partner ending in _data, Qt
// Test runs it once for each row the partner adds, fetching columns by name.
Q_DECLARE_METATYPE(Rect)
Q_DECLARE_METATYPE(VeskDisplayGeometry)
Q_DECLARE_METATYPE(std::optional<QString>)

namespace
{
//! A 1512 × 982 built-in display at the origin whose housing is \a notchWidth wide and \a safeTop tall.
VeskDisplayGeometry notched(double notchWidth, double safeTop = 32)
{
    VeskDisplayGeometry display;
    display.id = 1;
    display.frame = Rect(0, 0, 1512, 982);
    // With y up, shortening the height while keeping the origin takes the strip off the top of the
    // display.
    display.visibleFrame = Rect(0, 0, 1512, 982 - safeTop);
    display.safeAreaTop = safeTop;
    // The housing is described by what flanks it: two equal strips with a gap between them. For a
    // width of 200 each strip is (1512 - 200) / 2 = 656 wide, the right one starts at 856, and the
    // gap is centred on 756.
    const double side = (1512 - notchWidth) / 2;
    display.auxiliaryTopLeftArea = Rect(0, 982 - safeTop, side, safeTop);
    display.auxiliaryTopRightArea = Rect(side + notchWidth, 982 - safeTop, side, safeTop);
    display.isBuiltIn = true;
    display.stableID = QStringLiteral("built-in");
    display.name = QStringLiteral("Built-in Display");
    return display;
}

//! A display without a notch, \a panel points of top panel.
VeskDisplayGeometry plain(quint32 id, const Rect &frame, double panel, const QString &stableID = {}, const QString &name = {})
{
    VeskDisplayGeometry display;
    display.id = id;
    display.frame = frame;
    // The panel comes off the top, since the origin stays put and y points up. A panel of 0 leaves
    // the visible frame equal to the whole frame.
    display.visibleFrame = Rect(frame.minX(), frame.minY(), frame.width(), frame.height() - panel);
    // An empty argument leaves the optional unset rather than holding an empty string, which is
    // how the tests get a display without a stable id.
    if (!stableID.isEmpty())
        display.stableID = stableID;
    display.name = name;
    return display;
}

//! A frame \a width by \a height centred on \a centreX under \a topY.
Rect hanging(double centreX, double topY, double width, double height)
{
    // The top edge stays at topY whatever the height, so frames of different sizes for one display
    // share the same top and centre.
    return Rect(centreX - width / 2, topY - height, width, height);
}
} // namespace

// Where the notch sits on a display: its frames with and without a housing, the display it
// chooses and the list offered for choosing one.
class NotchPlacementTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The expected numbers follow from a housing 200 wide and 32 tall, centred on 756. Resting
    // adds 12 to the width, the hover preview adds 64, and the media frames stand at 320 because
    // 264 is below that floor. The pinned frame is 500 by 160, so it starts at 756 - 250 = 506 and
    // 982 - 160 = 822.
    void notchedDisplayCentresOnTheHousing()
    {
        const VeskPlacement placement = ScreenGeometryProviding::placement(notched(200), false);
        QVERIFY(placement.isNotched);
        QCOMPARE(placement.displayID, 1u);
        QCOMPARE(placement.restingFrame, hanging(756, 982, 212, 32));
        QCOMPARE(placement.hoverPreviewFrame, hanging(756, 982, 264, 52));
        QCOMPARE(placement.mediaHoverFrame, hanging(756, 982, 320, 72));
        QCOMPARE(placement.mediaTransientFrame, hanging(756, 982, 320, 72));
        QCOMPARE(placement.pinnedExpandedFrame, Rect(506, 822, 500, 160));
        QCOMPARE(placement.hoverNotchExclusionWidth, 212.0);
        QCOMPARE(placement.contentTopInset, 32.0);
        // A housing keeps its rest whatever the resting style asks.
        QCOMPARE(ScreenGeometryProviding::placement(notched(200), true), placement);
    }

    // Both expanded widths are the housing plus 64, held to at least 240 for hover and 320 for
    // media. The rows sit on the boundaries: 176 + 64 is exactly 240, 120 + 64 = 184 is raised to
    // both floors, 256 + 64 is exactly 320, and 257 + 64 = 321 passes both.
    void narrowNotchesKeepTheirFloors_data()
    {
        QTest::addColumn<double>("notchWidth");
        QTest::addColumn<double>("hoverWidth");
        QTest::addColumn<double>("mediaWidth");
        QTest::newRow("hover floor just reached") << 176.0 << 240.0 << 320.0;
        QTest::newRow("below both floors") << 120.0 << 240.0 << 320.0;
        QTest::newRow("media floor just reached") << 256.0 << 320.0 << 320.0;
        QTest::newRow("above both floors") << 257.0 << 321.0 << 321.0;
    }
    void narrowNotchesKeepTheirFloors()
    {
        QFETCH(double, notchWidth);
        QFETCH(double, hoverWidth);
        QFETCH(double, mediaWidth);
        const VeskPlacement placement = ScreenGeometryProviding::placement(notched(notchWidth), false);
        QCOMPARE(placement.hoverPreviewFrame, hanging(756, 982, hoverWidth, 52));
        QCOMPARE(placement.mediaHoverFrame, hanging(756, 982, mediaWidth, 72));
        // The resting width has no floor in these rows: even a housing of 120 rests at 132.
        QCOMPARE(placement.restingFrame.width(), notchWidth + 12);
    }

    // The resting height follows the panel but does not drop below 28 here, so panels of 24 and 0
    // both give 28 while 37 is kept. Hiding until hover overrides panel and floor alike and gives
    // 0.
    void notchlessDisplayRestsOnItsPanel_data()
    {
        QTest::addColumn<double>("panel");
        QTest::addColumn<bool>("hides");
        QTest::addColumn<double>("restingHeight");
        QTest::newRow("24-point panel: floor") << 24.0 << false << 28.0;
        QTest::newRow("37-point panel") << 37.0 << false << 37.0;
        QTest::newRow("no panel: floor") << 0.0 << false << 28.0;
        QTest::newRow("hide until hover") << 24.0 << true << 0.0;
        QTest::newRow("hide until hover, tall panel") << 37.0 << true << 0.0;
    }
    void notchlessDisplayRestsOnItsPanel()
    {
        QFETCH(double, panel);
        QFETCH(bool, hides);
        QFETCH(double, restingHeight);
        // Off the origin and y up: a second display to the right, its top lower than the primary's.
        const Rect frame(1920, -360, 2560, 1440);
        // The frame's centre is 1920 + 2560 / 2 = 3200 and its top is -360 + 1440 = 1080. A
        // placement that ignored the display's origin would miss both.
        const VeskPlacement placement = ScreenGeometryProviding::placement(plain(7, frame, panel), hides);
        QVERIFY(!placement.isNotched);
        QCOMPARE(placement.displayID, 7u);
        // When hiding, this is a frame of no height lying on the top edge at 1080; its width of
        // 185 and its centre are kept.
        QCOMPARE(placement.restingFrame, Rect(3200 - 92.5, 1080 - restingHeight, 185, restingHeight));
        QCOMPARE(placement.contentTopInset, restingHeight);
        QCOMPARE(placement.hoverNotchExclusionWidth, 185.0);
        // Without a housing the expanded sizes are fixed, so neither the panel nor the resting
        // style changes this frame or the ones after it.
        QCOMPARE(placement.hoverPreviewFrame, Rect(3200 - 182, 1028, 364, 52));
        QCOMPARE(placement.mediaHoverFrame, hanging(3200, 1080, 364, 72));
        QCOMPARE(placement.mediaTransientFrame, hanging(3200, 1080, 364, 72));
        QCOMPARE(placement.pinnedExpandedFrame, Rect(3200 - 250, 920, 500, 160));
    }

    void housingMeasurementNeedsBothStrips()
    {
        // Half a housing is none: the display takes the plain layout.
        VeskDisplayGeometry display = notched(200);
        // The safe area and the left strip stay valid, so the missing right strip alone decides
        // the result.
        display.auxiliaryTopRightArea = Rect();
        QVERIFY(!ScreenGeometryProviding::placement(display, false).isNotched);
        // Here both strips keep their widths but have no height, and the safe area is 0.
        display = notched(200, 0);
        QVERIFY(!ScreenGeometryProviding::placement(display, false).isNotched);
    }

    // The order tried is the stored id, then a built-in display with a housing, then the display
    // at the origin, then the first in the list. Rows put another display first where they can, so
    // that taking the first one would give the wrong id.
    void displayChoiceFallsBack_data()
    {
        QTest::addColumn<QList<VeskDisplayGeometry>>("displays");
        QTest::addColumn<std::optional<QString>>("preferred");
        QTest::addColumn<std::optional<quint32>>("chosen");
        const VeskDisplayGeometry side = plain(2, Rect(-1280, 0, 1280, 1024), 24, QStringLiteral("side"));
        const VeskDisplayGeometry primary = plain(3, Rect(0, 0, 1920, 1080), 24, QStringLiteral("primary"));
        const VeskDisplayGeometry above = plain(4, Rect(0, 1080, 1920, 1080), 24, QStringLiteral("above"));
        VeskDisplayGeometry builtIn = notched(200);
        builtIn.id = 9;
        builtIn.frame = Rect(1920, 0, 1512, 982);
        // The strips move with the frame: 1920 + 656 = 2576 ends the left one and 2576 + 200 =
        // 2776 starts the right one, at height 982 - 32 = 950.
        builtIn.auxiliaryTopLeftArea = Rect(1920, 950, 656, 32);
        builtIn.auxiliaryTopRightArea = Rect(2776, 950, 656, 32);
        VeskDisplayGeometry unnotchedBuiltIn = builtIn;
        // The strips are left in place, so a safe area of 0 is enough to lose the preference for
        // the built-in display.
        unnotchedBuiltIn.safeAreaTop = 0;
        VeskDisplayGeometry noID = primary;
        noID.stableID.reset();
        // A typed empty optional is needed because a row's value must have exactly its column's
        // type, which std::nullopt does not.
        const std::optional<QString> none;
        QTest::newRow("stored id connected") << QList{side, builtIn, primary} << std::optional(QStringLiteral("side")) << std::optional(2u);
        QTest::newRow("stored id gone: built-in notched") << QList{side, primary, builtIn} << std::optional(QStringLiteral("gone"))
                                                          << std::optional(9u);
        QTest::newRow("automatic: built-in notched") << QList{side, primary, builtIn} << none << std::optional(9u);
        QTest::newRow("built in without a notch: origin") << QList{side, unnotchedBuiltIn, primary} << none << std::optional(3u);
        QTest::newRow("stored id gone, no notch: origin") << QList{side, primary} << std::optional(QStringLiteral("gone"))
                                                          << std::optional(3u);
        // One display has its x at 0 but its y at 1080, so matching a single coordinate does not
        // count as being at the origin.
        QTest::newRow("nothing at the origin: first") << QList{above, side} << none << std::optional(4u);
        QTest::newRow("display without id still chosen") << QList{side, noID} << none << std::optional(3u);
        QTest::newRow("no displays") << QList<VeskDisplayGeometry>{} << std::optional(QStringLiteral("side")) << std::optional<quint32>();
    }
    void displayChoiceFallsBack()
    {
        QFETCH(QList<VeskDisplayGeometry>, displays);
        QFETCH(std::optional<QString>, preferred);
        QFETCH(std::optional<quint32>, chosen);
        const std::optional<VeskDisplayGeometry> display = ScreenGeometryProviding::preferredDisplay(displays, preferred);
        // Comparing ids as optionals lets the row without displays expect an empty result through
        // the same check.
        QCOMPARE(display ? std::optional(display->id) : std::nullopt, chosen);
    }

    // Entries are keyed by the stable id, so two displays sharing a name both stay in the list.
    // The one without an id is dropped, and an empty name is shown as Display.
    void pickerListsDisplaysWithAStableID()
    {
        const QList<VeskDisplayGeometry> displays{
            plain(1, Rect(0, 0, 1920, 1080), 24, QStringLiteral("a"), QStringLiteral("DELL U2720Q")),
            plain(2, Rect(1920, 0, 1920, 1080), 24, QStringLiteral("b"), QStringLiteral("DELL U2720Q")),
            plain(3, Rect(3840, 0, 1920, 1080), 24, {}, QStringLiteral("No id")),
            plain(4, Rect(5760, 0, 1920, 1080), 24, QStringLiteral("d"), QString()),
        };
        const QList<std::pair<QString, QString>> expected{{QStringLiteral("a"), QStringLiteral("DELL U2720Q")},
                                                          {QStringLiteral("b"), QStringLiteral("DELL U2720Q")},
                                                          {QStringLiteral("d"), QStringLiteral("Display")}};
        QCOMPARE(ScreenGeometryProviding::pickerEntries(displays), expected);
    }

    void screensBecomeDisplays()
    {
        FakeScreens screens;
        screens.addScreen(5, Rect(0, 0, 1920, 1080), Rect(0, 0, 1920, 1056), QStringLiteral("eDP-1 panel"), QStringLiteral("uuid-5"), true);
        screens.screenList.append(ScreenInfo{std::nullopt, Rect(1920, 0, 800, 600), Rect(1920, 0, 800, 600), 1, QStringLiteral("nameless"),
                                             std::nullopt, false});
        // Neither a name nor a stable id is given, which exercises the fallbacks in the picker
        // list below.
        screens.addScreen(6, Rect(-1280, 0, 1280, 1024), Rect(-1280, 0, 1280, 1024), QString(), std::nullopt);
        ScreensGeometryProvider provider(screens);
        const QList<VeskDisplayGeometry> displays = provider.displays();
        QCOMPARE(displays.size(), 2); // the screen without a number is left out
        QCOMPARE(displays[0].id, 5u);
        QCOMPARE(displays[0].frame, Rect(0, 0, 1920, 1080));
        QCOMPARE(displays[0].visibleFrame, Rect(0, 0, 1920, 1056));
        QCOMPARE(displays[0].stableID, std::optional(QStringLiteral("uuid-5")));
        QCOMPARE(displays[0].name, QStringLiteral("eDP-1 panel"));
        QVERIFY(displays[0].isBuiltIn);
        // No housing on these screens, built in or not.
        QCOMPARE(displays[0].safeAreaTop, 0.0);
        QVERIFY(!ScreenGeometryProviding::notchRect(displays[0]));
        QCOMPARE(displays[1].id, 6u);
        QCOMPARE(displays[1].name, QString());
        // The second screen gets an id made from its number, Screen 6, and so is listed although
        // it was added without one.
        const QList<std::pair<QString, QString>> picker{{QStringLiteral("uuid-5"), QStringLiteral("eDP-1 panel")},
                                                        {QStringLiteral("Screen 6"), QStringLiteral("Display")}};
        QCOMPARE(NotchPlacement::availableDisplays(provider), picker);
        // Read afresh: a screen added later shows at the next call.
        screens.addScreen(8, Rect(0, 1080, 1920, 1080), Rect(0, 1080, 1920, 1080));
        QCOMPARE(provider.displays().size(), 3);
    }
};

// Runs on a QCoreApplication, so no windowing system is needed; the screens here are fakes.
QTEST_GUILESS_MAIN(NotchPlacementTest)
#include "NotchPlacementTest.moc"
