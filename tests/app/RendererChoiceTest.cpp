// SPDX-License-Identifier: GPL-3.0-or-later
#include "RendererChoice.h"

#include <QTest>

Q_DECLARE_METATYPE(RendererChoice::Decision)

// Which scene graph Qt Quick draws with, decided from the user's variables and the OpenGL
// renderer a probe found.
class RendererChoiceTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void decision_data()
    {
        using RendererChoice::Decision;
        QTest::addColumn<QByteArray>("userBackend");
        QTest::addColumn<bool>("openGLAvailable");
        QTest::addColumn<QString>("renderer");
        QTest::addColumn<Decision>("decision");

        QTest::newRow("llvmpipe") << QByteArray() << true << QStringLiteral("llvmpipe (LLVM 15.0.6, 256 bits)") << Decision::software;
        QTest::newRow("softpipe") << QByteArray() << true << QStringLiteral("softpipe") << Decision::software;
        QTest::newRow("classic swrast") << QByteArray() << true << QStringLiteral("Software Rasterizer") << Decision::software;
        QTest::newRow("swrast by name") << QByteArray() << true << QStringLiteral("swrast") << Decision::software;
        QTest::newRow("wrapped rasteriser") << QByteArray() << true << QStringLiteral("zink (LLVMPIPE (LLVM 15.0.6, 256 bits))")
                                            << Decision::software;
        QTest::newRow("no OpenGL") << QByteArray() << false << QString() << Decision::software;
        QTest::newRow("Intel") << QByteArray() << true << QStringLiteral("Mesa Intel(R) UHD Graphics 620 (KBL GT2)") << Decision::openGL;
        // A real GPU's driver may be built on LLVM too: only the rasteriser's name counts.
        QTest::newRow("AMD on LLVM") << QByteArray() << true << QStringLiteral("AMD Radeon RX 6600 (navi23, LLVM 15.0.7, DRM 3.49, 6.1.0)")
                                     << Decision::openGL;
        QTest::newRow("NVIDIA") << QByteArray() << true << QStringLiteral("NVIDIA GeForce GTX 1080/PCIe/SSE2") << Decision::openGL;
        QTest::newRow("virtual GPU") << QByteArray() << true << QStringLiteral("virgl (AMD Radeon RX 6600)") << Decision::openGL;
        // Only a known rasteriser changes Qt's default.
        QTest::newRow("unnamed renderer") << QByteArray() << true << QString() << Decision::openGL;
        QTest::newRow("user: software on a GPU") << QByteArray("software") << true << QStringLiteral("Mesa Intel(R) UHD Graphics 620")
                                                 << Decision::userChoice;
        QTest::newRow("user: hardware on llvmpipe") << QByteArray("rhi") << true << QStringLiteral("llvmpipe (LLVM 15.0.6, 256 bits)")
                                                    << Decision::userChoice;
        QTest::newRow("user: opengl without OpenGL") << QByteArray("opengl") << false << QString() << Decision::userChoice;
    }

    void decision()
    {
        QFETCH(QByteArray, userBackend);
        QFETCH(bool, openGLAvailable);
        QFETCH(QString, renderer);
        QFETCH(RendererChoice::Decision, decision);
        QCOMPARE(RendererChoice::decide(userBackend, openGLAvailable, renderer), decision);
    }

    void userBackendComesFromEitherVariable_data()
    {
        QTest::addColumn<QByteArray>("quickBackend");
        QTest::addColumn<QByteArray>("rhiBackend");
        QTest::addColumn<QByteArray>("expected");

        QTest::newRow("neither") << QByteArray() << QByteArray() << QByteArray();
        QTest::newRow("Qt Quick's") << QByteArray("software") << QByteArray() << QByteArray("software");
        QTest::newRow("the hardware interface's") << QByteArray() << QByteArray("opengl") << QByteArray("opengl");
        QTest::newRow("Qt Quick's first") << QByteArray("software") << QByteArray("opengl") << QByteArray("software");
    }

    void userBackendComesFromEitherVariable()
    {
        QFETCH(QByteArray, quickBackend);
        QFETCH(QByteArray, rhiBackend);
        QFETCH(QByteArray, expected);
        // Set but empty counts as unset, as it does for Qt.
        qputenv("QT_QUICK_BACKEND", quickBackend);
        qputenv("QSG_RHI_BACKEND", rhiBackend);
        QCOMPARE(RendererChoice::userBackend(), expected);
        qunsetenv("QT_QUICK_BACKEND");
        qunsetenv("QSG_RHI_BACKEND");
    }

    void probeOptionIsRecognisedAnywhere()
    {
        QByteArray program("tavikly-app");
        QByteArray link("tavikly://action/leftHalf");
        QByteArray option(RendererChoice::probeOption.data());
        QByteArray near("--probe-opengl-renderer=1");
        char *withOption[] = {program.data(), link.data(), option.data(), nullptr};
        char *without[] = {program.data(), near.data(), link.data(), nullptr};
        char *programOnly[] = {option.data(), nullptr};
        QVERIFY(RendererChoice::isProbeRequested(3, withOption));
        QVERIFY(!RendererChoice::isProbeRequested(3, without));
        QVERIFY(!RendererChoice::isProbeRequested(1, programOnly));
    }
};

QTEST_GUILESS_MAIN(RendererChoiceTest)
#include "RendererChoiceTest.moc"
