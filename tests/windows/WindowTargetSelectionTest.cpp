// SPDX-License-Identifier: GPL-3.0-or-later
#include "WindowTargetSelection.h"

#include <QTest>

using namespace WindowTargetSelection;

Q_DECLARE_METATYPE(AXCandidate)

namespace
{
const Rect reportFrame(100, 100, 800, 600);

AXCandidate window(const QString &title, const Rect &frame, bool controllable = true)
{
    return AXCandidate{title, frame, controllable};
}

CGSurface surface(const QString &title, const Rect &frame = reportFrame)
{
    return CGSurface{4242, title, frame, 0};
}
} // namespace

class WindowTargetSelectionTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void frameDistanceSumsAllFour()
    {
        QCOMPARE(frameDistance(reportFrame, Rect(103, 98, 803, 601)), 9.0);
        QCOMPARE(frameDistance(Rect(103, 98, 803, 601), reportFrame), 9.0);
        QCOMPARE(frameDistance(reportFrame, reportFrame), 0.0);
    }

    void titleMatch_data()
    {
        QTest::addColumn<QString>("surfaceTitle");
        QTest::addColumn<QList<AXCandidate>>("candidates");
        QTest::addColumn<int>("expected"); // index into candidates, -1 for nothing

        const AXCandidate near = window(QStringLiteral("Report"), Rect(103, 100, 803, 600)); // distance 6
        const AXCandidate far = window(QStringLiteral("Report"), Rect(105, 100, 805, 600));  // distance 10
        QTest::newRow("trimmed title within 8 points") << QStringLiteral("  Report \n") << QList<AXCandidate>{near} << 0;
        QTest::newRow("too far for a title match") << QStringLiteral(" Report ") << QList<AXCandidate>{far} << -1;
        QTest::newRow("exactly 8 points") << QStringLiteral("Report") << QList<AXCandidate>{window(QStringLiteral("Report"), Rect(104, 100, 804, 600))}
                                          << 0;
        QTest::newRow("candidate title trimmed too") << QStringLiteral("Report")
                                                     << QList<AXCandidate>{window(QStringLiteral("\tReport\n"), reportFrame)} << 0;
        QTest::newRow("letter case differs") << QStringLiteral("report") << QList<AXCandidate>{window(QStringLiteral("Report"), reportFrame)}
                                             << -1;
        QTest::newRow("empty surface title") << QString() << QList<AXCandidate>{window(QString(), reportFrame)} << -1;
        QTest::newRow("blank surface title") << QStringLiteral(" \n\t ") << QList<AXCandidate>{window(QStringLiteral(" "), reportFrame)} << -1;
        QTest::newRow("not a window") << QStringLiteral("Report")
                                      << QList<AXCandidate>{window(QStringLiteral("Report"), reportFrame, false)} << -1;
        QTest::newRow("first passing candidate wins")
            << QStringLiteral("Report")
            << QList<AXCandidate>{window(QStringLiteral("Report"), reportFrame, false), far, window(QStringLiteral("Other"), reportFrame), near,
                                  window(QStringLiteral("Report"), reportFrame)}
            << 3;
    }

    void titleMatch()
    {
        QFETCH(QString, surfaceTitle);
        QFETCH(QList<AXCandidate>, candidates);
        QFETCH(int, expected);
        const auto match = WindowTargetSelection::titleMatch(surface(surfaceTitle), candidates);
        QCOMPARE(match.has_value(), expected >= 0);
        if (match)
            QCOMPARE(*match, candidates.at(expected));
    }

    void closestMatch_data()
    {
        QTest::addColumn<QList<AXCandidate>>("candidates");
        QTest::addColumn<int>("expected");

        const AXCandidate far = window(QStringLiteral("Report"), Rect(105, 100, 805, 600)); // distance 10
        QTest::newRow("no bound on the distance") << QList<AXCandidate>{far} << 0;
        QTest::newRow("nearest controllable")
            << QList<AXCandidate>{window(QStringLiteral("A"), Rect(0, 0, 10, 10)), far, window(QStringLiteral("B"), reportFrame, false)} << 1;
        QTest::newRow("ties go to the first")
            << QList<AXCandidate>{window(QStringLiteral("left"), Rect(95, 100, 800, 600)), window(QStringLiteral("right"), Rect(105, 100, 800, 600))}
            << 0;
        QTest::newRow("only candidate is not a window") << QList<AXCandidate>{window(QStringLiteral("Report"), reportFrame, false)} << -1;
        QTest::newRow("no candidates") << QList<AXCandidate>{} << -1;
        QTest::newRow("far away still chosen") << QList<AXCandidate>{window(QString(), Rect(-5000, 9000, 1, 1))} << 0;
    }

    void closestMatch()
    {
        QFETCH(QList<AXCandidate>, candidates);
        QFETCH(int, expected);
        const auto match = WindowTargetSelection::closestMatch(candidates, reportFrame);
        QCOMPARE(match.has_value(), expected >= 0);
        if (match)
            QCOMPARE(*match, candidates.at(expected));
    }

    void candidatesCompareExactly()
    {
        // Callers find their element by comparing candidates; a frame off by a fraction is another window.
        const AXCandidate a = window(QStringLiteral("Report"), reportFrame);
        QCOMPARE(a, window(QStringLiteral("Report"), reportFrame));
        QVERIFY(a != window(QStringLiteral("Report"), Rect(100, 100, 800, 600.5)));
        QVERIFY(a != window(QStringLiteral("Report "), reportFrame));
        QVERIFY(a != window(QStringLiteral("Report"), reportFrame, false));
        QVERIFY(surface(QStringLiteral("x")) != (CGSurface{4242, QStringLiteral("x"), reportFrame, 1}));
    }
};

QTEST_GUILESS_MAIN(WindowTargetSelectionTest)
#include "WindowTargetSelectionTest.moc"
