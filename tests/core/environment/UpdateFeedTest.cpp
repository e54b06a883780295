// SPDX-License-Identifier: GPL-3.0-or-later
#include "LoopbackFeedServer.h"
#include "UpdateService.h"
#include "defaults/MemoryDefaults.h"
#include "updates/FeedUpdater.h"
#include "updates/NullUpdater.h"

#include <QSignalSpy>
#include <QTest>

namespace
{
// Runs FeedUpdater against an HTTPS server in the same process, so a check goes through the fetch,
// the certificate test and the parsing of the feed before a signal reaches UpdateService, which
// turns it into a banner and a stored build number. A Launch stands for one run of the
// application, and two of them on one MemoryDefaults stand for a restart, since only the defaults
// carry over. Client and server share the test's event loop, so a fetched result arrives only
// while events are processed, as Launch::check() does while it waits.
constexpr int networkDeadline = 20000;

// One launch of the application: a service over a feed updater on the loopback server.
struct Launch {
    // The callbacks capture this, so a Launch has to stay where it was built. With trustServer
    // false the list of trusted certificates is left as it is by default, and the server's
    // self-signed one is not accepted.
    Launch(LoopbackFeedServer &server, MemoryDefaults &defaults, const QString &currentBuild = QStringLiteral("45"),
           bool trustServer = true)
    {
        FeedUpdater::Options options;
        options.feedUrl = server.url();
        options.currentBuild = currentBuild;
        if (trustServer)
            options.trustedCertificates = {server.certificate()};
        // Takes the place of a browser: the address is only recorded, so tests can count the pages
        // and compare them.
        options.openReleasePage = [this](const QUrl &url) {
            openedPages.append(url);
            return true;
        };
        auto feed = std::make_unique<FeedUpdater>(defaults, options);
        // The pointer is taken before the move below, which leaves feed empty. From then on the
        // service owns the updater.
        updater = feed.get();
        service = std::make_unique<UpdateService>(std::move(feed), defaults,
                                                  [this](const QString &message) { banners.append(message); }, currentBuild);
    }

    //! Runs one check to its end; false when it did not end in time.
    bool check(bool userInitiated = false)
    {
        // The spies are connected before the check starts, because a check can fail before the
        // call returns. They are new for each call, so results of an earlier check cannot end the
        // wait.
        QSignalSpy found(updater, &Updater::foundValidUpdate);
        QSignalSpy notFound(updater, &Updater::updateNotFound);
        QSignalSpy failed(updater, &Updater::checkFailed);
        // A user check goes straight to the updater, past the service's own handling of user
        // checks. The service still hears the updater's signals and announces new builds.
        if (userInitiated)
            updater->checkForUpdates();
        else
            service->checkForUpdatesAtLaunch();
        // Whichever of the three signals comes first ends the wait; the deadline is in
        // milliseconds.
        const bool ended = QTest::qWaitFor([&] { return !found.isEmpty() || !notFound.isEmpty() || !failed.isEmpty(); }, networkDeadline);
        if (!failed.isEmpty())
            failures.append(failed.first().first().toString());
        notFoundCount += int(notFound.size());
        return ended;
    }

    // Owned by service and valid only as long as that is.
    FeedUpdater *updater = nullptr;
    std::unique_ptr<UpdateService> service;
    QStringList banners;
    QStringList failures;
    QList<QUrl> openedPages;
    // Adds up over all checks of this launch, as failures does.
    int notFoundCount = 0;
};

// Pastes the values into the JSON text without escaping them, so that a test can pass in broken or
// unusual content. feed(46) gives build 46, version 1.4.6 and an https page, a feed that is
// accepted.
QByteArray feed(int build, const char *version = "1.4.6", const QByteArray &url = "https://example.org/releases/1.4.6")
{
    return "{\"build\": " + QByteArray::number(build) + ", \"displayVersion\": \"" + version + "\", \"url\": \"" + url + "\"}";
}
} // namespace

class UpdateFeedTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // A skip in initTestCase() skips all tests of the class, which all build the TLS server or
        // share this setup.
        if (!QSslSocket::supportsSsl())
            QSKIP("This Qt has no TLS backend");
    }

    void newBuildIsAnnouncedOnceAcrossLaunches()
    {
        LoopbackFeedServer server;
        QVERIFY(server.isListening());
        server.body = feed(46);
        MemoryDefaults defaults;

        Launch first(server, defaults);
        QVERIFY(first.check());
        QCOMPARE(first.failures, QStringList());
        QCOMPARE(first.banners, QStringList{QStringLiteral("Update available: 1.4.6 (build 46)")});
        QVERIFY(defaults.real(QStringLiteral("updates.lastCheckTime.v1")).has_value());
        // A background check never opens anything.
        QVERIFY(first.openedPages.isEmpty());

        // The same build is found again within one launch; it is stored as announced by now, so
        // banners keeps its one entry.
        QVERIFY(first.check());
        // A new service and a new updater know nothing of the first launch. Only the 46 in the
        // shared defaults can keep the second one quiet.
        Launch second(server, defaults);
        QVERIFY(second.check());
        QCOMPARE(first.banners.size(), 1);
        QCOMPARE(second.banners, QStringList());
        QCOMPARE(defaults.integer(UpdateService::lastNotifiedBuildKey), std::optional<qint64>(46));
        // Nothing but the feed was ever fetched.
        QCOMPARE(server.requestedPaths, QList<QByteArray>(3, "/feed.json"));
    }

    // Build 45 is offered to a running build 45. Equal is not newer, so the check ends as "not
    // found", and no build may be stored as announced.
    void sameBuildIsNoUpdate()
    {
        LoopbackFeedServer server;
        server.body = feed(45);
        MemoryDefaults defaults;
        Launch launch(server, defaults);
        QVERIFY(launch.check());
        QCOMPARE(launch.notFoundCount, 1);
        QCOMPARE(launch.banners, QStringList());
        QVERIFY(!defaults.contains(UpdateService::lastNotifiedBuildKey));
    }

    // Opening the page and showing the banner are separate: the page follows each user check,
    // while the banner depends on the stored build.
    void userCheckOpensTheReleasePage()
    {
        LoopbackFeedServer server;
        server.body = feed(46);
        MemoryDefaults defaults;
        Launch launch(server, defaults);
        QVERIFY(launch.check(true));
        QCOMPARE(launch.openedPages, QList<QUrl>{QUrl(QStringLiteral("https://example.org/releases/1.4.6"))});
        QCOMPARE(launch.banners.size(), 1);

        // Asked again, the page opens again; the banner stays announced once.
        QVERIFY(launch.check(true));
        QCOMPARE(launch.openedPages.size(), 2);
        QCOMPARE(launch.banners.size(), 1);
    }

    // Rows about a single field leave the others valid, so the expected message shows which test
    // refused the feed.
    void malformedFeedIsRefused_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("failure");
        const QString build = QStringLiteral("The update feed's \"build\" is not a whole number from 1 to 2^53.");
        const QString version = QStringLiteral("The update feed's \"displayVersion\" is not a line of 1 to 100 characters.");
        const QString url = QStringLiteral("The update feed's \"url\" is not an https address.");
        const QString notJson = QStringLiteral("The update feed is not a JSON object.");

        QTest::newRow("not JSON") << QByteArray("<html>release 46</html>") << 200 << notJson;
        QTest::newRow("array") << QByteArray("[46]") << 200 << notJson;
        QTest::newRow("no build") << QByteArray("{\"displayVersion\": \"1.4.6\", \"url\": \"https://example.org/r\"}") << 200 << build;
        QTest::newRow("build as text") << QByteArray("{\"build\": \"46\", \"displayVersion\": \"1.4.6\", \"url\": \"https://example.org/r\"}") << 200 << build;
        QTest::newRow("fractional build") << QByteArray("{\"build\": 46.5, \"displayVersion\": \"1.4.6\", \"url\": \"https://example.org/r\"}") << 200 << build;
        QTest::newRow("negative build") << feed(-46) << 200 << build;
        QTest::newRow("empty version") << feed(46, "") << 200 << version;
        // The doubled backslash puts the JSON escape \n into the feed. The text is still valid
        // JSON, and the line break appears only once the version is decoded.
        QTest::newRow("version with a line break") << feed(46, "1.4.6\\nInstall now") << 200 << version;
        QTest::newRow("plain http page") << feed(46, "1.4.6", "http://example.org/r") << 200 << url;
        QTest::newRow("script page") << feed(46, "1.4.6", "javascript:alert(1)") << 200 << url;
        QTest::newRow("no page") << QByteArray("{\"build\": 46, \"displayVersion\": \"1.4.6\"}") << 200 << url;
        // 70 * 1024 is 71680 bytes of blanks, above the limit of 65536. JSON allows leading
        // blanks, so nothing but the size is wrong with this feed.
        QTest::newRow("too large") << QByteArray(70 * 1024, ' ') + feed(46) << 200 << QStringLiteral("The update feed is larger than 64 KiB.");
        // The body is a good feed, so the status alone must cause the refusal. The expected text
        // is only the beginning, as the reason after it comes from the network layer.
        QTest::newRow("server error") << feed(46) << 500 << QStringLiteral("The update feed could not be read: ");
    }

    void malformedFeedIsRefused()
    {
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        QFETCH(QString, failure);
        LoopbackFeedServer server;
        server.body = body;
        server.status = status;
        MemoryDefaults defaults;
        Launch launch(server, defaults);
        // A user check is used because it would open the release page if the feed were accepted,
        // which gives the check on openedPages its meaning.
        QVERIFY(launch.check(true));
        QCOMPARE(launch.failures.size(), 1);
        QVERIFY2(launch.failures.first().startsWith(failure), qPrintable(launch.failures.first()));
        QCOMPARE(launch.banners, QStringList());
        QVERIFY(launch.openedPages.isEmpty());
        QVERIFY(!defaults.contains(UpdateService::lastNotifiedBuildKey));
    }

    void untrustedServerIsRefused()
    {
        // Without the test's certificate the system's trust applies, which refuses it.
        LoopbackFeedServer server;
        // The feed offers a newer build, so a connection that was accepted would show up as a
        // banner.
        server.body = feed(46);
        MemoryDefaults defaults;
        Launch launch(server, defaults, QStringLiteral("45"), false);
        QVERIFY(launch.check());
        QCOMPARE(launch.failures.size(), 1);
        QVERIFY2(launch.failures.first().startsWith(QStringLiteral("The update feed could not be read: ")), qPrintable(launch.failures.first()));
        QCOMPARE(launch.banners, QStringList());
    }

    // Destroys the updater while its request is under way. Events are processed afterwards so that
    // a late reply gets its chance to be delivered, and neither signal may follow.
    void updaterGoneMidCheckReportsNothing()
    {
        LoopbackFeedServer server;
        server.body = feed(46);
        MemoryDefaults defaults;
        FeedUpdater::Options options;
        options.feedUrl = server.url();
        options.trustedCertificates = {server.certificate()};
        auto updater = std::make_unique<FeedUpdater>(defaults, options);
        QSignalSpy failed(updater.get(), &Updater::checkFailed);
        QSignalSpy found(updater.get(), &Updater::foundValidUpdate);
        updater->checkForUpdatesInBackground();
        QVERIFY(updater->isUpdateCycleInProgress());
        updater.reset();
        QCoreApplication::processEvents();
        QCOMPARE(failed.size() + found.size(), 0);
    }

    void plainHttpFeedIsNeverFetched()
    {
        LoopbackFeedServer server;
        MemoryDefaults defaults;
        FeedUpdater::Options options;
        // Takes the port of the running server and changes only the scheme, so the scheme is the
        // reason for the failure.
        options.feedUrl = QUrl(QStringLiteral("http://127.0.0.1:%1/feed.json").arg(server.url().port()));
        FeedUpdater updater(defaults, options);
        QSignalSpy failed(&updater, &Updater::checkFailed);
        updater.checkForUpdatesInBackground();
        // The refusal comes before the call returns, so there is nothing to wait for and no cycle
        // is left open.
        QCOMPARE(failed.size(), 1);
        QVERIFY(!updater.isUpdateCycleInProgress());
        QVERIFY(server.requestedPaths.isEmpty());
    }

    void noFeedNeverReportsAnUpdate()
    {
        MemoryDefaults defaults;
        QStringList banners;
        auto null = std::make_unique<NullUpdater>();
        NullUpdater *updater = null.get();
        QSignalSpy found(updater, &Updater::foundValidUpdate);
        QSignalSpy notFound(updater, &Updater::updateNotFound);
        QSignalSpy failed(updater, &Updater::checkFailed);
        UpdateService service(std::move(null), defaults, [&banners](const QString &message) { banners.append(message); },
                              QStringLiteral("45"));

        service.checkForUpdatesAtLaunch();
        QVERIFY(!updater->isUpdateCycleInProgress());
        // Lets queued signals arrive before the spies are checked, so that a delayed report would
        // be noticed too.
        QCoreApplication::processEvents();
        QVERIFY(found.isEmpty() && notFound.isEmpty() && failed.isEmpty());

        // Asked by the user, it says it cannot check rather than "up to date".
        updater->checkForUpdates();
        QCOMPARE(failed.size(), 1);
        QVERIFY(found.isEmpty() && notFound.isEmpty());
        QCOMPARE(banners, QStringList());
    }
};

QTEST_GUILESS_MAIN(UpdateFeedTest)
#include "UpdateFeedTest.moc"
