// SPDX-License-Identifier: GPL-3.0-or-later
#include "CameraMirrorPreview.h"
#include "CameraPageModel.h"

#include "FakeCameraBackend.h"

#include <QTest>

Q_DECLARE_METATYPE(PermissionState)
Q_DECLARE_METATYPE(std::optional<PermissionState>)
Q_DECLARE_METATYPE(CameraPageModel::Content)

// What the camera page shows, and the camera picture handed to its output once per capture.
class CameraPageContentTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cameraPageChoice_data()
    {
        QTest::addColumn<bool>("beingRequested");
        QTest::addColumn<std::optional<PermissionState>>("recorded");
        QTest::addColumn<bool>("running");
        QTest::addColumn<CameraPageModel::Content>("content");
        using C = CameraPageModel::Content;
        const std::optional<PermissionState> none;
        QTest::newRow("asking while running") << true << std::optional(PermissionState::granted) << true << C::waiting;
        // Consent taken back hides the picture even before the camera has stopped.
        QTest::newRow("denied while running") << false << std::optional(PermissionState::denied) << true << C::accessStatus;
        QTest::newRow("nothing recorded, running") << false << none << true << C::live;
        QTest::newRow("granted, running") << false << std::optional(PermissionState::granted) << true << C::live;
        QTest::newRow("nothing recorded, stopped") << false << none << false << C::unavailable;
    }
    void cameraPageChoice()
    {
        QFETCH(bool, beingRequested);
        QFETCH(std::optional<PermissionState>, recorded);
        QFETCH(bool, running);
        QFETCH(CameraPageModel::Content, content);
        QCOMPARE(CameraPageModel::choose(beingRequested, recorded, running), content);
    }

    // The output is handed to a capture once: an update with the same capture leaves it alone;
    // another capture takes the output at once and the first gives it back.
    void thePictureIsBoundOncePerCapture()
    {
        FakeCameraBackend first;
        FakeCameraBackend second;
        QObject output;
        CameraMirrorPreview preview;
        preview.setOutput(&output);
        preview.setSession(&first);
        QCOMPARE(first.preview.data(), &output);

        first.preview = nullptr;
        preview.setSession(&first);
        QVERIFY(!first.preview);

        first.preview = &output;
        preview.setSession(&second);
        QCOMPARE(second.preview.data(), &output);
        QVERIFY(!first.preview);
    }

    // A preview going away gives its output back, unless a newer one shows the capture.
    void aLeavingPreviewLeavesANewerOneAlone()
    {
        FakeCameraBackend camera;
        QObject firstOutput;
        QObject secondOutput;
        {
            auto older = std::make_unique<CameraMirrorPreview>();
            older->setOutput(&firstOutput);
            older->setSession(&camera);
            CameraMirrorPreview newer;
            newer.setOutput(&secondOutput);
            newer.setSession(&camera);
            older.reset();
            QCOMPARE(camera.preview.data(), &secondOutput);
        }
        QVERIFY(!camera.preview);
    }
};

QTEST_MAIN(CameraPageContentTest)
#include "CameraPageContentTest.moc"
