// SPDX-License-Identifier: GPL-3.0-or-later
// The camera page on the display, drawn by the graphics hardware interface as the application
// draws it: the picture comes out mirrored, and a real start where the session has no camera
// shows the camera service's failure, never a picture.
#include "../../notch/NotchFixture.h"

#include "CameraMirrorService.h"
#include "FakePermissionChecking.h"
#include "NotchViewServices.h"
#include "QmlHarness.h"
#include "QmlTesting.h"

#include "multimedia/QtCameraBackend.h"

#include <QCameraDevice>
#include <QMediaDevices>
#include <QScopeGuard>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QVideoFrame>
#include <QVideoSink>

namespace
{
//! \a qml (with the linked modules imported) in a window of its own, 200 × 100, on the display.
struct Window {
    QQmlEngine engine;
    QQuickWindow window;
    std::unique_ptr<QQuickItem> root;

    bool load(const QString &qml)
    {
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        QQmlComponent component(&engine);
        component.setData((QStringLiteral("import QtQuick\n") + QString::fromLatin1(tavikQmlImports) + qml).toUtf8(), QUrl());
        root.reset(qobject_cast<QQuickItem *>(component.create()));
        if (!root) {
            qWarning() << component.errors();
            return false;
        }
        root->setParentItem(window.contentItem());
        window.resize(200, 100);
        window.show();
        return QTest::qWaitForWindowExposed(&window);
    }
    [[nodiscard]] QQuickItem *find(const char *name) const { return findItem(root.get(), QString::fromLatin1(name)); }
};

//! A 64 × 32 frame, red on its left half and blue on its right.
QVideoFrame redOnTheLeft()
{
    QImage image(64, 32, QImage::Format_ARGB32);
    image.fill(Qt::blue);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width() / 2; ++x)
            image.setPixelColor(x, y, Qt::red);
    }
    QVideoFrame frame(QVideoFrameFormat(image.size(), QVideoFrameFormat::pixelFormatFromImageFormat(image.format())));
    if (frame.map(QVideoFrame::WriteOnly)) {
        for (int y = 0; y < image.height(); ++y)
            memcpy(frame.bits(0) + y * frame.bytesPerLine(0), image.constScanLine(y), image.bytesPerLine());
        frame.unmap();
    }
    return frame;
}
} // namespace

class NotchCameraMirrorX11Test : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A frame handed to the picture's output shows flipped: its left half on the right.
    void thePictureIsMirrored()
    {
        FakeCameraBackend camera;
        Window w;
        w.engine.rootContext()->setContextProperty(QStringLiteral("testSession"), &camera);
        QVERIFY(w.load(QStringLiteral(R"(
            Rectangle { color: "black"; width: 200; height: 100
                NotchCameraMirror { anchors.fill: parent; session: testSession }
            }
        )")));
        if (w.window.rendererInterface()->graphicsApi() == QSGRendererInterface::Software)
            QSKIP("the display draws with the software scene graph, which draws no video");
        QVERIFY(camera.preview);
        auto *sink = camera.preview->property("videoSink").value<QVideoSink *>();
        QVERIFY(sink);
        const QVideoFrame frame = redOnTheLeft();
        QVERIFY(frame.isValid());
        sink->setVideoFrame(frame);
        const auto colourAt = [&](int x) { return w.window.grabWindow().pixelColor(x, 50); };
        QTRY_VERIFY(sameColor(colourAt(160), QColor(Qt::red), 8));
        QVERIFY(sameColor(colourAt(40), QColor(Qt::blue), 8));
    }

    // "Try Again" on a session without a camera: the service's failure in the page, no picture.
    void aRealStartWithoutACameraSaysSo()
    {
        if (!QMediaDevices::videoInputs().isEmpty())
            QSKIP("this machine has a camera; the test needs none");
        Notch n;
        FakePermissionChecking granted;
        granted.states[PermissionKind::camera] = PermissionState::granted;
        QtCameraBackend backend({}, QStringLiteral(TAVIK_MODULE_FOLDER));
        CameraMirrorService mirror(backend, granted, n.f.scheduler);
        PackageServices &published = n.f.environment->packageServices();
        CameraMirrorService &packaged = published.get<CameraMirrorService>();
        published.publish(mirror);
        published.publish<CameraMirroring>(mirror);
        // The notch outlives this service: it gets the package's back.
        const auto restore = qScopeGuard([&] {
            published.publish(packaged);
            published.publish<CameraMirroring>(packaged);
        });
        NotchViewServices services(*n.notch, *n.f.environment);

        Window w;
        w.engine.rootContext()->setContextProperty(QStringLiteral("testServices"), services.pageServices(QStringLiteral("camera")));
        QVERIFY(w.load(QStringLiteral(R"(
            Rectangle { color: "black"; width: 200; height: 100
                NotchCameraPage { anchors.fill: parent; services: testServices }
            }
        )")));
        QVERIFY(QMetaObject::invokeMethod(w.find("cameraTryAgain"), "clicked"));
        n.f.scheduler.advance(CameraMirrorService::startTimeout);
        QCOMPARE(w.find("cameraStatus")->property("text").toString(), CameraMirrorService::noCameraStatus);
        QVERIFY(w.find("cameraUnavailableState")->isVisible());
        QVERIFY(!mirror.isRunning());
        QVERIFY(!w.find("cameraActiveBadge"));
    }
};

QTEST_MAIN(NotchCameraMirrorX11Test)
#include "NotchCameraMirrorX11Test.moc"
