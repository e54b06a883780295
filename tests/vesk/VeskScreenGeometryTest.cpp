// SPDX-License-Identifier: GPL-3.0-or-later
#include "VeskScreenGeometry.h"

#include <QTest>

#include <limits>
#include <optional>

// Checks where a notch is found on a screen and which block stands in when there is none. The
// _data slots fill tables whose rows Qt Test feeds one at a time to the slot of the same name
// without the suffix. Rectangles start at their bottom-left corner and y grows upwards, so a band
// of height h hanging from the top of a screen begins at its top edge minus h. The metatype
// declarations let the rectangle types travel through those tables as QVariant.
Q_DECLARE_METATYPE(Rect)
Q_DECLARE_METATYPE(std::optional<Rect>)
Q_DECLARE_METATYPE(ScreenInfo)

namespace {

constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();

//! A screen at \a frame whose visible frame ends \a panel points below its top.
ScreenInfo screen(const Rect &frame, double panel)
{
    // Only the height shrinks, so the bottom edge stays and the top drops: a frame 982 high with a
    // 24-point panel leaves a visible frame ending at 958.
    return ScreenInfo{1, frame, Rect(frame.minX(), frame.minY(), frame.width(), frame.height() - panel), 1};
}

} // namespace

class VeskScreenGeometryTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void notchRect_data()
    {
        // Rows must stream their values in this order and with exactly these types, hence 32.0
        // rather than 32 and std::optional around single rectangles.
        QTest::addColumn<Rect>("frame");
        QTest::addColumn<double>("safeAreaTop");
        QTest::addColumn<std::optional<Rect>>("left");
        QTest::addColumn<std::optional<Rect>>("right");
        QTest::addColumn<std::optional<Rect>>("notch");
        const Rect builtIn(0, 0, 1512, 982);
        const std::optional<Rect> left = Rect(0, 950, 656, 32);
        const std::optional<Rect> right = Rect(856, 950, 656, 32);
        const std::optional<Rect> none;
        // The notch fills the gap between the side areas: x runs from 656, where the left one
        // ends, to 856, where the right one starts, and y is 982 - 32 = 950.
        QTest::newRow("1512 x 982") << builtIn << 32.0 << left << right << std::optional(Rect(656, 950, 200, 32));
        QTest::newRow("a screen above and right of the primary")
            << Rect(1512, 982, 1512, 982) << 32.0 << std::optional(Rect(1512, 1932, 656, 32)) << std::optional(Rect(2368, 1932, 656, 32))
            << std::optional(Rect(2168, 1932, 200, 32));
        QTest::newRow("taller safe area than the side areas") << builtIn << 38.0 << left << right << std::optional(Rect(656, 944, 200, 38));
        QTest::newRow("no side areas") << builtIn << 32.0 << none << none << none;
        QTest::newRow("no left area") << builtIn << 32.0 << none << right << none;
        QTest::newRow("no right area") << builtIn << 32.0 << left << none << none;
        QTest::newRow("safe-area top 0") << builtIn << 0.0 << left << right << none;
        QTest::newRow("negative safe-area top") << builtIn << -32.0 << left << right << none;
        // NaN compares false with every number, so a check for "top <= 0" alone would let this row
        // through.
        QTest::newRow("safe-area top not a number") << builtIn << notANumber << left << right << none;
        QTest::newRow("left area without width") << builtIn << 32.0 << std::optional(Rect(656, 950, 0, 32)) << right << none;
        QTest::newRow("right area without width") << builtIn << 32.0 << left << std::optional(Rect(856, 950, 0, 32)) << none;
        QTest::newRow("areas touching") << builtIn << 32.0 << std::optional(Rect(0, 950, 856, 32)) << right << none;
        QTest::newRow("areas overlapping") << builtIn << 32.0 << std::optional(Rect(0, 950, 900, 32)) << right << none;
        // The left area now ends at 1512 and the right one starts at 0, which makes the gap
        // negative.
        QTest::newRow("areas swapped") << builtIn << 32.0 << right << left << none;
        // The gap has to be narrower than the frame. Here it runs from -10 + 10 = 0 to 1512, the
        // full width; in the next row it starts at 1, and its 1511 points are accepted.
        QTest::newRow("a gap as wide as the screen")
            << builtIn << 32.0 << std::optional(Rect(-10, 950, 10, 32)) << std::optional(Rect(1512, 950, 10, 32)) << none;
        QTest::newRow("a gap one point narrower than the screen")
            << builtIn << 32.0 << std::optional(Rect(-9, 950, 10, 32)) << std::optional(Rect(1512, 950, 10, 32))
            << std::optional(Rect(1, 950, 1511, 32));
    }

    void notchRect()
    {
        QFETCH(Rect, frame);
        QFETCH(double, safeAreaTop);
        QFETCH(std::optional<Rect>, left);
        QFETCH(std::optional<Rect>, right);
        QFETCH(std::optional<Rect>, notch);
        const std::optional<Rect> found = VeskScreenGeometry::notchRect(frame, safeAreaTop, left, right);
        // Presence is compared first. A mismatch ends the function here, so both optionals hold a
        // value when they are dereferenced below.
        QCOMPARE(bool(found), bool(notch));
        if (notch)
            QCOMPARE(*found, *notch);
    }

    void fallbackBlock_data()
    {
        QTest::addColumn<ScreenInfo>("screen");
        QTest::addColumn<double>("menuBarHeight");
        QTest::addColumn<Rect>("block");
        const Rect builtIn(0, 0, 1512, 982);
        // The block is 300 wide and centred, 1512 / 2 - 150 = 606, and at least 28 high, so y is
        // 982 - 28 = 954 although the measured menu bar stays 24.
        QTest::newRow("24-point panel raised to 28") << screen(builtIn, 24) << 24.0 << Rect(606, 954, 300, 28);
        QTest::newRow("37-point panel") << screen(builtIn, 37) << 37.0 << Rect(606, 945, 300, 37);
        QTest::newRow("28-point panel") << screen(builtIn, 28) << 28.0 << Rect(606, 954, 300, 28);
        QTest::newRow("hidden panel") << screen(builtIn, 0) << 0.0 << Rect(606, 954, 300, 28);
        QTest::newRow("visible frame above the top") << screen(builtIn, -5) << 0.0 << Rect(606, 954, 300, 28);
        // The middle is 1512 + 960 = 2472, less 150 gives 2322; the top is -98 + 1080 = 982, less
        // 30 gives 952.
        QTest::newRow("panel on a screen right of the primary")
            << screen(Rect(1512, -98, 1920, 1080), 30) << 30.0 << Rect(2322, 952, 300, 30);
        QTest::newRow("visible frame not a number")
            << ScreenInfo{1, builtIn, Rect(0, notANumber, 1512, 958), 1} << 0.0 << Rect(606, 954, 300, 28);
        QTest::newRow("no visible frame") << ScreenInfo{1, builtIn, Rect::null(), 1} << 0.0 << Rect(606, 954, 300, 28);
    }

    void fallbackBlock()
    {
        QFETCH(ScreenInfo, screen);
        QFETCH(double, menuBarHeight);
        QFETCH(Rect, block);
        QCOMPARE(VeskScreenGeometry::menuBarHeight(screen.frame, screen.visibleFrame), menuBarHeight);
        // An X11 screen reports no safe area and no side areas: never a notch, always the block.
        QVERIFY(!VeskScreenGeometry::notchRect(screen));
        QCOMPARE(VeskScreenGeometry::notchRectOrFallback(screen), block);
    }
};

// A QCoreApplication is enough for this arithmetic, so the test needs no display.
QTEST_GUILESS_MAIN(VeskScreenGeometryTest)

#include "VeskScreenGeometryTest.moc"
