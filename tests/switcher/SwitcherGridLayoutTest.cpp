// SPDX-License-Identifier: GPL-3.0-or-later
#include "SwitcherGridLayout.h"

#include <QTest>

// Checks the switcher's grid arithmetic as a pure function: a window count and a frame size go in,
// and columns, visible rows, card size, panel size and the scrolling flag come out. Each table row
// is one run of the layout test, with its expected sizes worked out by hand. A further test covers
// equality of whole layouts. No state is shared between the runs.
class SwitcherGridLayoutTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void layout_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QSizeF>("frame");
        QTest::addColumn<int>("columns");
        QTest::addColumn<int>("visibleRows");
        QTest::addColumn<QSizeF>("card");
        QTest::addColumn<QSizeF>("panel");
        QTest::addColumn<bool>("scrolls");
        const QSizeF laptop(1440, 900);
        // The card height is 0.64 of its width: 320 × 0.64 = 204.8. One row then makes the panel
        // 204.8 + 42 + 92 = 338.8 high, and one column makes it 320 + 56 = 376 wide.
        QTest::newRow("no window is laid out as one") << 0 << laptop << 1 << 1 << QSizeF(320, 204.8) << QSizeF(376, 338.8) << false;
        QTest::newRow("one") << 1 << laptop << 1 << 1 << QSizeF(320, 204.8) << QSizeF(376, 338.8) << false;
        QTest::newRow("two") << 2 << laptop << 2 << 1 << QSizeF(320, 204.8) << QSizeF(710, 338.8) << false;
        // Five cards of 320 would not fit, so the panel stays at 1180.8, which is 0.82 × 1440, and
        // the cards shrink: (1180.8 - 56 - 4 × 14) / 5 = 213.76.
        QTest::newRow("five fill one row") << 5 << laptop << 5 << 1 << QSizeF(213.76, 136.8064) << QSizeF(1180.8, 270.8064) << false;
        QTest::newRow("six make two rows of three") << 6 << laptop << 3 << 2 << QSizeF(320, 204.8) << QSizeF(1044, 599.6) << false;
        QTest::newRow("seven") << 7 << laptop << 4 << 2 << QSizeF(270.7, 173.248) << QSizeF(1180.8, 536.496) << false;
        QTest::newRow("nine make two rows of five")
            << 9 << laptop << 5 << 2 << QSizeF(213.76, 136.8064) << QSizeF(1180.8, 2 * (136.8064 + 42) + 92 + 14) << false;
        QTest::newRow("ten make two rows of five")
            << 10 << laptop << 5 << 2 << QSizeF(213.76, 136.8064) << QSizeF(1180.8, 2 * (136.8064 + 42) + 92 + 14) << false;
        // Three rows would need 3 × (136.8064 + 42) + 92 + 2 × 14 = 656.4192, which is more than
        // 648, or 0.72 × 900.
        QTest::newRow("eleven: three rows capped in height")
            << 11 << laptop << 5 << 3 << QSizeF(213.76, 136.8064) << QSizeF(1180.8, 648) << false;
        // Sixteen windows in five columns need a fourth row, one more than the three visible.
        QTest::newRow("sixteen scroll") << 16 << laptop << 5 << 3 << QSizeF(213.76, 136.8064) << QSizeF(1180.8, 648) << true;
        // 0.82 × 2560 would be 2099.2, so the limit of 1200 decides and a card gets (1200 - 56 -
        // 56) / 5 = 217.6.
        QTest::newRow("wide screen stops at 1200")
            << 12 << QSizeF(2560, 1440) << 5 << 3 << QSizeF(217.6, 139.264) << QSizeF(1200, 663.792) << false;
        QTest::newRow("tiny frame keeps the floors") << 3 << QSizeF(400, 300) << 1 << 3 << QSizeF(272, 174.08) << QSizeF(360, 240) << false;
    }

    void layout()
    {
        QFETCH(int, count);
        QFETCH(QSizeF, frame);
        QFETCH(int, columns);
        QFETCH(int, visibleRows);
        QFETCH(QSizeF, card);
        QFETCH(QSizeF, panel);
        QFETCH(bool, scrolls);
        const SwitcherGridLayout layout = SwitcherGridLayout::make(count, frame.width(), frame.height());
        QCOMPARE(layout.columns, columns);
        QCOMPARE(layout.visibleRows, visibleRows);
        // QSizeF compares with a tolerance, so rounding in the fractions does not fail a row.
        QCOMPARE(layout.cardQSize(), card);
        QCOMPARE(layout.panelQSize(), panel);
        QCOMPARE(layout.requiresScrolling, scrolls);
    }

    void sameInputsGiveEqualLayouts()
    {
        QCOMPARE(SwitcherGridLayout::make(7, 1440, 900), SwitcherGridLayout::make(7, 1440, 900));
        QVERIFY(SwitcherGridLayout::make(7, 1440, 900) != SwitcherGridLayout::make(6, 1440, 900));
    }
};

QTEST_APPLESS_MAIN(SwitcherGridLayoutTest)
#include "SwitcherGridLayoutTest.moc"
