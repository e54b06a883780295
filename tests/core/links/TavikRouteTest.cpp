// SPDX-License-Identifier: GPL-3.0-or-later
#include "TavikError.h"
#include "TavikRoute.h"

#include <QTest>

Q_DECLARE_METATYPE(TavikRoute)

namespace
{
const QUuid sampleID = QUuid::fromString(QStringLiteral("6F9619FF-8B86-D011-B42D-00C04FC964FF"));
} // namespace

class TavikRouteTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void parses_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<TavikRoute>("route");

        QTest::newRow("action") << "tavikly://action/leftHalf" << TavikRoute::action("leftHalf");
        QTest::newRow("capital scheme and host") << "TAVIKLY://ACTION/leftHalf" << TavikRoute::action("leftHalf");
        QTest::newRow("value keeps its case") << "tavikly://action/LeftHalf" << TavikRoute::action("LeftHalf");
        QTest::newRow("extra segments, query, fragment") << "tavikly://action/leftHalf/more?x=1#top" << TavikRoute::action("leftHalf");
        QTest::newRow("user and port ignored") << "tavikly://me@action:99/center" << TavikRoute::action("center");
        QTest::newRow("blank decoded") << "tavikly://command/a%20b" << TavikRoute::command("a b");
        // Two decodings, one after the other: %2541 becomes %41, and that becomes A.
        QTest::newRow("decoded twice") << "tavikly://command/%2541" << TavikRoute::command("A");
        // The path is split before it is decoded: the first segment is a%2Fb, which then becomes
        // a/b, and c is dropped. Decoding first would cut the value down to a.
        QTest::newRow("encoded slash stays in its segment") << "tavikly://command/a%2Fb/c" << TavikRoute::command("a/b");
        QTest::newRow("unicode") << "tavikly://surface/%C3%A9t%C3%A9" << TavikRoute::surface(QStringLiteral("été"));
        QTest::newRow("surface") << "tavikly://surface/shelf" << TavikRoute::surface("shelf");
        QTest::newRow("navigation command") << "tavikly://command/navigate.clipboard" << TavikRoute::command("navigate.clipboard");
        QTest::newRow("workspace upper") << "tavikly://workspace/6F9619FF-8B86-D011-B42D-00C04FC964FF" << TavikRoute::workspace(sampleID);
        QTest::newRow("workspace lower") << "tavikly://workspace/6f9619ff-8b86-d011-b42d-00c04fc964ff" << TavikRoute::workspace(sampleID);
    }

    void parses()
    {
        QFETCH(QString, url);
        QFETCH(TavikRoute, route);
        QCOMPARE(TavikRoute::parse(QUrl(url)), route);
    }

    void rejects_data()
    {
        QTest::addColumn<QString>("url");
        QTest::newRow("web address") << "https://example.com/action/leftHalf";
        QTest::newRow("file") << "file:///tmp/x";
        // Without the two slashes the URL has no authority, so action/leftHalf is all path and the
        // host is empty.
        QTest::newRow("no host") << "tavikly:action/leftHalf";
        QTest::newRow("empty host") << "tavikly:///leftHalf";
        QTest::newRow("unknown host") << "tavikly://open/leftHalf";
        QTest::newRow("action without path") << "tavikly://action";
        QTest::newRow("action with only a slash") << "tavikly://action/";
        QTest::newRow("surface without value") << "tavikly://surface/";
        QTest::newRow("command without value") << "tavikly://command";
        // The first decoding gives 100%, and the second finds a percent sign with no hex digits
        // after it.
        QTest::newRow("lone percent after first decoding") << "tavikly://action/100%25";
        // %25FF becomes %FF, a byte that cannot occur in UTF-8.
        QTest::newRow("second decoding not UTF-8") << "tavikly://command/%25FF";
        QTest::newRow("workspace not a uuid") << "tavikly://workspace/today";
        // QUuid::fromString accepts braces, so it cannot be what turns this form away.
        QTest::newRow("workspace braces") << "tavikly://workspace/%7B6F9619FF-8B86-D011-B42D-00C04FC964FF%7D";
        QTest::newRow("workspace without id") << "tavikly://workspace";
    }

    void rejects()
    {
        QFETCH(QString, url);
        try {
            const TavikRoute route = TavikRoute::parse(QUrl(url));
            QFAIL(qPrintable(QStringLiteral("parsed to kind %1 value %2").arg(int(route.kind())).arg(route.value())));
        } catch (const TavikError &error) {
            QCOMPARE(error, TavikError::invalidURL());
            QCOMPARE(error.message(), QStringLiteral("The URL is not a supported Tavikly command."));
        }
    }
};

QTEST_GUILESS_MAIN(TavikRouteTest)
#include "TavikRouteTest.moc"
