// SPDX-License-Identifier: GPL-3.0-or-later
// The camera mirror over a camera the test answers for, with time on the manual scheduler.
#include "CameraMirrorService.h"

#include "FakeCameraBackend.h"
#include "FakePermissionChecking.h"
#include "ManualScheduler.h"

#include <QSignalSpy>
#include <QTest>

#include <chrono>

using namespace std::chrono_literals;

Q_DECLARE_METATYPE(PermissionState)

namespace
{
//! What the camera does once asked to start.
enum class DeviceAnswer { none, active, failure, silence };

struct Mirror {
    FakeCameraBackend camera;
    FakePermissionChecking permissions;
    ManualScheduler scheduler;
    CameraMirrorService service{camera, permissions, scheduler};

    explicit Mirror(PermissionState camera = PermissionState::granted) { permissions.states[PermissionKind::camera] = camera; }

    //! Starts and lets the camera report itself running.
    void startRunning()
    {
        service.start();
        camera.reportActive();
    }
};

const QString ready = CameraMirrorService::initialStatus;
} // namespace

Q_DECLARE_METATYPE(DeviceAnswer)

class CameraMirrorServiceTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void startPublishesWhatTheCameraDid_data();
    void startPublishesWhatTheCameraDid();
    void startingTwiceStartsTheCameraOnce();
    void stopDuringAStartEndsStopped_data();
    void stopDuringAStartEndsStopped();
    void startStopStartEndsRunning();
    void stopWhenNotRunningOnlyResetsTheText();
    void withoutACameraDeviceNoneIsFoundEvenAtRest();
    void aCameraFoundLaterIsSetUpAtTheNextStart();
    void consentWithdrawnWhileRunningTurnsTheCameraOff();
    void aCameraLostWhileRunningIsNotShownAsActive();
    void thePreviewShowsTheSameCapture();
};

void CameraMirrorServiceTest::startPublishesWhatTheCameraDid_data()
{
    QTest::addColumn<PermissionState>("permission");
    QTest::addColumn<bool>("hasCamera");
    QTest::addColumn<DeviceAnswer>("answer");
    QTest::addColumn<QString>("status");
    QTest::addColumn<bool>("running");
    QTest::addColumn<QStringList>("calls");

    const QString required = CameraMirrorService::accessRequiredStatus;
    const QString none = CameraMirrorService::noCameraStatus;
    const QString failed = CameraMirrorService::couldNotStartStatus;
    // Without consent nothing is opened, not even to look for a camera.
    QTest::newRow("never asked") << PermissionState::notRequested << true << DeviceAnswer::none << required << false << QStringList();
    QTest::newRow("declined") << PermissionState::denied << true << DeviceAnswer::none << required << false << QStringList();
    QTest::newRow("restricted") << PermissionState::restricted << true << DeviceAnswer::none << required << false << QStringList();
    // The permission layer found no camera device: granting would not help.
    QTest::newRow("no device node") << PermissionState::unavailable << true << DeviceAnswer::none << none << false << QStringList();
    QTest::newRow("no camera found") << PermissionState::granted << false << DeviceAnswer::none << none << false << QStringList{"configure"};
    QTest::newRow("camera runs") << PermissionState::granted << true << DeviceAnswer::active << CameraMirrorService::activeStatus << true
                                 << QStringList{"configure", "start"};
    QTest::newRow("camera fails") << PermissionState::granted << true << DeviceAnswer::failure << failed << false
                                  << QStringList{"configure", "start", "stop"};
    QTest::newRow("camera never answers") << PermissionState::granted << true << DeviceAnswer::silence << failed << false
                                          << QStringList{"configure", "start", "stop"};
}

