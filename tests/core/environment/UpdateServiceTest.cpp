// SPDX-License-Identifier: GPL-3.0-or-later
#include "FakeUpdater.h"
#include "UpdateService.h"
#include "defaults/MemoryDefaults.h"

#include <QTest>

namespace
{
// Feeds UpdateService with results from a FakeUpdater and checks what it tells the user and what
// it remembers. The fixture gives the fake to the service but keeps a raw pointer, through which a
// test counts the checks asked for, pretends that a cycle is running and emits results by hand.
// Messages end up in banners or failures, and the last announced build in defaults. The service is
// declared last and so destroyed first, while the lists and defaults it works with still exist.
struct Fixture {
    explicit Fixture(const QString &currentBuild = QStringLiteral("45"))
    {
        auto fake = std::make_unique<FakeUpdater>();
        // Taken before the move, which leaves fake empty; the service owns the updater afterwards.
        updater = fake.get();
        service = std::make_unique<UpdateService>(std::move(fake), defaults,
                                                  [this](const QString &message) { banners.append(message); }, currentBuild);
        service->setFailureHandler([this](const QString &message) { failures.append(message); });
    }

    MemoryDefaults defaults;
    FakeUpdater *updater = nullptr;
    QStringList banners;
    QStringList failures;
    std::unique_ptr<UpdateService> service;
};
} // namespace

class UpdateServiceTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The stored time must be gone after the launch check, and the updater asked exactly once, for
    // a background check and not for a user check.
    void launchCheckForgetsTheLastCheckAndChecks()
    {
        Fixture fixture;
        fixture.defaults.setReal(QStringLiteral("fake.lastCheckTime"), 1000.0);
        fixture.service->checkForUpdatesAtLaunch();
        QVERIFY(!fixture.defaults.contains(QStringLiteral("fake.lastCheckTime")));
        QCOMPARE(fixture.updater->backgroundChecks, 1);
        QCOMPARE(fixture.updater->userChecks, 0);
    }

    // The running cycle has to be noticed before anything is changed: the stored time stays at
    // 1000.0 and no further check is asked for.
    void launchDuringACycleDoesNothing()
    {
        Fixture fixture;
        fixture.defaults.setReal(QStringLiteral("fake.lastCheckTime"), 1000.0);
        fixture.updater->cycleInProgress = true;
        fixture.service->checkForUpdatesAtLaunch();
        QCOMPARE(fixture.defaults.real(QStringLiteral("fake.lastCheckTime")), 1000.0);
        QCOMPARE(fixture.updater->backgroundChecks, 0);
    }

    // The builds in found are reported one after another to the same service. The stored columns
    // hold the remembered build before and after, where none means that nothing is stored.
    void foundBuildsAreAnnouncedOncePerBuild_data()
    {
        QTest::addColumn<QString>("currentBuild");
        QTest::addColumn<std::optional<qint64>>("storedBefore");
        QTest::addColumn<QStringList>("found");
        QTest::addColumn<QStringList>("banners");
        QTest::addColumn<std::optional<qint64>>("storedAfter");
        const std::optional<qint64> none;
        const QString b45 = QStringLiteral("Update available: 1.4.5 (build 45)");
        const QString b46 = QStringLiteral("Update available: 1.4.6 (build 46)");
        const QString b47 = QStringLiteral("Update available: 1.4.7 (build 47)");

        QTest::newRow("same build as running") << "45" << none << QStringList{"45"} << QStringList{} << none;
        QTest::newRow("older build") << "45" << none << QStringList{"44"} << QStringList{} << none;
        QTest::newRow("newer build twice") << "45" << none << QStringList{"46", "46"} << QStringList{b46} << std::optional<qint64>(46);
        QTest::newRow("announced at an earlier launch") << "45" << std::optional<qint64>(46) << QStringList{"46"} << QStringList{}
                                                        << std::optional<qint64>(46);
        QTest::newRow("45 then 46") << "44" << none << QStringList{"45", "46"} << QStringList{b45, b46} << std::optional<qint64>(46);
        // Only the last announced build is remembered, not the highest. 46 is stored, 47 differs
        // and replaces it, and then 46 differs from 47 and is announced a second time.
        QTest::newRow("found again after another") << "45" << none << QStringList{"46", "47", "46"} << QStringList{b46, b47, b46}
                                                   << std::optional<qint64>(46);
        // The sign is accepted, and the banner shows the parsed number 47 rather than the text
        // "+47".
        QTest::newRow("signed build") << "45" << none << QStringList{"+47"} << QStringList{b47} << std::optional<qint64>(47);
        // The whole text must be a number: a dot, a trailing letter, a leading blank and an empty
        // text each make the service ignore the build.
        QTest::newRow("not an integer") << "45" << none << QStringList{"1.4.7", "47b", " 47", ""} << QStringList{} << none;
        // Close to 10^20, while the largest qint64 is about 9.2 * 10^18. Such a build is ignored,
        // not cut down to fit.
        QTest::newRow("out of range") << "45" << none << QStringList{"99999999999999999999"} << QStringList{} << none;
        // "1.0" is no whole number, so there is no running build to compare with, and even build 1
        // is announced.
        QTest::newRow("running build unreadable") << "1.0" << none << QStringList{"1"} << QStringList{"Update available: 1.4.1 (build 1)"}
                                                  << std::optional<qint64>(1);
    }

    void foundBuildsAreAnnouncedOncePerBuild()
    {
        QFETCH(QString, currentBuild);
        QFETCH(std::optional<qint64>, storedBefore);
        QFETCH(QStringList, found);
        QFETCH(QStringList, banners);
        QFETCH(std::optional<qint64>, storedAfter);
        Fixture fixture(currentBuild);
        if (storedBefore)
            fixture.defaults.setInteger(UpdateService::lastNotifiedBuildKey, *storedBefore);

        for (const QString &build : std::as_const(found)) {
            // Derives the version from the build, so "46" is reported as 1.4.6 and matches the
            // banners in the rows. An empty build has no last digit and gets 0.
            const QString lastDigit = build.isEmpty() ? QStringLiteral("0") : build.right(1);
            fixture.updater->find(build, QStringLiteral("1.4.") + lastDigit);
        }
        QCOMPARE(fixture.banners, banners);
        QCOMPARE(fixture.defaults.integer(UpdateService::lastNotifiedBuildKey), storedAfter);
    }

    // The text "46" is not converted to a number. The build counts as not yet announced, and
    // announcing it replaces the text with the integer 46.
    void storedValueOfAnotherKindReadsAsNothingAnnounced()
    {
        Fixture fixture;
        fixture.defaults.setString(UpdateService::lastNotifiedBuildKey, QStringLiteral("46"));
        fixture.updater->find(QStringLiteral("46"), QStringLiteral("1.4.6"));
        QCOMPARE(fixture.banners, QStringList{QStringLiteral("Update available: 1.4.6 (build 46)")});
        QCOMPARE(fixture.defaults.integer(UpdateService::lastNotifiedBuildKey), std::optional<qint64>(46));
    }

    // userChecks is how often the updater itself was asked: once normally, and not at all when the
    // request joins a cycle that is already running.
    void userCheckAlwaysAnswersOnce_data()
    {
        QTest::addColumn<bool>("backgroundRunning");
        QTest::addColumn<bool>("announcedBefore");
        QTest::addColumn<QString>("outcome");
        QTest::addColumn<int>("userChecks");
        QTest::addColumn<QStringList>("banners");
        QTest::addColumn<QStringList>("failures");
        const QString upToDate = UpdateService::upToDateMessage;
        const QString b46 = QStringLiteral("Update available: 1.4.6 (build 46)");

        QTest::newRow("up to date") << false << false << "not found" << 1 << QStringList{upToDate} << QStringList{};
        QTest::newRow("failed") << false << false << "failed" << 1 << QStringList{} << QStringList{"offline"};
        QTest::newRow("found") << false << false << "found" << 1 << QStringList{b46} << QStringList{};
        // The updater opens the release page of its own user-initiated check.
        QTest::newRow("found, announced before") << false << true << "found" << 1 << QStringList{} << QStringList{};
        // The updater drops a check asked for during a cycle; the running cycle answers the user.
        QTest::newRow("joins a background check: up to date") << true << false << "not found" << 0 << QStringList{upToDate}
                                                             << QStringList{};
        QTest::newRow("joins a background check: failed") << true << false << "failed" << 0 << QStringList{}
                                                          << QStringList{"offline"};
        // Unlike the row above with a check of the user's own, the banner is repeated although 46
        // is stored. The running cycle is a background one and opens no page, so without the
        // banner the user would get no answer.
        QTest::newRow("joins a background check: found, announced before")
            << true << true << "found" << 0 << QStringList{b46} << QStringList{};
    }

    void userCheckAlwaysAnswersOnce()
    {
        QFETCH(bool, backgroundRunning);
        QFETCH(bool, announcedBefore);
        QFETCH(QString, outcome);
        QFETCH(int, userChecks);
        QFETCH(QStringList, banners);
        QFETCH(QStringList, failures);
        Fixture fixture;
        if (announcedBefore)
            fixture.defaults.setInteger(UpdateService::lastNotifiedBuildKey, 46);
        // Has to be set before the request, since the service decides at that moment whether to
        // ask the updater or to join the cycle.
        fixture.updater->cycleInProgress = backgroundRunning;

        fixture.service->checkForUpdatesByUser();
        QCOMPARE(fixture.updater->userChecks, userChecks);
        // The fake gives no result by itself, so the request stays open until the loop below emits
        // one.
        QVERIFY(fixture.service->isUserCheckPending());
        // The outcome twice: the second is a later background check's, which stays quiet.
        for (int i = 0; i < 2; ++i) {
            // The first result answers the request and ends it. The second then meets the
            // background rules: "not found" and "failed" say nothing, and "found" is held back by
            // the stored 46.
            if (outcome == QLatin1String("found"))
                fixture.updater->find(QStringLiteral("46"), QStringLiteral("1.4.6"));
            else if (outcome == QLatin1String("not found"))
                Q_EMIT fixture.updater->updateNotFound();
            else
                Q_EMIT fixture.updater->checkFailed(QStringLiteral("offline"));
        }
        QVERIFY(!fixture.service->isUserCheckPending());
        // A service that kept the request open after its answer would put a second entry into one
        // of these lists.
        QCOMPARE(fixture.banners, banners);
        QCOMPARE(fixture.failures, failures);
    }
};

// The service and its fakes use no windows, so an application object without a GUI is enough.
QTEST_GUILESS_MAIN(UpdateServiceTest)
#include "UpdateServiceTest.moc"
