// SPDX-License-Identifier: GPL-3.0-or-later
#include "EnvironmentFixture.h"
#include "MediaModule.h"
#include "MediaService.h"

#include <QSignalSpy>
#include <QTest>

using namespace std::chrono_literals;

// The media module's start and stop over an environment of doubles: observation only after setup,
// and nothing left running once it stops.
class MediaModuleTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void startObservesOnlyAfterSetup_data()
    {
        QTest::addColumn<bool>("setUp");
        QTest::addColumn<MediaObservationMode>("mode");
        QTest::addColumn<int>("publicationsOverFiveSeconds");
        // At once, 0.5 s, then the 2 s tick joined with the recovery's 2 s request, 4 s, 5 s.
        QTest::newRow("set up") << true << MediaObservationMode::ambient << 5;
        QTest::newRow("during setup") << false << MediaObservationMode::stopped << 0;
    }

    void startObservesOnlyAfterSetup()
    {
        QFETCH(bool, setUp);
        QFETCH(MediaObservationMode, mode);
        QFETCH(int, publicationsOverFiveSeconds);
        EnvironmentFixture fixture;
        if (setUp)
            fixture.completeOnboardingBeforeStart();
        AppEnvironment &environment = fixture.make();
        fixture.scheduler.runPending();
        MediaService &media = environment.packageServices().get<MediaService>();
        MediaModule module;
        // Leaves what an earlier start began, so only this start's schedules count.
        module.stop(environment);
        int publications = 0;
        media.onSnapshotUpdated = [&publications](const std::optional<MediaSessionSnapshot> &) { ++publications; };

        module.start(environment);
        module.start(environment);
        QCOMPARE(media.observationMode(), mode);
        fixture.scheduler.advance(5s);
        QCOMPARE(publications, publicationsOverFiveSeconds);

        const ModuleStatus status = module.status(environment);
        QCOMPARE(status.text, QStringLiteral("Nothing playing"));
        QCOMPARE(status.tone, StatusPillTone::neutral);

        module.stop(environment);
        QCOMPARE(media.observationMode(), MediaObservationMode::stopped);
        fixture.scheduler.advance(20s);
        QCOMPARE(publications, publicationsOverFiveSeconds);
    }
};

QTEST_MAIN(MediaModuleTest)
#include "MediaModuleTest.moc"