void CameraMirrorServiceTest::startPublishesWhatTheCameraDid()
{
    QFETCH(PermissionState, permission);
    QFETCH(bool, hasCamera);
    QFETCH(DeviceAnswer, answer);
    QFETCH(QString, status);
    QFETCH(bool, running);
    QFETCH(QStringList, calls);

    Mirror mirror(permission);
    mirror.camera.hasCamera = hasCamera;
    mirror.service.start();
    switch (answer) {
    case DeviceAnswer::none:
        break;
    case DeviceAnswer::active:
        mirror.camera.reportActive();
        break;
    case DeviceAnswer::failure:
        mirror.camera.reportFailure();
        break;
    case DeviceAnswer::silence:
        // Still waiting just before the time-out, given up at it.
        mirror.scheduler.advance(CameraMirrorService::startTimeout - 1ms);
        QCOMPARE(mirror.service.status(), ready);
        mirror.scheduler.advance(1ms);
        break;
    }
    QCOMPARE(mirror.service.status(), status);
    QCOMPARE(mirror.service.isRunning(), running);
    QCOMPARE(mirror.camera.log, calls);
    QCOMPARE(mirror.service.isConfigured(), calls.contains("configure") && hasCamera);
    QCOMPARE(mirror.camera.isActive(), running);
    QCOMPARE(mirror.scheduler.pendingCount(), 0);

    // A camera that answers after the start gave up is turned off again, unseen.
    if (answer == DeviceAnswer::silence) {
        mirror.camera.reportActive();
        QVERIFY(!mirror.camera.isActive());
        QVERIFY(!mirror.service.isRunning());
        QCOMPARE(mirror.service.status(), status);
    }
}

void CameraMirrorServiceTest::startingTwiceStartsTheCameraOnce()
{
    Mirror mirror;
    // A second start while the first waits joins it.
    mirror.service.start();
    mirror.service.start();
    QCOMPARE(mirror.camera.count("start"), 1);
    mirror.camera.reportActive();
    QVERIFY(mirror.service.isRunning());

    // A start while running asks nothing of the camera and changes nothing.
    QSignalSpy status(&mirror.service, &CameraMirrorService::statusChanged);
    QSignalSpy running(&mirror.service, &CameraMirrorService::isRunningChanged);
    mirror.service.start();
    QCOMPARE(mirror.camera.log, (QStringList{"configure", "start"}));
    QCOMPARE(mirror.service.status(), CameraMirrorService::activeStatus);
    QVERIFY(mirror.service.isRunning());
    QCOMPARE(status.count(), 0);
    QCOMPARE(running.count(), 0);
    QCOMPARE(mirror.scheduler.pendingCount(), 0);
}

void CameraMirrorServiceTest::stopDuringAStartEndsStopped_data()
{
    QTest::addColumn<DeviceAnswer>("lateAnswer");
    QTest::newRow("camera comes up after the stop") << DeviceAnswer::active;
    QTest::newRow("camera fails after the stop") << DeviceAnswer::failure;
    QTest::newRow("camera never answers") << DeviceAnswer::silence;
}

void CameraMirrorServiceTest::stopDuringAStartEndsStopped()
{
    QFETCH(DeviceAnswer, lateAnswer);
    Mirror mirror;
    mirror.service.start();
    mirror.service.stop();
    QCOMPARE(mirror.camera.log, (QStringList{"configure", "start", "stop"}));

    if (lateAnswer == DeviceAnswer::active)
        mirror.camera.reportActive();
    else if (lateAnswer == DeviceAnswer::failure)
        mirror.camera.reportFailure();
    mirror.scheduler.advance(CameraMirrorService::startTimeout * 2);

    // The later request decides: the camera is off and the page shows the ready text.
    QVERIFY(!mirror.camera.isActive());
    QVERIFY(!mirror.service.isRunning());
    QCOMPARE(mirror.service.status(), ready);
}

void CameraMirrorServiceTest::startStopStartEndsRunning()
{
    Mirror mirror;
    mirror.service.start();
    mirror.service.stop();
    mirror.service.start();
    // The camera answers the second start; no time-out of either start ends it afterwards.
    mirror.scheduler.advance(CameraMirrorService::startTimeout - 1ms);
    mirror.camera.reportActive();
    mirror.scheduler.advance(CameraMirrorService::startTimeout);

    QCOMPARE(mirror.camera.log, (QStringList{"configure", "start", "stop", "start"}));
    QVERIFY(mirror.camera.isActive());
    QVERIFY(mirror.service.isRunning());
    QCOMPARE(mirror.service.status(), CameraMirrorService::activeStatus);
}

