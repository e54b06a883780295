// SPDX-License-Identifier: GPL-3.0-or-later
#include "WindowPreviewMatching.h"

#include <QTest>

using WindowPreviewMatching::Candidate;

// Checks how a catalogued window is paired with one of several preview candidates, using plain
// values and no windows. Each _data() function fills a table, and the test of the same name runs
// once per row, fetching the columns by name. The overlap table pins down the geometric measure on
// its own; the other table covers the whole choice, from the exact number through relatedness to
// the score made of title and overlap.
class WindowPreviewMatchingTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void overlapRatio_data()
    {
        QTest::addColumn<Rect>("a");
        QTest::addColumn<Rect>("b");
        QTest::addColumn<double>("ratio");
        QTest::newRow("identical") << Rect(0, 0, 100, 50) << Rect(0, 0, 100, 50) << 1.0;
        // Shared area over joint area: 50 × 100 = 5000 is shared, and 10000 + 10000 - 5000 = 15000
        // is covered, so the ratio is a third, not a half.
        QTest::newRow("half") << Rect(0, 0, 100, 100) << Rect(50, 0, 100, 100) << 5000.0 / 15000.0;
        QTest::newRow("apart") << Rect(0, 0, 10, 10) << Rect(20, 20, 10, 10) << 0.0;
        QTest::newRow("touching edges") << Rect(0, 0, 10, 10) << Rect(10, 0, 10, 10) << 0.0;
        QTest::newRow("zero size") << Rect(5, 5, 0, 0) << Rect(5, 5, 0, 0) << 0.0;
        // Identical rectangles would give 1, yet a union area of 1 is still treated as too small
        // to count.
        QTest::newRow("union of one square point") << Rect(0, 0, 1, 1) << Rect(0, 0, 1, 1) << 0.0;
        // Width -100 from x 100 and height -50 from y 50 cover the same area as the second
        // rectangle.
        QTest::newRow("negative size, standardised") << Rect(100, 50, -100, -50) << Rect(0, 0, 100, 50) << 1.0;
    }

    void overlapRatio()
    {
        QFETCH(Rect, a);
        QFETCH(Rect, b);
        QFETCH(double, ratio);
        QCOMPARE(WindowPreviewMatching::overlapRatio(a, b), ratio);
        // The order of the arguments must not matter.
        QCOMPARE(WindowPreviewMatching::overlapRatio(b, a), ratio);
    }

    void bestMatch_data()
    {
        QTest::addColumn<qint64>("windowID");
        QTest::addColumn<std::optional<QString>>("bundle");
        QTest::addColumn<QString>("title");
        // A candidate is written as number, bundle, process, title and frame.
        QTest::addColumn<QList<Candidate>>("candidates");
        QTest::addColumn<std::optional<qint64>>("chosen");
        const Rect here(100, 100, 800, 600);
        const Rect elsewhere(2000, 900, 300, 200);
        const std::optional<QString> editor = QStringLiteral("org.example.Editor");
        // A row value must have exactly its column's type, so a missing result needs a typed
        // optional and the numbers are wrapped as well.
        const std::optional<qint64> none;
        // The catalogued window: process 10, "Report", at `here`.
        QTest::newRow("exact number beats a better score")
            << qint64(7) << editor << "Report"
            << QList<Candidate>{{3, editor, 10, "Report", here}, {7, std::nullopt, 99, "", elsewhere}} << std::optional<qint64>(7);
        QTest::newRow("number 0 skips the exact step")
            << qint64(0) << editor << "Report" << QList<Candidate>{{0, std::nullopt, 99, "Report", here}, {5, editor, 10, "", here}}
            << std::optional<qint64>(5);
        QTest::newRow("same process without bundles is related")
            << qint64(-1) << std::optional<QString>() << "Report" << QList<Candidate>{{4, std::nullopt, 10, "", here}} << std::optional<qint64>(4);
        QTest::newRow("bundle continued after a dot is related")
            << qint64(-1) << editor << "Report" << QList<Candidate>{{4, QStringLiteral("org.example.Editor.helper"), 55, "", here}}
            << std::optional<qint64>(4);
        QTest::newRow("catalogued bundle continues the candidate's after a dot")
            << qint64(-1) << std::optional<QString>(QStringLiteral("org.example.Editor.helper")) << "Report"
            << QList<Candidate>{{4, editor, 55, "", here}} << std::optional<qint64>(4);
        // Title and frame match perfectly here, which shows that an unrelated candidate is dropped
        // before any score counts.
        QTest::newRow("bundle continued without a dot is not")
            << qint64(-1) << editor << "Report" << QList<Candidate>{{4, QStringLiteral("org.example.EditorPro"), 55, "Report", here}} << none;
        QTest::newRow("empty bundles relate only by process")
            << qint64(-1) << std::optional<QString>(QString()) << "Report" << QList<Candidate>{{4, QString(), 55, "Report", here}} << none;
        // The two frames do not touch, so the title has to carry the match alone.
        QTest::newRow("trimmed exact title elsewhere: 1.5")
            << qint64(-1) << editor << "  Report \n" << QList<Candidate>{{4, editor, 55, "Report", elsewhere}} << std::optional<qint64>(4);
        QTest::newRow("contained title in another case: 0.6")
            << qint64(-1) << editor << "report" << QList<Candidate>{{4, editor, 55, "Quarterly REPORT (draft)", elsewhere}}
            << std::optional<qint64>(4);
        QTest::newRow("untitled candidate earns no bonus")
            << qint64(-1) << editor << "Report" << QList<Candidate>{{4, editor, 55, "", elsewhere}} << none;
        // 800 × 60 inside 800 × 600 is 48000 / 480000 = 0.1, just too little.
        QTest::newRow("blank title: overlap below 0.1125 gives nothing")
            << qint64(-1) << editor << "   " << QList<Candidate>{{4, editor, 55, "Report", Rect(100, 100, 800, 60)}} << none;
        // 800 × 75 gives 60000 / 480000 = 0.125, just enough without help from a title.
        QTest::newRow("blank title: overlap of 0.125 is enough")
            << qint64(-1) << editor << "" << QList<Candidate>{{4, editor, 55, "", Rect(100, 100, 800, 75)}} << std::optional<qint64>(4);
        QTest::newRow("ties keep list order")
            << qint64(-1) << editor << "Report" << QList<Candidate>{{4, editor, 10, "Report", here}, {5, editor, 10, "Report", here}}
            << std::optional<qint64>(4);
        // Candidate 4 has the exact title and no overlap, candidate 5 full overlap and another
        // title; the later one wins, so this is not list order.
        QTest::newRow("perfect overlap beats the title alone")
            << qint64(-1) << editor << "Report" << QList<Candidate>{{4, editor, 10, "Report", elsewhere}, {5, editor, 10, "Other", here}}
            << std::optional<qint64>(5);
        QTest::newRow("nothing related") << qint64(-1) << editor << "Report" << QList<Candidate>{{4, std::nullopt, 55, "Report", here}} << none;
    }

    void bestMatch()
    {
        QFETCH(qint64, windowID);
        QFETCH(std::optional<QString>, bundle);
        QFETCH(QString, title);
        QFETCH(QList<Candidate>, candidates);
        QFETCH(std::optional<qint64>, chosen);
        // Process 10 and the frame are fixed for all rows; the frame has to stay equal to `here`
        // in the table, or the overlaps worked out there no longer hold.
        QCOMPARE(WindowPreviewMatching::bestMatch(windowID, bundle, 10, title, Rect(100, 100, 800, 600), candidates), chosen);
    }
};

// Nothing here draws or opens a window, so an application without a GUI is enough and no display
// is needed.
QTEST_GUILESS_MAIN(WindowPreviewMatchingTest)
#include "WindowPreviewMatchingTest.moc"
