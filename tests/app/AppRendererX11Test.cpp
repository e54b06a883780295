// SPDX-License-Identifier: GPL-3.0-or-later
#include "RendererChoice.h"
#include "X11Fixture.h"
#include "PrivateXdgFolders.h"

#include <QFile>
#include <QProcess>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QTemporaryDir>
#include <QTest>

namespace
{
//! The files the process \a pid has mapped, one line each.
QByteArray mappedFiles(qint64 pid)
{
    QFile maps(QStringLiteral("/proc/%1/maps").arg(pid));
    return maps.open(QIODevice::ReadOnly) ? maps.readAll() : QByteArray();
}

//! Whether the process \a pid has an OpenGL driver of Mesa's loaded.
bool hasOpenGLDriver(qint64 pid)
{
    const QByteArray text = mappedFiles(pid);
    return text.contains("_dri.so") || text.contains("libLLVM") || text.contains("libgallium");
}
} // namespace

// The renderer the running application draws with, in the test session, whose X server (Xvfb)
// has only Mesa's software rasteriser: the facts tell so without a probe, the application then
// draws in software and never loads the OpenGL driver, a probe names the rasteriser and its
// answer is kept, and a choice the user makes wins. A start maps no library that only the camera
// or the calendars need.
class AppRendererX11Test : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_home;

private Q_SLOTS:
    void initTestCase()
    {
        if (!qEnvironmentVariableIsSet("TAVIK_TEST_SESSION"))
            QSKIP("starts the application, so it runs only inside scripts/test-session");
        QVERIFY(PrivateXdgFolders::use(m_home));
    }

    void probeNamesTheSoftwareRasterizer()
    {
        QProcess probe;
        probe.start(QStringLiteral(TAVIKLY_APP), {RendererChoice::probeOption});
        QVERIFY(probe.waitForFinished(10000));
        QCOMPARE(probe.exitCode(), 0);
        const QString renderer = QString::fromUtf8(probe.readAllStandardOutput()).trimmed();
        QVERIFY2(RendererChoice::isSoftwareRasterizer(renderer), qPrintable(renderer));
    }

    void testSessionDecidesWithoutProbe()
    {
        auto *x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
        QVERIFY(x11);
        const RendererChoice::ServerFacts server = RendererChoice::serverFacts(x11->connection());
        QVERIFY(!server.vendor.isEmpty());
        QVERIFY(server.glx);
        QVERIFY(!server.dri3 && !server.dri2);
        const RendererChoice::Places places = RendererChoice::systemPlaces();
        QVERIFY(!places.libraryFolder.isEmpty());
        const RendererChoice::Facts facts = RendererChoice::gatherFacts(server, places);
        QVERIFY2(facts.identity.join(QLatin1Char('\n')).contains(QStringLiteral("libGLX_mesa.so.0")), qPrintable(facts.identity.join(u',')));
        const RendererChoice::Choice choice = RendererChoice::chooseAtStart({}, facts, m_home.filePath(QStringLiteral("renderer.json")));
        QCOMPARE(choice.decision, RendererChoice::Decision::software);
        QVERIFY(!choice.probeAfterFirstFrame);
    }

    void laterProbeKeepsItsAnswer()
    {
        const QString cacheFile = m_home.filePath(QStringLiteral("later/renderer.json"));
        const QByteArray key("the key of this machine");
        RendererChoice::LaterProbe probe(QStringLiteral(TAVIKLY_APP), {}, cacheFile, key);
        bool kept = false;
        probe.start([&] { kept = true; });
        QTRY_VERIFY_WITH_TIMEOUT(kept, 20000);
        QCOMPARE(RendererChoice::cachedDecision(cacheFile, key), RendererChoice::Decision::software);
        QCOMPARE(RendererChoice::cachedDecision(cacheFile, "another machine's key"), std::nullopt);
    }

    // The road the application takes: the probe starts once a shown window has drawn.
    void laterProbeRunsAfterTheFirstFrame()
    {
        const QString cacheFile = m_home.filePath(QStringLiteral("after-frame/renderer.json"));
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
        QQuickWindow window;
        window.resize(200, 100);
        window.show();
        RendererChoice::LaterProbe probe(QStringLiteral(TAVIKLY_APP), {}, cacheFile, "key");
        probe.startAfterFirstFrame();
        QTRY_VERIFY_WITH_TIMEOUT(RendererChoice::cachedDecision(cacheFile, "key").has_value(), 20000);
        QCOMPARE(RendererChoice::cachedDecision(cacheFile, "key"), RendererChoice::Decision::software);
    }

    void applicationDrawsWithTheChosenRenderer_data()
    {
        QTest::addColumn<QString>("variable");
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("openGL");

        QTest::newRow("chosen from the facts") << QString() << QString() << false;
        QTest::newRow("user: Qt Quick's hardware backend") << QStringLiteral("QT_QUICK_BACKEND") << QStringLiteral("rhi") << true;
        QTest::newRow("user: OpenGL for the hardware interface") << QStringLiteral("QSG_RHI_BACKEND") << QStringLiteral("opengl") << true;
    }

    void applicationDrawsWithTheChosenRenderer()
    {
        QFETCH(QString, variable);
        QFETCH(QString, value);
        QFETCH(bool, openGL);

        X11Fixture x11;
        QProcess app;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(QStringLiteral("QT_QUICK_BACKEND"));
        environment.remove(QStringLiteral("QSG_RHI_BACKEND"));
        if (!variable.isEmpty())
            environment.insert(variable, value);
        app.setProcessEnvironment(environment);
        app.setProcessChannelMode(QProcess::ForwardedChannels);
        app.start(QStringLiteral(TAVIKLY_LAUNCHER), {QStringLiteral("--skip-onboarding")});
        QVERIFY(app.waitForStarted());
        // The launcher becomes the application in the same process.
        xcb_window_t window = XCB_WINDOW_NONE;
        QVERIFY(X11Fixture::waitFor([&] {
            window = x11.findWindowByPid(app.processId());
            return window != XCB_WINDOW_NONE && x11.isViewable(window);
        }));
        QCOMPARE(x11.title(window), QStringLiteral("Tavikly"));
        QCOMPARE(hasOpenGLDriver(app.processId()), openGL);
        // The camera's and the calendars' libraries wait for their first use.
        const QByteArray mapped = mappedFiles(app.processId());
        QVERIFY(mapped.contains("libQt6Quick"));
        QVERIFY(!mapped.contains("libQt6Multimedia"));
        QVERIFY(!mapped.contains("libecal"));
        // QtQuick.Layouts and QtQml.WorkerScript register their types from the libraries the
        // program links, so the loader thread loads no plugin of theirs.
        QVERIFY(!mapped.contains("libqquicklayoutsplugin"));
        QVERIFY(!mapped.contains("libworkerscriptplugin"));

        app.terminate();
        QVERIFY(app.waitForFinished(10000));
    }
};

QTEST_MAIN(AppRendererX11Test)
#include "AppRendererX11Test.moc"