void CameraMirrorServiceTest::stopWhenNotRunningOnlyResetsTheText()
{
    Mirror mirror;
    mirror.camera.hasCamera = false;
    mirror.service.start();
    QCOMPARE(mirror.service.status(), CameraMirrorService::noCameraStatus);
    mirror.service.stop();
    QCOMPARE(mirror.service.status(), ready);
    QCOMPARE(mirror.camera.log, QStringList{"configure"});

    // Running, stopped, stopped again: the second stop asks nothing of the camera.
    Mirror running;
    running.startRunning();
    running.service.stop();
    running.service.stop();
    QCOMPARE(running.camera.count("stop"), 1);
    QCOMPARE(running.service.status(), ready);
    QVERIFY(!running.service.isRunning());
}

// The settings show the status at rest: with no camera device it says none was found from the
// start and after a stop, never that the mirror is ready.
void CameraMirrorServiceTest::withoutACameraDeviceNoneIsFoundEvenAtRest()
{
    FakeCameraBackend camera;
    FakePermissionChecking permissions;
    permissions.states[PermissionKind::camera] = PermissionState::unavailable;
    ManualScheduler scheduler;
    CameraMirrorService service{camera, permissions, scheduler};
    QCOMPARE(service.status(), CameraMirrorService::noCameraStatus);
    service.start();
    service.stop();
    QCOMPARE(service.status(), CameraMirrorService::noCameraStatus);
    QVERIFY(camera.log.isEmpty());

    // A camera plugged in: the next stop reads it as ready again.
    permissions.states[PermissionKind::camera] = PermissionState::notRequested;
    service.stop();
    QCOMPARE(service.status(), ready);
}

void CameraMirrorServiceTest::aCameraFoundLaterIsSetUpAtTheNextStart()
{
    Mirror mirror;
    mirror.camera.hasCamera = false;
    mirror.service.start();
    QVERIFY(!mirror.service.isConfigured());

    mirror.camera.hasCamera = true;
    QSignalSpy configured(&mirror.service, &CameraMirrorService::isConfiguredChanged);
    mirror.startRunning();
    QVERIFY(mirror.service.isConfigured());
    QCOMPARE(configured.count(), 1);
    QCOMPARE(mirror.service.status(), CameraMirrorService::activeStatus);

    // Set up once for the life of the process: later starts reuse it.
    mirror.service.stop();
    mirror.startRunning();
    QCOMPARE(mirror.camera.count("configure"), 2);
    QCOMPARE(configured.count(), 1);
}

void CameraMirrorServiceTest::consentWithdrawnWhileRunningTurnsTheCameraOff()
{
    Mirror mirror;
    mirror.startRunning();
    mirror.permissions.states[PermissionKind::camera] = PermissionState::denied;
    mirror.service.start();
    QVERIFY(!mirror.camera.isActive());
    QVERIFY(!mirror.service.isRunning());
    QCOMPARE(mirror.service.status(), CameraMirrorService::accessRequiredStatus);

    // Withdrawn while a start waits: the camera coming up afterwards goes off again.
    Mirror starting;
    starting.service.start();
    starting.permissions.states[PermissionKind::camera] = PermissionState::denied;
    starting.service.start();
    starting.camera.reportActive();
    QVERIFY(!starting.camera.isActive());
    QVERIFY(!starting.service.isRunning());
    QCOMPARE(starting.service.status(), CameraMirrorService::accessRequiredStatus);
    QCOMPARE(starting.scheduler.pendingCount(), 0);
}

void CameraMirrorServiceTest::aCameraLostWhileRunningIsNotShownAsActive()
{
    Mirror mirror;
    mirror.startRunning();
    mirror.camera.reportFailure(QStringLiteral("unplugged"));
    QVERIFY(!mirror.service.isRunning());
    QCOMPARE(mirror.service.status(), CameraMirrorService::couldNotStartStatus);

    // The page can start it again.
    mirror.startRunning();
    QVERIFY(mirror.service.isRunning());
}

void CameraMirrorServiceTest::thePreviewShowsTheSameCapture()
{
    Mirror mirror;
    QObject output;
    mirror.service.setPreview(&output);
    QCOMPARE(mirror.camera.preview.data(), &output);
    QCOMPARE(&mirror.service.session(), static_cast<CameraBackend *>(&mirror.camera));
    mirror.service.setPreview(nullptr);
    QVERIFY(mirror.camera.preview.isNull());
}

QTEST_GUILESS_MAIN(CameraMirrorServiceTest)
#include "CameraMirrorServiceTest.moc"
