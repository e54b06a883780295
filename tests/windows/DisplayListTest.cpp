// SPDX-License-Identifier: GPL-3.0-or-later
#include "AccessibilityReaders.h"
#include "DisplayList.h"

#include "FakeAccessibility.h"
#include "FakeScreens.h"

#include <QTest>

// The display list, the primary display's top, coordinate conversion and typed attribute reads.
class DisplayListTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void primaryTopFollowsTheMainDisplay()
    {
        FakeScreens screens;
        QCOMPARE(DisplayList::primaryScreenMaxY(screens), 0.0);
        QVERIFY(DisplayList::currentDisplays(screens).isEmpty());
        screens.addScreen(1, Rect(-1280, 0, 1280, 1024), Rect(-1280, 0, 1280, 1024));
        screens.addScreen(2, Rect(0, 0, 1440, 900), Rect(0, 0, 1440, 875));
        screens.mainDisplay = 2;
        QCOMPARE(DisplayList::primaryScreenMaxY(screens), 900.0);
        screens.mainDisplay = 7; // no such screen: the first one
        QCOMPARE(DisplayList::primaryScreenMaxY(screens), 1024.0);
    }

    void displaysInOrderWithoutNumberlessScreens()
    {
        FakeScreens screens;
        screens.addScreen(3, Rect(1440, 0, 1280, 1024), Rect(1440, 0, 1280, 1024));
        screens.addScreen(1, Rect(0, 0, 1440, 900), Rect(0, 0, 1440, 875));
        screens.addScreen(2, Rect(0, 900, 1440, 900), Rect(0, 900, 1440, 900));
        screens.screenList.append(ScreenInfo{std::nullopt, Rect(-800, 0, 800, 600), Rect(-800, 0, 800, 600), 1});
        QList<quint32> ids;
        for (const DisplayGeometry &display : DisplayList::currentDisplays(screens))
            ids << display.id;
        // Left first; at the same left edge the lower one first.
        QCOMPARE(ids, (QList<quint32>{1, 2, 3}));
    }

    void coordinatesTurnAroundThePrimaryTop()
    {
        QCOMPARE(AccessibilityCoordinates::toGlobal(Point{100, 50}, Size{800, 600}, 900), Rect(100, 250, 800, 600));
        QCOMPARE(AccessibilityCoordinates::position(Rect(8, 8, 708, 859), 900), (Point{8, 33}));
        QCOMPARE(AccessibilityCoordinates::toGlobal(Rect(0.5, 10.25, 100, 50), 900), Rect(0.5, 839.75, 100, 50));
    }

    void readersYieldNothingForOtherTypes()
    {
        FakeAccessibility ax;
        auto &window = ax.addWindow(1, 7, QStringLiteral("Doc"), Rect(0, 0, 100, 100));
        const AXElement element = FakeAccessibility::elementOf(window);
        window.overrides.insert(QStringLiteral("AXTitle"), Point{1, 2});
        window.overrides.insert(QStringLiteral("AXMinimized"), AXValue{});
        window.overrides.insert(QStringLiteral("AXFullScreen"), QStringLiteral("yes"));
        QCOMPARE(axStringAttribute(ax, element, QStringLiteral("AXTitle")), std::nullopt);
        QCOMPARE(axBoolAttribute(ax, element, QStringLiteral("AXMinimized")), std::nullopt);
        QCOMPARE(axBoolAttribute(ax, element, QStringLiteral("AXFullScreen")), std::nullopt);
        QCOMPARE(AccessibilityReaders::copySizeAttribute(ax, element, QStringLiteral("AXPosition")), std::nullopt);
        QCOMPARE(AccessibilityReaders::copyPointAttribute(ax, element, QStringLiteral("AXPosition")), std::optional(Point{0, 0}));
        QCOMPARE(axStringAttribute(ax, element, QStringLiteral("AXRole")), std::optional(QStringLiteral("AXWindow")));
    }
};

QTEST_GUILESS_MAIN(DisplayListTest)
#include "DisplayListTest.moc"
