// SPDX-License-Identifier: GPL-3.0-or-later
#include "TavikApp.h"

#include <QTest>

// Which arguments of "tavikly …" are links: the launcher and the application read them alike.
class LinkArgumentsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void argumentShapes_data()
    {
        QTest::addColumn<QString>("argument");
        // The two flags give three outcomes: a link, an ignored word to report, or, with both
        // false, an option that is passed over without a report. No row sets both.
        QTest::addColumn<bool>("link");
        QTest::addColumn<bool>("ignored");

        QTest::newRow("tavikly link") << "tavikly://action/leftHalf" << true << false;
        QTest::newRow("other scheme") << "https://example.org/" << true << false;
        // The colon after a scheme name makes the link; the slashes are not needed.
        QTest::newRow("scheme without slashes") << "mailto:someone@example.org" << true << false;
        // A scheme is a letter followed by letters, digits, "+", "-" or ".", so this one is valid
        // although it looks odd.
        QTest::newRow("scheme with + - .") << "a+b.c-d:rest" << true << false;
        QTest::newRow("upper-case scheme") << "TAVIKLY://action/leftHalf" << true << false;
        QTest::newRow("scheme alone") << "tavikly:" << true << false;
        QTest::newRow("long option") << "--skip-onboarding" << false << false;
        QTest::newRow("Qt option") << "-platform" << false << false;
        // Nothing stands before the colon, so there is no scheme.
        QTest::newRow("display value") << ":1" << false << true;
        // Each argument is judged by itself: the value of an option such as -platform counts as a
        // stray word.
        QTest::newRow("option value") << "xcb" << false << true;
        QTest::newRow("digit first") << "1tavikly://action/leftHalf" << false << true;
        QTest::newRow("space before colon") << "tav ikly://x" << false << true;
        QTest::newRow("path") << "/tmp/report.json" << false << true;
        // Only ASCII letters count in a scheme, so "ä" rules this one out.
        QTest::newRow("non-ASCII scheme") << "tävikly://action/leftHalf" << false << true;
    }

    void argumentShapes()
    {
        QFETCH(QString, argument);
        QFETCH(bool, link);
        QFETCH(bool, ignored);

        QStringList ignoredArguments;
        // The program name comes first, as in the application's own argument list, and must turn
        // up in neither result.
        const QList<QUrl> links = TavikApp::linksFromArguments({QStringLiteral("tavikly"), argument}, &ignoredArguments);
        QCOMPARE(links.size(), link ? 1 : 0);
        QCOMPARE(ignoredArguments, ignored ? QStringList{argument} : QStringList{});
    }

    void linksKeepTheirOrderAndTheProgramIsNoLink()
    {
        QStringList ignored;
        // The program name is given the shape of a link here, so it can only be left out by its
        // position. The right half comes before the left so that sorted output would fail.
        const QList<QUrl> links = TavikApp::linksFromArguments(
            {QStringLiteral("tavikly:x"), QStringLiteral("tavikly://action/rightHalf"), QStringLiteral("--force-setup"),
             QStringLiteral("stray"), QStringLiteral("tavikly://action/leftHalf"), QStringLiteral("tavikly://command/a%20b")},
            &ignored);
        QCOMPARE(links, (QList<QUrl>{QUrl(QStringLiteral("tavikly://action/rightHalf")), QUrl(QStringLiteral("tavikly://action/leftHalf")),
                                     QUrl(QStringLiteral("tavikly://command/a%20b"))}));
        // The option is missing from this list too: only the stray word is reported.
        QCOMPARE(ignored, QStringList{QStringLiteral("stray")});
    }

    void malformedLinkIsKeptForTheUserToSeeItRefused()
    {
        // A link that does not parse still reaches the link handling, which reports it.
        const QList<QUrl> links = TavikApp::linksFromArguments({QStringLiteral("tavikly"), QStringLiteral("tavikly://action/left half")});
        QCOMPARE(links.size(), 1);
        // QUrl's tolerant parsing would turn the space into %20 and call the link valid, so an
        // invalid result shows that the text is parsed strictly.
        QVERIFY(!links.first().isValid());
    }
};

QTEST_GUILESS_MAIN(LinkArgumentsTest)
#include "LinkArgumentsTest.moc"
