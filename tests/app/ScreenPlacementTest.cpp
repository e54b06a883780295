// SPDX-License-Identifier: GPL-3.0-or-later
#include "ScreenPlacement.h"

#include "FakeScreens.h"

#include <QTest>
#include <QWindow>

// Where the application's windows open, over screens a test lays out: two side by side, the
// first with a 30-point panel along its bottom, tops aligned (native: 0,0 1920x1050 free and
// 1920,0 1280x1024).
class ScreenPlacementTest : public QObject
{
    Q_OBJECT

private:
    // The free areas of the two screens in native coordinates, y down. They have to agree with
    // layOut(), and the expected frames in the tables below are worked out from them, so a change
    // here means working those out again.
    static const inline QRect firstArea{0, 0, 1920, 1050};
    static const inline QRect secondArea{1920, 0, 1280, 1024};

    // Rect counts y upwards from the bottom of the first screen, so a native top is 1080 - (y +
    // height). The first free area gives 1080 - (30 + 1050) = 0, and the second 1080 - (56 + 1024)
    // = 0, which is why the shorter screen starts at 56.
    static void layOut(FakeScreens &screens)
    {
        screens.addScreen(1, Rect(0, 0, 1920, 1080), Rect(0, 30, 1920, 1050));
        screens.addScreen(2, Rect(1920, 56, 1280, 1024), Rect(1920, 56, 1280, 1024));
    }

    //! A pointer at native \a point, in the global coordinates the screens speak.
    static Point pointerAt(QPoint point) { return Point(point.x(), 1080 - point.y()); }

private Q_SLOTS:
    void geometry_data()
    {
        QTest::addColumn<QRect>("frame");
        QTest::addColumn<QRect>("fitted");
        const QRect area(0, 0, 1920, 1050);
        QTest::newRow("inside: kept") << QRect(100, 100, 800, 600) << QRect(100, 100, 800, 600);
        // The bottom edge would be at 419 + 704 = 1123, so the top becomes 1050 - 704 = 346 while
        // x and the size stay.
        QTest::newRow("past the bottom: raised") << QRect(1200, 419, 720, 704) << QRect(1200, 346, 720, 704);
        QTest::newRow("past the left and top") << QRect(-50, -20, 800, 600) << QRect(0, 0, 800, 600);
        QTest::newRow("past the right") << QRect(1500, 100, 800, 600) << QRect(1120, 100, 800, 600);
        QTest::newRow("larger: cut to the area") << QRect(-10, 40, 2000, 1200) << QRect(0, 0, 1920, 1050);
        // Only x is out of range: it becomes 1920 - 800 = 1120, and y stays at 40.
        QTest::newRow("far off: brought in") << QRect(9000, 40, 800, 600) << QRect(1120, 40, 800, 600);
    }

    void geometry()
    {
        QFETCH(QRect, frame);
        QFETCH(QRect, fitted);
        QCOMPARE(ScreenPlacement::fitted(frame, firstArea), fitted);
        QVERIFY(firstArea.contains(fitted));
    }

    void areasAndTheOneHoldingMost()
    {
        FakeScreens screens;
        layOut(screens);
        const QList<QRect> areas = ScreenPlacement::screenAreas(screens);
        QCOMPARE(areas, (QList<QRect>{firstArea, secondArea}));
        // Spans x 1700 to 2100: 220 points on the first screen against 180 on the second.
        QCOMPARE(ScreenPlacement::areaHolding(QRect(1700, 100, 400, 300), areas), firstArea);
        // A hundred points further right the split is 120 to 280, so the second screen wins.
        QCOMPARE(ScreenPlacement::areaHolding(QRect(1800, 100, 400, 300), areas), secondArea);
        // Touches neither area, and the first in the list is the answer.
        QCOMPARE(ScreenPlacement::areaHolding(QRect(9000, 100, 400, 300), areas), firstArea);
        // A frame that fills an area exactly still counts as within it.
        QVERIFY(ScreenPlacement::liesWithinOne(QRect(1920, 0, 1280, 1024), areas));
        QVERIFY(!ScreenPlacement::liesWithinOne(QRect(1800, 100, 400, 300), areas));
        // x is 1920 + (1280 - 720) / 2 = 2200 and y is (1024 - 704) / 2 = 160.
        QCOMPARE(ScreenPlacement::centred(QSize(720, 704), secondArea), QRect(2200, 160, 720, 704));
    }

