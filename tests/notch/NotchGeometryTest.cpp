// SPDX-License-Identifier: GPL-3.0-or-later
#include "NotchGeometry.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <optional>

// Checks the arithmetic that places the notch in its window and shares out the home row's width.
// Each table-driven test takes its rows from the _data slot of the same name, which Qt Test runs
// first; localPointInAWindow then repeats three hit-test cases through the window form of the
// call. The declarations here let optional points and sizes travel as column values, so they must
// come before the first use of those types in a table.
Q_DECLARE_METATYPE(std::optional<QPointF>)
Q_DECLARE_METATYPE(std::optional<QSizeF>)

// The click hit test and the home row's widths. Window points grow downwards here: a point y
// of the other way round is H - y in these rows.
class NotchGeometryTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void localPoint_data()
    {
        // Values streamed into a row must match the column types exactly, hence the explicit
        // std::optional wrappers. An empty expected value means a miss.
        QTest::addColumn<std::optional<QSizeF>>("content");
        QTest::addColumn<QPointF>("point");
        QTest::addColumn<QSizeF>("rectangle");
        QTest::addColumn<std::optional<QPointF>>("expected");
        const QSizeF view(600, 200);
        const QSizeF notch(320, 72);
        // The rectangle is centred and hangs from the top edge, so its left side is at (600 - 320)
        // / 2 = 140, and x = 140 becomes local 0.
        QTest::newRow("top-left corner") << std::optional(view) << QPointF(140, 0) << notch << std::optional(QPointF(0, 0));
        // The far edges still count as hits: 140 + 320 = 460 and y = 72. The misses below lie just
        // past them.
        QTest::newRow("bottom-right corner") << std::optional(view) << QPointF(460, 72) << notch << std::optional(QPointF(320, 72));
        QTest::newRow("inside") << std::optional(view) << QPointF(300, 30) << notch << std::optional(QPointF(160, 30));
        QTest::newRow("left of it") << std::optional(view) << QPointF(139, 50) << notch << std::optional<QPointF>();
        QTest::newRow("right of it") << std::optional(view) << QPointF(460.5, 10) << notch << std::optional<QPointF>();
        QTest::newRow("below it") << std::optional(view) << QPointF(300, 72.5) << notch << std::optional<QPointF>();
        QTest::newRow("above the window") << std::optional(view) << QPointF(300, -1) << notch << std::optional<QPointF>();
        QTest::newRow("no window") << std::optional<QSizeF>() << QPointF(140, 0) << notch << std::optional<QPointF>();
        QTest::newRow("zero height") << std::optional(QSizeF(600, 0)) << QPointF(140, 0) << notch << std::optional<QPointF>();
        // Centred with no width, the rectangle sits exactly at x = 300, so inclusive edges alone
        // would accept this point; an empty rectangle has to be refused separately.
        QTest::newRow("empty rectangle") << std::optional(view) << QPointF(300, 0) << QSizeF(0, 72) << std::optional<QPointF>();
        QTest::newRow("flat rectangle") << std::optional(view) << QPointF(300, 0) << QSizeF(320, 0) << std::optional<QPointF>();
        // Wider than the content: it overhangs both sides equally.
        QTest::newRow("wider than the view") << std::optional(QSizeF(300, 200)) << QPointF(0, 10) << notch
                                             << std::optional(QPointF(10, 10));
    }

    void localPoint()
    {
        QFETCH(std::optional<QSizeF>, content);
        QFETCH(QPointF, point);
        QFETCH(QSizeF, rectangle);
        QFETCH(std::optional<QPointF>, expected);
        QCOMPARE(notchLocalPoint(content, point, rectangle), expected);
    }

    // The same through a real window's content.
    void localPointInAWindow()
    {
        // The cast gives the null a window pointer type, which a bare nullptr lacks.
        QCOMPARE(notchLocalPoint(static_cast<const QQuickWindow *>(nullptr), QPointF(140, 0), QSizeF(320, 72)), std::nullopt);
        QQuickWindow window;
        window.resize(600, 200);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The points below assume a width of 600; at any other size the left edge would not be at
        // 140.
        QCOMPARE(window.contentItem()->size(), QSizeF(600, 200));
        QCOMPARE(notchLocalPoint(&window, QPointF(460, 72), QSizeF(320, 72)), std::optional(QPointF(320, 72)));
        QCOMPARE(notchLocalPoint(&window, QPointF(139, 50), QSizeF(320, 72)), std::nullopt);
    }

    void homeLayout_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("clipboard");
        QTest::addColumn<qreal>("width");
        QTest::addColumn<int>("trailingCount");
        QTest::addColumn<qreal>("contentWidth");
        QTest::addColumn<qreal>("clipboardWidth");
        QTest::addColumn<qreal>("mediaWidth");
        // 500 - 165 - 2 × 42 - 3 × 7 = 230.
        QTest::newRow("500 fits") << 2 << true << 500.0 << 2 << 500.0 << 165.0 << 230.0;
        // The remainder is 400 - 165 - 84 - 21 = 130, below the minimum of 190.
        QTest::newRow("400 raised to the least") << 2 << true << 400.0 << 2 << 400.0 << 165.0 << 190.0;
        QTest::newRow("700 lowered to the most") << 2 << true << 700.0 << 2 << 700.0 << 165.0 << 245.0;
        // No clipboard card: one gap fewer and no card. 300 - 42 - 7 = 251, lowered.
        QTest::newRow("no clipboard") << 1 << false << 300.0 << 1 << 300.0 << 0.0 << 245.0;
        // 240 - 42 - 7 = 191 falls between the limits of 190 and 245, so it stays as it is.
        QTest::newRow("no clipboard, 240") << 1 << false << 240.0 << 1 << 240.0 << 0.0 << 191.0;
        // The count is taken as 0, but the clipboard card keeps its own gap: 400 - 165 - 7 = 228.
        QTest::newRow("negative count") << -3 << true << 400.0 << 0 << 400.0 << 165.0 << 228.0;
        QTest::newRow("width 0") << 2 << true << 0.0 << 2 << 0.0 << 165.0 << 190.0;
        QTest::newRow("negative width") << 0 << false << -50.0 << 0 << 0.0 << 0.0 << 190.0;
        // NaN fails every ordered comparison, so a plain clamp could let it through; the layout
        // must give width 0 instead.
        QTest::newRow("not a number") << 0 << false << qQNaN() << 0 << 0.0 << 0.0 << 190.0;
    }

    void homeLayout()
    {
        QFETCH(int, count);
        QFETCH(bool, clipboard);
        QFETCH(qreal, width);
        const NotchHomeLayout layout(count, clipboard, width);
        QTEST(layout.trailingCount, "trailingCount");
        QTEST(layout.contentWidth, "contentWidth");
        QTEST(layout.clipboardWidth, "clipboardWidth");
        QTEST(layout.mediaWidth, "mediaWidth");
        // These hold for every row, whatever the width or count, so they need no columns.
        QCOMPARE(layout.includesClipboard, clipboard);
        QCOMPARE(layout.gap, 7.0);
        QCOMPARE(layout.utilityWidth, 42.0);
    }
};

QTEST_MAIN(NotchGeometryTest)
#include "NotchGeometryTest.moc"
