// SPDX-License-Identifier: GPL-3.0-or-later
#include "RectTesting.h"

#include "SwipeDirection.h"
#include "WindowAction.h"

#include <QTest>

#include <limits>

Q_DECLARE_METATYPE(Rect)
Q_DECLARE_METATYPE(WindowAction)

namespace
{
const Rect laptop(0, 0, 1440, 875);
const Rect anyWindow(300, 200, 640, 480);

bool inside(const Rect &frame, const Rect &bounds)
{
    constexpr double slack = 1e-9;
    return frame.minX() >= bounds.minX() - slack && frame.maxX() <= bounds.maxX() + slack && frame.minY() >= bounds.minY() - slack
        && frame.maxY() <= bounds.maxY() + slack;
}

QList<WindowAction> placements()
{
    QList<WindowAction> result;
    for (WindowAction action : allCases<WindowAction>()) {
        if (action != WindowAction::restore && action != WindowAction::undo && action != WindowAction::previousDisplay
            && action != WindowAction::nextDisplay)
            result << action;
    }
    return result;
}
} // namespace

class WindowActionTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void vocabulary()
    {
        struct Row {
            const char *raw;
            const char *title;
            const char *symbol;
        };
        const Row rows[] = {
            {"maximize", "Maximize", "arrow.up.left.and.arrow.down.right"},
            {"restore", "Restore", "arrow.down.right.and.arrow.up.left"},
            {"center", "Center", "rectangle.center.inset.filled"},
            {"leftHalf", "Left Half", "rectangle.leadinghalf.inset.filled"},
            {"rightHalf", "Right Half", "rectangle.trailinghalf.inset.filled"},
            {"topHalf", "Top Half", "rectangle.tophalf.inset.filled"},
            {"bottomHalf", "Bottom Half", "rectangle.bottomhalf.inset.filled"},
            {"topLeft", "Top Left", "inset.filled.topleading.rectangle"},
            {"topRight", "Top Right", "inset.filled.toptrailing.rectangle"},
            {"bottomLeft", "Bottom Left", "inset.filled.bottomleading.rectangle"},
            {"bottomRight", "Bottom Right", "inset.filled.bottomtrailing.rectangle"},
            {"leftThird", "Left Third", "inset.filled.leadingthird.rectangle"},
            {"centerThird", "Center Third", "inset.filled.leftthird.middlethird.rightthird.rectangle"},
            {"rightThird", "Right Third", "inset.filled.trailingthird.rectangle"},
            {"leftTwoThirds", "Left Two Thirds", "inset.filled.leadinghalf.trailinghalf.rectangle"},
            {"rightTwoThirds", "Right Two Thirds", "inset.filled.trailinghalf.leadinghalf.rectangle"},
            {"previousDisplay", "Previous Display", "arrow.left.to.line"},
            {"nextDisplay", "Next Display", "arrow.right.to.line"},
            {"undo", "Undo Window Move", "arrow.uturn.backward"},
        };
        const auto all = allCases<WindowAction>();
        QCOMPARE(all.size(), std::size(rows));
        for (std::size_t i = 0; i < all.size(); ++i) {
            QCOMPARE(rawValue(all[i]), QLatin1String(rows[i].raw));
            QCOMPARE(title(all[i]), QString::fromUtf8(rows[i].title));
            QCOMPARE(systemImage(all[i]), QString::fromUtf8(rows[i].symbol));
            QCOMPARE(fromRawValue<WindowAction>(QString::fromLatin1(rows[i].raw)), all[i]);
        }
    }

    void readingRawValues()
    {
        QCOMPARE(fromRawValue<WindowAction>(u"leftThird"), WindowAction::leftThird);
        QCOMPARE(fromRawValue<WindowAction>(u"LeftThird"), std::nullopt);
        QCOMPARE(fromRawValue<WindowAction>(u"leftThird "), std::nullopt);
        QCOMPARE(fromRawValue<WindowAction>(u""), std::nullopt);

        QStringList directions;
        for (SwipeDirection direction : allCases<SwipeDirection>())
            directions << rawValue(direction);
        QCOMPARE(directions, QStringList({"left", "right", "up", "down"}));
        QCOMPARE(fromRawValue<SwipeDirection>(u"Up"), std::nullopt);
    }

    void targetFrame_data()
    {
        QTest::addColumn<WindowAction>("action");
        QTest::addColumn<Rect>("visible");
        QTest::addColumn<Rect>("current");
        QTest::addColumn<double>("gap");
        QTest::addColumn<Rect>("expected");

        // 1440 × 875 with the default gap: R = (8, 8, 1424, 859), halves 708 × 425.5, thirds 1408 / 3.
        const double third = 1408.0 / 3;
        QTest::newRow("maximize ignores the gap") << WindowAction::maximize << laptop << anyWindow << 8.0 << Rect(0, 0, 1440, 875);
        QTest::newRow("leftHalf") << WindowAction::leftHalf << laptop << anyWindow << 8.0 << Rect(8, 8, 708, 859);
        QTest::newRow("rightHalf") << WindowAction::rightHalf << laptop << anyWindow << 8.0 << Rect(724, 8, 708, 859);
        QTest::newRow("topHalf") << WindowAction::topHalf << laptop << anyWindow << 8.0 << Rect(8, 441.5, 1424, 425.5);
        QTest::newRow("bottomHalf") << WindowAction::bottomHalf << laptop << anyWindow << 8.0 << Rect(8, 8, 1424, 425.5);
        QTest::newRow("topLeft") << WindowAction::topLeft << laptop << anyWindow << 8.0 << Rect(8, 441.5, 708, 425.5);
        QTest::newRow("topRight") << WindowAction::topRight << laptop << anyWindow << 8.0 << Rect(724, 441.5, 708, 425.5);
        QTest::newRow("bottomLeft") << WindowAction::bottomLeft << laptop << anyWindow << 8.0 << Rect(8, 8, 708, 425.5);
        QTest::newRow("bottomRight") << WindowAction::bottomRight << laptop << anyWindow << 8.0 << Rect(724, 8, 708, 425.5);
        QTest::newRow("leftThird") << WindowAction::leftThird << laptop << anyWindow << 8.0 << Rect(8, 8, third, 859);
        QTest::newRow("centerThird") << WindowAction::centerThird << laptop << anyWindow << 8.0 << Rect(16 + third, 8, third, 859);
        QTest::newRow("rightThird") << WindowAction::rightThird << laptop << anyWindow << 8.0 << Rect(1432 - third, 8, third, 859);
        QTest::newRow("leftTwoThirds") << WindowAction::leftTwoThirds << laptop << anyWindow << 8.0 << Rect(8, 8, 2 * third + 8, 859);
        QTest::newRow("rightTwoThirds") << WindowAction::rightTwoThirds << laptop << anyWindow << 8.0
                                        << Rect(16 + third, 8, 2 * third + 8, 859);

        QTest::newRow("center shrinks only what does not fit")
            << WindowAction::center << laptop << Rect(-50, 300, 2000, 500) << 8.0 << Rect(8, 187.5, 1424, 500);
        QTest::newRow("center keeps a window that fits")
            << WindowAction::center << laptop << Rect(1000, 20, 600, 400) << 8.0 << Rect(420, 237.5, 600, 400);

        QTest::newRow("gap 0 halves exactly") << WindowAction::leftHalf << laptop << anyWindow << 0.0 << Rect(0, 0, 720, 875);
        QTest::newRow("gap 0 right half") << WindowAction::rightHalf << laptop << anyWindow << 0.0 << Rect(720, 0, 720, 875);
        QTest::newRow("gap 0 center third") << WindowAction::centerThird << laptop << anyWindow << 0.0 << Rect(480, 0, 480, 875);
        QTest::newRow("negative gap counts as 0") << WindowAction::leftHalf << laptop << anyWindow << -5.0 << Rect(0, 0, 720, 875);
        QTest::newRow("NaN gap counts as 0") << WindowAction::topRight << laptop << anyWindow << qQNaN() << Rect(720, 437.5, 720, 437.5);
        QTest::newRow("infinite gap counts as 0")
            << WindowAction::rightThird << laptop << anyWindow << std::numeric_limits<double>::infinity() << Rect(960, 0, 480, 875);

        // A display to the right, with a panel at the top: every placement starts from its own origin.
        const Rect wide(1440, 0, 1920, 1055);
        QTest::newRow("offset display rightHalf") << WindowAction::rightHalf << wide << anyWindow << 8.0 << Rect(2404, 8, 948, 1039);
        QTest::newRow("offset display topLeft") << WindowAction::topLeft << wide << anyWindow << 8.0 << Rect(1448, 531.5, 948, 515.5);

        const Rect current(3000, -50, 10, 10);
        for (WindowAction action : {WindowAction::restore, WindowAction::undo, WindowAction::previousDisplay, WindowAction::nextDisplay})
            QTest::addRow("%s keeps the current frame", rawValue(action).toLatin1().constData()) << action << laptop << current << 8.0 << current;
    }

    void targetFrame()
    {
        QFETCH(WindowAction, action);
        QFETCH(Rect, visible);
        QFETCH(Rect, current);
        QFETCH(double, gap);
        QFETCH(Rect, expected);
        COMPARE_RECT(::targetFrame(action, visible, current, gap), expected);
    }

    void oversizedGapsStayInside_data()
    {
        QTest::addColumn<Rect>("visible");
        QTest::addColumn<double>("gap");

        // The settings allow 0 to 32, but the stored value is whatever was written.
        for (double gap : {32.0, 290.0, 291.0, 292.0, 500.0, 720.0, 1e9, 1e300})
            QTest::addRow("1440x875 gap %g", gap) << laptop << gap;
        for (double gap : {1.0, 8.0, 100.0})
            QTest::addRow("10x10 gap %g", gap) << Rect(50, 50, 10, 10) << gap;
        QTest::newRow("smallest frame with room for thirds") << Rect(0, 0, 3, 2) << 8.0;
        QTest::newRow("flipped visible frame") << Rect(1440, 875, -1440, -875) << 500.0;
    }

    void oversizedGapsStayInside()
    {
        QFETCH(Rect, visible);
        QFETCH(double, gap);
        const Rect current(visible.minX() + 1, visible.minY() + 1, 1, 1);
        for (WindowAction action : placements()) {
            const Rect frame = ::targetFrame(action, visible, current, gap);
            const QByteArray what = rawValue(action).toLatin1() + ' ' + describe(frame);
            QVERIFY2(!frame.isNull(), what.constData());
            QVERIFY2(frame.width() > 0 && frame.height() > 0, what.constData());
            QVERIFY2(frame.size().width > 0 && frame.size().height > 0, what.constData()); // never inverted
            QVERIFY2(inside(frame, visible), what.constData());
        }
        // Neighbouring placements stay apart by the gap that was used.
        const Rect left = ::targetFrame(WindowAction::leftHalf, visible, current, gap);
        const Rect right = ::targetFrame(WindowAction::rightHalf, visible, current, gap);
        const double used = usableWindowGap(gap, visible);
        QVERIFY(used >= 0 && used <= gap);
        QVERIFY(qAbs(right.minX() - left.maxX() - used) < 1e-9);
    }

    void usableGap()
    {
        // Ordinary gaps are used as given; the limit on 1440 × 875 comes from its height.
        QCOMPARE(usableWindowGap(8, laptop), 8.0);
        QCOMPARE(usableWindowGap(32, laptop), 32.0);
        QCOMPARE(usableWindowGap(290.5, laptop), 290.5);
        QCOMPARE(usableWindowGap(500, laptop), 291.0);
        QCOMPARE(usableWindowGap(500, Rect(0, 0, 803, 4000)), 200.0);
        QCOMPARE(usableWindowGap(-0.5, laptop), 0.0);
        QCOMPARE(usableWindowGap(qQNaN(), laptop), 0.0);
        QCOMPARE(usableWindowGap(-std::numeric_limits<double>::infinity(), laptop), 0.0);
        QCOMPARE(usableWindowGap(8, Rect(0, 0, 2, 2)), 0.0);
    }
};

QTEST_GUILESS_MAIN(WindowActionTest)
#include "WindowActionTest.moc"
