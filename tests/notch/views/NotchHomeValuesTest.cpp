// SPDX-License-Identifier: GPL-3.0-or-later
#include "NotchGeometry.h"
#include "NotchViewServices.h"

#include <QTest>

// The values the pinned notch's home page is drawn from: the home row's tiles and their widths.
class NotchHomeValuesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Tile widths plus a gap of 7 between neighbours fill the row where there is room; slack is
    // what is left over the narrowest widths. Each value must have exactly its column's type,
    // since Qt Test does not convert numbers: 600 in place of 600.0 would abort the run.
    void homeRow_data()
    {
        QTest::addColumn<QString>("main");
        QTest::addColumn<QStringList>("others");
        QTest::addColumn<bool>("clipboard");
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("mainWidth");
        QTest::addColumn<double>("clipboardWidth");
        QTest::addColumn<QList<qreal>>("otherWidths");
        QTest::addColumn<double>("slack");
        const QStringList camera{QStringLiteral("cameraMirror")};
        // Two gaps take 14: 245 + 299 + 42 + 14 = 600. The clipboard takes all the slack, 165 +
        // 134 = 299, and main stays at 245.
        QTest::newRow("600, clipboard, camera beside") << "media" << camera << true << 600.0 << 245.0 << 299.0 << QList<qreal>{42} << 134.0;
        // With no clipboard tile the slack goes to main: 245 + 355 = 600.
        QTest::newRow("600, media alone") << "media" << QStringList() << false << 600.0 << 600.0 << 0.0 << QList<qreal>() << 355.0;
        // Main gives way first, but only down to 190. The room left for it is 400 - 14 - 42 - 165
        // = 179, so the row comes to 411, wider than asked, with no slack.
        QTest::newRow("400 overflows") << "media" << camera << true << 400.0 << 190.0 << 165.0 << QList<qreal>{42} << 0.0;
        // Slack is still counted from 245, and main adds it to the camera's own 42: 42 + 355 =
        // 397.
        QTest::newRow("camera main") << "cameraMirror" << QStringList() << false << 600.0 << 397.0 << 0.0 << QList<qreal>() << 355.0;
        // An empty main gets width 0, yet 245 and one gap stay reserved: the clipboard has 348, of
        // which 183 is slack over its 165.
        QTest::newRow("no main") << "" << QStringList() << true << 600.0 << 0.0 << 600.0 - 7 - 245 << QList<qreal>() << 600.0 - 7 - 245 - 165;
    }
    void homeRow()
    {
        QFETCH(QString, main);
        QFETCH(QStringList, others);
        QFETCH(bool, clipboard);
        QFETCH(double, width);
        QFETCH(double, mainWidth);
        QFETCH(double, clipboardWidth);
        QFETCH(QList<qreal>, otherWidths);
        QFETCH(double, slack);
        const NotchHomeRow row(main, others, clipboard, width);
        QCOMPARE(row.mainWidth, mainWidth);
        QCOMPARE(row.clipboardWidth, clipboardWidth);
        QCOMPARE(row.otherWidths, otherWidths);
        QCOMPARE(row.slack, slack);
    }

    void homeModules_data()
    {
        QTest::addColumn<QStringList>("contents");
        QTest::addColumn<QString>("main");
        QTest::addColumn<QStringList>("others");
        // The calendar never becomes a tile, so alone it gives the same result as an empty list.
        QTest::newRow("only the calendar") << QStringList{"calendar"} << QString() << QStringList{};
        QTest::newRow("media is main wherever it stands")
            << QStringList{"cameraMirror", "media"} << QStringLiteral("media") << QStringList{"cameraMirror"};
        // The first is the first that is not the calendar; main is not repeated among the others.
        QTest::newRow("without media, the first") << QStringList{"cameraMirror", "calendar"} << QStringLiteral("cameraMirror")
                                                  << QStringList{};
        QTest::newRow("the calendar left out, order kept") << QStringList{"calendar", "shelf", "media", "cameraMirror"}
                                                           << QStringLiteral("media") << QStringList{"shelf", "cameraMirror"};
        QTest::newRow("nothing") << QStringList{} << QString() << QStringList{};
    }
    void homeModules()
    {
        QFETCH(QStringList, contents);
        QFETCH(QString, main);
        QFETCH(QStringList, others);
        QList<ModuleID> ids;
        for (const QString &id : contents)
            ids << ModuleID(id);
        const NotchViewServices::HomeModules home = NotchViewServices::homeModules(ids);
        QCOMPARE(home.main, main);
        QCOMPARE(home.others, others);
    }

    // These are widths before any slack is shared out: media stays at 245 although the row is 600
    // wide.
    void tileBaseWidths()
    {
        const NotchHomeLayout layout(1, true, 600);
        QCOMPARE(layout.width(QStringLiteral("media")), 245.0);
        QCOMPARE(layout.width(QStringLiteral("calendar")), 42.0);
        QCOMPARE(layout.width(QStringLiteral("cameraMirror")), 42.0);
        // The clipboard has no base width here; its share comes from NotchHomeRow's
        // clipboardWidth.
        QCOMPARE(layout.width(QStringLiteral("clipboardHistory")), 0.0);
    }
};

QTEST_MAIN(NotchHomeValuesTest)
#include "NotchHomeValuesTest.moc"
