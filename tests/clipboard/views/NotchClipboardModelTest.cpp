// SPDX-License-Identifier: GPL-3.0-or-later
#include "NotchClipboardModel.h"

#include <QTest>

#include <cmath>

// The notch's clipboard views' own rules: how many rows the home card holds, a preview on one line.
class NotchClipboardModelTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The rows pin both ends of the range: 0, a negative height and 39 still give one row, while
    // 100 and 150 both give five. In between the count is cut down, not rounded, so 59.9 gives
    // two.
    void clipboardRowCount_data()
    {
        QTest::addColumn<qreal>("height");
        QTest::addColumn<int>("rows");
        QTest::newRow("39 rounds down to one") << 39.0 << 1;
        QTest::newRow("100 holds five") << 100.0 << 5;
        QTest::newRow("150 still five") << 150.0 << 5;
        QTest::newRow("59.9 two") << 59.9 << 2;
        QTest::newRow("nothing still one") << 0.0 << 1;
        QTest::newRow("negative still one") << -40.0 << 1;
        // NaN needs its own row because comparisons with it are false, so a plain lower bound need
        // not catch it, and converting it to an int is undefined.
        QTest::newRow("not a number one") << qreal(std::nan("")) << 1;
    }
    void clipboardRowCount()
    {
        QFETCH(qreal, height);
        QFETCH(int, rows);
        QCOMPARE(NotchClipboardModel::clipboardRowCount(height), rows);
    }

    // A run of mixed whitespace becomes one space and the ends are trimmed, so "\r\n" leaves one
    // space, not two.
    void singleLine_data()
    {
        QTest::addColumn<QString>("preview");
        QTest::addColumn<QString>("line");
        QTest::newRow("spaces, blank line, tab") << QStringLiteral("  a \n\n\tb  ") << QStringLiteral("a b");
        QTest::newRow("already one line") << QStringLiteral("one two") << QStringLiteral("one two");
        QTest::newRow("carriage returns") << QStringLiteral("first\r\nsecond") << QStringLiteral("first second");
        // QString compares null and empty as equal, so either result passes here.
        QTest::newRow("only whitespace") << QStringLiteral(" \n\t ") << QString();
        QTest::newRow("empty") << QString() << QString();
    }
    void singleLine()
    {
        QFETCH(QString, preview);
        QFETCH(QString, line);
        QCOMPARE(NotchClipboardModel::singleLine(preview), line);
    }
};

QTEST_GUILESS_MAIN(NotchClipboardModelTest)
#include "NotchClipboardModelTest.moc"