    void windowOpensWhollyOnOneScreen_data()
    {
        QTest::addColumn<bool>("firstTime");
        QTest::addColumn<QRect>("before"); // the window's own frame before it is shown
        QTest::addColumn<QSize>("minimum");
        QTest::addColumn<QPoint>("pointer");
        QTest::addColumn<QRect>("after"); // its frame once placed

        const QPoint onFirst(300, 300);
        const QPoint onSecond(2500, 900);
        QTest::newRow("first time: centred where the pointer is") << true << QRect(0, 0, 720, 680) << QSize() << onSecond
                                                                   << QRect(2200, 172, 720, 680);
        // Native y 1075 is inside the panel, outside the free area, yet the pointer still picks
        // the first screen. Centring uses the free height: (1050 - 680) / 2 = 185, where the full
        // 1080 would give 200.
        QTest::newRow("first time, pointer low on the first: centred above the panel")
            << true << QRect(0, 0, 720, 680) << QSize() << QPoint(1915, 1075) << QRect(600, 185, 720, 680);
        QTest::newRow("again, wholly on a screen: kept") << false << QRect(100, 200, 720, 680) << QSize() << onSecond
                                                          << QRect(100, 200, 720, 680);
        // The pointer is on the second screen, but a window shown again stays on its own; its top
        // goes to 1050 - 680 = 370.
        QTest::newRow("again, past the bottom: raised the least way") << false << QRect(1200, 419, 720, 680) << QSize() << onSecond
                                                                       << QRect(1200, 370, 720, 680);
        // 120 points of its width are on the first screen and 600 on the second, so x moves to
        // 1920 although the pointer is on the first.
        QTest::newRow("again, across both: onto the one holding most") << false << QRect(1800, 100, 720, 680) << QSize() << onFirst
                                                                        << QRect(1920, 100, 720, 680);
        QTest::newRow("again, on no screen now: as the first time") << false << QRect(9000, 40, 720, 680) << QSize() << onFirst
                                                                     << QRect(600, 185, 720, 680);
        QTest::newRow("larger than the screen: cut to it") << true << QRect(0, 0, 2400, 1300) << QSize(760, 640) << onFirst
                                                           << firstArea;
        // The minimum size wins over the free area, so the window overhangs it to the right and
        // below, with its top left corner kept at the area's.
        QTest::newRow("minimum larger than the screen: its corner") << true << QRect(0, 0, 2400, 1300) << QSize(2000, 1100) << onFirst
                                                                    << QRect(0, 0, 2000, 1100);
    }

    void windowOpensWhollyOnOneScreen()
    {
        QFETCH(bool, firstTime);
        QFETCH(QRect, before);
        QFETCH(QSize, minimum);
        QFETCH(QPoint, pointer);
        QFETCH(QRect, after);
        FakeScreens screens;
        layOut(screens);
        screens.mouse = pointerAt(pointer);

        QWindow window;
        // A default QSize() is invalid, which is how a row says that the window has no minimum.
        if (minimum.isValid())
            window.setMinimumSize(minimum);
        window.setGeometry(before);
        const std::optional<QPoint> asked = ScreenPlacement::placeForShowing(screens, &window, firstTime);
        // This platform puts no frame around the window: frame and content are the same.
        QCOMPARE(window.frameMargins(), QMargins());
        QCOMPARE(window.frameGeometry(), after);
        // What it asked for is checked again once the window is framed; a window left alone is not.
        QCOMPARE(asked, after == before ? std::nullopt : std::optional(after.topLeft()));
    }

    // With no screen added there is no area to fit into, so even a first showing returns no
    // position and leaves the geometry as it was.
    void withoutScreensNothingMoves()
    {
        FakeScreens screens;
        QWindow window;
        window.setGeometry(9000, 40, 720, 680);
        QVERIFY(!ScreenPlacement::placeForShowing(screens, &window, true));
        QCOMPARE(window.geometry(), QRect(9000, 40, 720, 680));
    }

    void maximisedIsLeftToTheWindowManager()
    {
        FakeScreens screens;
        layOut(screens);
        QWindow window;
        window.setGeometry(9000, 40, 720, 680);
        // The same frame without this state is moved to 600,185 in the "on no screen now" row, so
        // the state alone makes the difference here.
        window.setWindowStates(Qt::WindowMaximized);
        QVERIFY(!ScreenPlacement::placeForShowing(screens, &window, false));
        QCOMPARE(window.geometry(), QRect(9000, 40, 720, 680));
    }
};

// QWindow needs a QGuiApplication to exist, so a main without an application object would not do.
QTEST_MAIN(ScreenPlacementTest)
#include "ScreenPlacementTest.moc"
