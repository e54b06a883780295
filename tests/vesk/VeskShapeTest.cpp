// SPDX-License-Identifier: GPL-3.0-or-later
#include "VeskShape.h"

#include <QPainterPath>
#include <QStringList>
#include <QTest>

// Pins down the shape's geometry in three ways: the outline's steps written out as text, the
// painter path built from the same shape, and hit tests on single points. The outline rows are
// shared, so a row added for the text comparison is also walked element by element against the
// path. Here y grows downwards: the top edge lies at the rectangle's y. In the rows, T is the
// first radius, for the top corners, and B the second, for the bottom ones.
Q_DECLARE_METATYPE(VeskChromeForm)
Q_DECLARE_METATYPE(VeskShape)

namespace {

QString number(double value)
{
    // The default format keeps six significant digits and drops trailing zeros, so 15.0 reads "15"
    // in the expected strings; smaller differences don't show.
    return QString::number(value);
}

//! The outline as text: "M x,y", "L x,y", "Q x,y via cx,cy" and "Z", one step after another.
QString text(const QList<VeskShape::Segment> &segments)
{
    QStringList steps;
    for (const VeskShape::Segment &segment : segments) {
        const QString to = number(segment.to.x()) + QLatin1Char(',') + number(segment.to.y());
        switch (segment.kind) {
        case VeskShape::Segment::Kind::move:
            steps.append(QStringLiteral("M ") + to);
            break;
        case VeskShape::Segment::Kind::line:
            steps.append(QStringLiteral("L ") + to);
            break;
        case VeskShape::Segment::Kind::quad:
            // The three-argument arg() fills its markers in one pass, so text already put in is
            // not searched for markers again.
            steps.append(QStringLiteral("Q %1 via %2,%3").arg(to, number(segment.control.x()), number(segment.control.y())));
            break;
        // A close step is written without its coordinates, so the text comparison says nothing
        // about them.
        case VeskShape::Segment::Kind::close:
            steps.append(QStringLiteral("Z"));
            break;
        }
    }
    return steps.join(QStringLiteral("; "));
}

} // namespace

class VeskShapeTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void outline_data()
    {
        QTest::addColumn<VeskShape>("shape");
        QTest::addColumn<QRectF>("rect");
        // The rows stream plain string literals, which Qt Test stores as QString, matching this
        // column.
        QTest::addColumn<QString>("steps");
        // The top corners flare outwards: the outline starts on the rectangle's edge and curves in
        // by T, so the body's sides stand at x = 15 and 300 - 15 = 285. The bottom corners start
        // 20 above the lower edge, at y = 40 - 20 = 20, and reach it at x = 15 + 20 = 35. The last
        // line returns to the start, without a close step.
        QTest::newRow("notch, T 15, B 20")
            << VeskShape{VeskChromeForm::notch, 15, 20} << QRectF(0, 0, 300, 40)
            << "M 0,0; Q 15,15 via 15,0; L 15,20; Q 35,40 via 15,40; L 265,40; Q 285,20 via 285,40; L 285,15; Q 300,0 via 285,0; L 0,0";
        QTest::newRow("notch, no radii: a rectangle with degenerate curves")
            << VeskShape{VeskChromeForm::notch, 0, 0} << QRectF(0, 0, 300, 40)
            << "M 0,0; Q 0,0 via 0,0; L 0,40; Q 0,40 via 0,40; L 300,40; Q 300,40 via 300,40; L 300,0; Q 300,0 via 300,0; L 0,0";
        // The notch form uses its radii as given, however large.
        QTest::newRow("notch, radii past the middle")
            << VeskShape{VeskChromeForm::notch, 30, 30} << QRectF(0, 0, 100, 40)
            << "M 0,0; Q 30,30 via 30,0; L 30,10; Q 60,40 via 30,40; L 40,40; Q 70,10 via 70,40; L 70,30; Q 100,0 via 70,0; L 0,0";
        QTest::newRow("notch, away from the origin")
            << VeskShape{VeskChromeForm::notch, 10, 5} << QRectF(20, 30, 200, 32)
            << "M 20,30; Q 30,40 via 30,30; L 30,57; Q 35,62 via 30,62; L 205,62; Q 210,57 via 210,62; L 210,40; Q 220,30 via 210,30; L 20,30";
        // The floating form limits a radius to half the shorter side, here 30 / 2 = 15. The
        // upright sides then shrink to nothing, which is why a line leads to 200,15 when the curve
        // has just ended there.
        QTest::newRow("floating, radii 19 and 24 clamped to 15")
            << VeskShape{VeskChromeForm::floating, 19, 24} << QRectF(0, 0, 200, 30)
            << "M 15,0; L 185,0; Q 200,15 via 200,0; L 200,15; Q 185,30 via 200,30; L 15,30; Q 0,15 via 0,30; L 0,15; Q 15,0 via 0,0; Z";
        // A negative radius counts as 0, while the bottom one is still clamped from 24 to 15.
        QTest::newRow("floating, T -4 gives square top corners")
            << VeskShape{VeskChromeForm::floating, -4, 24} << QRectF(0, 0, 200, 30)
            << "M 0,0; L 200,0; Q 200,0 via 200,0; L 200,15; Q 185,30 via 200,30; L 15,30; Q 0,15 via 0,30; L 0,0; Q 0,0 via 0,0; Z";
        QTest::newRow("floating, within the rectangle")
            << VeskShape{VeskChromeForm::floating, 8, 12} << QRectF(0, 0, 200, 60)
            << "M 8,0; L 192,0; Q 200,8 via 200,0; L 200,48; Q 188,60 via 200,60; L 12,60; Q 0,48 via 0,60; L 0,8; Q 8,0 via 0,0; Z";
        // Half the width of 40 is 20, so the two top curves meet at x = 10 + 20 = 30 and the top
        // line has no length.
        QTest::newRow("floating, clamped by the narrower width")
            << VeskShape{VeskChromeForm::floating, 30, 30} << QRectF(10, 20, 40, 100)
            << "M 30,20; L 30,20; Q 50,40 via 50,20; L 50,100; Q 30,120 via 50,120; L 30,120; Q 10,100 via 10,120; L 10,40; Q 30,20 via 10,20; Z";
    }

    void outline()
    {
        QFETCH(VeskShape, shape);
        QFETCH(QRectF, rect);
        QFETCH(QString, steps);
        QCOMPARE(text(shape.outline(rect)), steps);
    }

    // The path is made of the outline's steps: each quadratic curve becomes the cubic curve
    // QPainterPath keeps for it, with controls two thirds of the way to the quadratic control.
    // QPainterPath drops steps that go nowhere (a line to where it is, a curve that is a point).
    void pathFollowsOutline_data() { outline_data(); }

    void pathFollowsOutline()
    {
        QFETCH(VeskShape, shape);
        QFETCH(QRectF, rect);
        const QList<VeskShape::Segment> segments = shape.outline(rect);
        const QPainterPath path = shape.path(rect);
        // QPainterPath starts out with the odd-even rule, under which an outline crossing itself,
        // as with radii past the middle, could leave holes.
        QCOMPARE(path.fillRule(), Qt::WindingFill);
        int element = 0;
        QPointF current;
        for (const VeskShape::Segment &segment : segments) {
            // A curve counts as a point only if its control lies there too; one that returns to
            // its start by way of another control is still drawn.
            const bool nowhere = segment.to == current && (segment.kind == VeskShape::Segment::Kind::line
                                                           || (segment.kind == VeskShape::Segment::Kind::quad && segment.control == current));
            // Before the first element, current is just the default (0, 0) and not yet a point of
            // the path, so nothing is skipped then.
            if (element > 0 && nowhere)
                continue;
            switch (segment.kind) {
            case VeskShape::Segment::Kind::move:
            case VeskShape::Segment::Kind::line:
                QCOMPARE(QPointF(path.elementAt(element)), segment.to);
                QCOMPARE(path.elementAt(element).type,
                         segment.kind == VeskShape::Segment::Kind::move ? QPainterPath::MoveToElement : QPainterPath::LineToElement);
                ++element;
                break;
            case VeskShape::Segment::Kind::quad:
                // A cubic curve takes three elements: first control, second control and end point.
                // From 0,0 via 15,0 to 15,15 they are 10,0, then 15,5, then 15,15.
                QCOMPARE(path.elementAt(element).type, QPainterPath::CurveToElement);
                QCOMPARE(QPointF(path.elementAt(element)), current + (segment.control - current) * 2 / 3);
                QCOMPARE(QPointF(path.elementAt(element + 1)), segment.to + (segment.control - segment.to) * 2 / 3);
                QCOMPARE(QPointF(path.elementAt(element + 2)), segment.to);
                element += 3;
                break;
            case VeskShape::Segment::Kind::close:
                // The outline already ends where it began, so closing adds no step.
                break;
            }
            current = segment.to;
        }
        // Catches elements left over at the end of the path. The notch without radii has nine
        // steps, but its four curves are points, so five elements remain.
        QCOMPARE(element, path.elementCount());
    }

    void contains_data()
    {
        QTest::addColumn<VeskShape>("shape");
        QTest::addColumn<QPointF>("point");
        QTest::addColumn<bool>("inside");
        const VeskShape notch{VeskChromeForm::notch, 15, 20};
        const VeskShape floating{VeskChromeForm::floating, 15, 15};
        // In (0, 0, 300, 40).
        QTest::newRow("notch body") << notch << QPointF(150, 30) << true;
        QTest::newRow("notch near its bottom edge") << notch << QPointF(150, 39) << true;
        // At x = 10 the flare's curve lies at about y = 2.7. The shape is above it, so y = 1 is
        // inside and y = 5 in the next row is outside.
        QTest::newRow("notch flare, between top edge and curve") << notch << QPointF(10, 1) << true;
        QTest::newRow("notch flare, below the curve") << notch << QPointF(10, 5) << false;
        QTest::newRow("notch beside the body") << notch << QPointF(5, 30) << false;
        QTest::newRow("notch outside the right side") << notch << QPointF(295, 30) << false;
        // At x = 17 the bottom-left curve has only come down to about y = 30.6, so a point at 38
        // lies below the shape.
        QTest::newRow("notch bottom-left corner cut") << notch << QPointF(17, 38) << false;
        QTest::newRow("notch above the rectangle") << notch << QPointF(150, -1) << false;
        QTest::newRow("floating middle") << floating << QPointF(150, 20) << true;
        // The curve from 0,15 to 15,0 passes through 3.75,3.75 at its middle, which leaves 1,1
        // outside; the bottom-right row mirrors this.
        QTest::newRow("floating top-left corner cut") << floating << QPointF(1, 1) << false;
        QTest::newRow("floating bottom-right corner cut") << floating << QPointF(299, 39) << false;
        // With radii of 15 in a height of 40, the left side is straight from y = 15 to 25, so a
        // point one unit in is inside.
        QTest::newRow("floating left edge, between corners") << floating << QPointF(1, 20) << true;
    }

    void contains()
    {
        QFETCH(VeskShape, shape);
        QFETCH(QPointF, point);
        QFETCH(bool, inside);
        QCOMPARE(shape.contains(QRectF(0, 0, 300, 40), point), inside);
    }
};

QTEST_GUILESS_MAIN(VeskShapeTest)

#include "VeskShapeTest.moc"
