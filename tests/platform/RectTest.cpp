// SPDX-License-Identifier: GPL-3.0-or-later
#include "RectTesting.h"

#include "geometry/Rect.h"

#include <QTest>

#include <limits>

Q_DECLARE_METATYPE(Rect)
Q_DECLARE_METATYPE(Point)

class RectTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void flippedExtentsReadStandardised()
    {
        const Rect flipped(10, 10, -4, -6);
        QCOMPARE(flipped.minX(), 6.0);
        QCOMPARE(flipped.maxX(), 10.0);
        QCOMPARE(flipped.minY(), 4.0);
        QCOMPARE(flipped.maxY(), 10.0);
        QCOMPARE(flipped.midX(), 8.0);
        QCOMPARE(flipped.midY(), 7.0);
        QCOMPARE(flipped.width(), 4.0);
        QCOMPARE(flipped.height(), 6.0);
        QCOMPARE(flipped.standardized().origin(), (Point{6, 4}));
        QCOMPARE(flipped.standardized().size(), (Size{4, 6}));
        // Equality compares standardised forms; the stored form is kept as given.
        QCOMPARE(flipped, Rect(6, 4, 4, 6));
        QCOMPARE(flipped.size(), (Size{-4, -6}));
        QVERIFY(Rect(0, 0, 1, 2) != Rect(0, 0, 2, 1));
    }

    void nullAndInfinite()
    {
        const Rect null = Rect::null();
        QVERIFY(null.isNull());
        QVERIFY(null.isEmpty());
        QVERIFY(!null.isInfinite());
        QCOMPARE(null.width(), 0.0);
        QCOMPARE(null.minX(), std::numeric_limits<double>::infinity());
        QCOMPARE(null, Rect(std::numeric_limits<double>::infinity(), 5, 3, 3)); // every null rectangle is the same
        QVERIFY(null != Rect());
        QVERIFY(!Rect().isNull());
        QVERIFY(Rect().isEmpty());
        QVERIFY(!null.contains(Point{0, 0}));
        QCOMPARE(null.standardized(), null);

        const Rect infinite = Rect::infinite();
        QVERIFY(infinite.isInfinite());
        QVERIFY(!infinite.isNull() && !infinite.isEmpty());
        QVERIFY(infinite.contains(Point{-1e300, 1e300}));
        QCOMPARE(infinite.intersection(Rect(1, 2, 3, 4)), Rect(1, 2, 3, 4));
        QVERIFY(!Rect(0, 0, 10, 10).isInfinite());
    }

    void inset_data()
    {
        QTest::addColumn<Rect>("rect");
        QTest::addColumn<double>("dx");
        QTest::addColumn<double>("dy");
        QTest::addColumn<Rect>("expected");

        QTest::newRow("inward") << Rect(0, 0, 1440, 875) << 8.0 << 8.0 << Rect(8, 8, 1424, 859);
        QTest::newRow("outward") << Rect(0, 0, 10, 10) << -2.0 << -1.0 << Rect(-2, -1, 14, 12);
        QTest::newRow("flipped input is standardised first") << Rect(10, 10, -10, -10) << 1.0 << 1.0 << Rect(1, 1, 8, 8);
        QTest::newRow("exactly to zero width stays a rectangle") << Rect(0, 0, 10, 20) << 5.0 << 0.0 << Rect(5, 0, 0, 20);
        QTest::newRow("past the centre is null") << Rect(0, 0, 10, 20) << 5.5 << 0.0 << Rect::null();
        QTest::newRow("past the centre vertically is null") << Rect(0, 0, 100, 20) << 0.0 << 11.0 << Rect::null();
        QTest::newRow("not a number is null") << Rect(0, 0, 10, 10) << qQNaN() << 1.0 << Rect::null();
        QTest::newRow("null stays null") << Rect::null() << -5.0 << -5.0 << Rect::null();
    }

    void inset()
    {
        QFETCH(Rect, rect);
        QFETCH(double, dx);
        QFETCH(double, dy);
        QFETCH(Rect, expected);
        const Rect inset = rect.insetBy(dx, dy);
        QCOMPARE(inset, expected);
        QCOMPARE(inset.isNull(), expected.isNull());
    }

    void intersection_data()
    {
        QTest::addColumn<Rect>("a");
        QTest::addColumn<Rect>("b");
        QTest::addColumn<Rect>("expected");
        QTest::addColumn<bool>("intersects");

        QTest::newRow("overlap") << Rect(0, 0, 10, 10) << Rect(5, 6, 10, 10) << Rect(5, 6, 5, 4) << true;
        QTest::newRow("inside") << Rect(0, 0, 10, 10) << Rect(2, 2, 3, 3) << Rect(2, 2, 3, 3) << true;
        // Sharing an edge is an intersection of zero width, not "no intersection".
        QTest::newRow("shared edge") << Rect(0, 0, 10, 5) << Rect(0, 5, 10, 5) << Rect(0, 5, 10, 0) << true;
        QTest::newRow("shared corner") << Rect(0, 0, 10, 10) << Rect(10, 10, 5, 5) << Rect(10, 10, 0, 0) << true;
        QTest::newRow("apart") << Rect(0, 0, 10, 10) << Rect(10.5, 0, 5, 5) << Rect::null() << false;
        QTest::newRow("flipped operand") << Rect(10, 10, -10, -10) << Rect(5, 5, 10, 10) << Rect(5, 5, 5, 5) << true;
        QTest::newRow("with null") << Rect(0, 0, 10, 10) << Rect::null() << Rect::null() << false;
        QTest::newRow("with infinite") << Rect::infinite() << Rect(-3, 4, 5, 6) << Rect(-3, 4, 5, 6) << true;
    }

    void intersection()
    {
        QFETCH(Rect, a);
        QFETCH(Rect, b);
        QFETCH(Rect, expected);
        QFETCH(bool, intersects);
        QCOMPARE(a.intersection(b), expected);
        QCOMPARE(b.intersection(a), expected);
        QCOMPARE(a.intersects(b), intersects);
        QCOMPARE(b.intersects(a), intersects);
    }

    void containsPoint_data()
    {
        QTest::addColumn<Rect>("rect");
        QTest::addColumn<Point>("point");
        QTest::addColumn<bool>("inside");

        const Rect r(0, 0, 1440, 900);
        QTest::newRow("interior") << r << Point{700, 450} << true;
        QTest::newRow("minimum corner") << r << Point{0, 0} << true;
        QTest::newRow("maximum x edge") << r << Point{1440, 450} << false;
        QTest::newRow("maximum y edge") << r << Point{700, 900} << false;
        QTest::newRow("just below the maximum") << r << Point{1439.999, 899.999} << true;
        QTest::newRow("left of the minimum") << r << Point{-0.001, 10} << false;
        QTest::newRow("flipped rectangle") << Rect(10, 10, -10, -10) << Point{0, 0} << true;
        QTest::newRow("empty rectangle") << Rect(5, 5, 0, 10) << Point{5, 6} << false;
    }

    void containsPoint()
    {
        QFETCH(Rect, rect);
        QFETCH(Point, point);
        QFETCH(bool, inside);
        QCOMPARE(rect.contains(point), inside);
    }

    void integral_data()
    {
        QTest::addColumn<Rect>("rect");
        QTest::addColumn<Rect>("expected");

        QTest::newRow("whole already") << Rect(1, 2, 3, 4) << Rect(1, 2, 3, 4);
        QTest::newRow("fractional origin grows the size") << Rect(0.5, 1.2, 2, 2) << Rect(0, 1, 3, 3);
        QTest::newRow("negative coordinates round away from the rectangle") << Rect(-0.5, -1.5, 1, 1) << Rect(-1, -2, 2, 2);
        QTest::newRow("flipped") << Rect(3.5, 3.5, -1, -1) << Rect(2, 2, 2, 2);
        QTest::newRow("null") << Rect::null() << Rect::null();
    }

    void integral()
    {
        QFETCH(Rect, rect);
        QFETCH(Rect, expected);
        QCOMPARE(rect.integral(), expected);
    }
};

QTEST_GUILESS_MAIN(RectTest)
#include "RectTest.moc"
