// SPDX-License-Identifier: GPL-3.0-or-later
// The camera mirror over Qt Multimedia's own capture: what a start says where there is no
// camera, and, where TAVIK_TEST_CAMERA names a device, a real start, frames and stop.
#include "CameraMirrorService.h"
#include "PermissionService.h"

#include "FakeInstallIdentity.h"
#include "FakePermissionChecking.h"

#include "defaults/MemoryDefaults.h"
#include "multimedia/QtCameraBackend.h"
#include "permissions/LinuxPermissionSystem.h"
#include "scheduler/QtScheduler.h"

#include <QCameraDevice>
#include <QMediaDevices>
#include <QSignalSpy>
#include <QTest>
#include <QVideoSink>

class CameraSessionTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void startWithoutACameraSaysSo_data();
    void startWithoutACameraSaysSo();
    void namedCameraStartsShowsFramesAndStops();
};

void CameraSessionTest::startWithoutACameraSaysSo_data()
{
    QTest::addColumn<bool>("throughPermissionService");
    // The user's consent kept in the defaults, read by the permission service over this desktop.
    QTest::newRow("consent kept by the permission service") << true;
    // Granted whatever the devices, so that Qt Multimedia itself looks for the camera.
    QTest::newRow("granted, Qt Multimedia looks") << false;
}

void CameraSessionTest::startWithoutACameraSaysSo()
{
    QFETCH(bool, throughPermissionService);
    if (!QMediaDevices::videoInputs().isEmpty())
        QSKIP("this machine has a camera; the test needs none");

    MemoryDefaults defaults;
    defaults.setBoolean(PermissionConsentKeys::camera, true);
    QtScheduler scheduler;
    FakeInstallIdentity identity;
    LinuxPermissionSystem::Options options;
    options.display = XcbDisplay();
    options.defaults = &defaults;
    PermissionService service(defaults, scheduler, LinuxPermissionSystem::calls(options), identity);
    FakePermissionChecking granted;
    granted.states[PermissionKind::camera] = PermissionState::granted;
    PermissionChecking &permissions = throughPermissionService ? static_cast<PermissionChecking &>(service) : granted;

    QtCameraBackend camera({}, QStringLiteral(TAVIK_MODULE_FOLDER));
    CameraMirrorService mirror(camera, permissions, scheduler);
    mirror.start();
    QCOMPARE(mirror.status(), CameraMirrorService::noCameraStatus);
    QVERIFY(!mirror.isRunning());
    QVERIFY(!mirror.isConfigured());
    QVERIFY(!camera.isActive());
    // At rest it is never "ready" where the permission layer finds no camera: the settings show it.
    mirror.stop();
    QCOMPARE(mirror.status(), throughPermissionService ? CameraMirrorService::noCameraStatus : CameraMirrorService::initialStatus);
}

void CameraSessionTest::namedCameraStartsShowsFramesAndStops()
{
    const QByteArray device = qgetenv("TAVIK_TEST_CAMERA");
    if (device.isEmpty())
        QSKIP("TAVIK_TEST_CAMERA names no camera device (a v4l2loopback node, for example)");
    const QList<QCameraDevice> inputs = QMediaDevices::videoInputs();
    if (std::none_of(inputs.cbegin(), inputs.cend(), [&](const QCameraDevice &input) { return input.id() == device; }))
        QSKIP(qPrintable(QStringLiteral("Qt Multimedia lists no camera %1").arg(QString::fromLocal8Bit(device))));

    FakePermissionChecking permissions;
    permissions.states[PermissionKind::camera] = PermissionState::granted;
    QtScheduler scheduler;
    QtCameraBackend camera(device, QStringLiteral(TAVIK_MODULE_FOLDER));
    CameraMirrorService mirror(camera, permissions, scheduler);
    QVideoSink preview;
    QSignalSpy frames(&preview, &QVideoSink::videoFrameChanged);
    mirror.setPreview(&preview);

    mirror.start();
    QTRY_VERIFY_WITH_TIMEOUT(mirror.status() != CameraMirrorService::initialStatus, 15000);
    QCOMPARE(mirror.status(), CameraMirrorService::activeStatus);
    QVERIFY(mirror.isRunning());
    QVERIFY(frames.wait(15000));
    QVERIFY(preview.videoSize().isValid());

    mirror.stop();
    QTRY_VERIFY_WITH_TIMEOUT(!camera.isActive(), 15000);
    QVERIFY(!mirror.isRunning());
    QCOMPARE(mirror.status(), CameraMirrorService::initialStatus);
}

QTEST_MAIN(CameraSessionTest)
#include "CameraSessionTest.moc"
