// SPDX-License-Identifier: GPL-3.0-or-later
#include "AtspiDriver.h"
#include "DrivenApp.h"
#include "X11Fixture.h"
#include "PrivateXdgFolders.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

// The built application walked as a user with an assistive technology would: elements found by
// role and name over AT-SPI, clicked with the pointer.
class MainWindowAtspiTest : public QObject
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
        // Read by the application's accessibility bridge as it starts; this process has none.
        qputenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
    }

    void sidebarSettingsShowsTheSettingsPage()
    {
        DrivenApp driven;
        QVERIFY2(driven.start(QStringLiteral(TAVIKLY_LAUNCHER), {QStringLiteral("--skip-onboarding")}), qPrintable(driven.atspi.error()));
        AtspiDriver &atspi = driven.atspi;
        const AtspiDriver::Element app = driven.app;

        const AtspiDriver::Element dashboard = atspi.waitFor(app, QStringLiteral("list item"), QStringLiteral("Dashboard"));
        const AtspiDriver::Element settings = atspi.find(app, QStringLiteral("list item"), QStringLiteral("Settings"));
        QVERIFY(dashboard.isValid() && settings.isValid());
        QVERIFY(atspi.isSelected(dashboard));
        QVERIFY(!atspi.isSelected(settings));
        QVERIFY(!atspi.find(app, {}, QStringLiteral("Launch Tavikly at login")).isValid());

        QVERIFY(atspi.click(settings));
        QVERIFY(AtspiDriver::waitUntil([&] { return atspi.isSelected(settings); }));
        QVERIFY(!atspi.isSelected(dashboard));
        // The settings page, inside the main window.
        QVERIFY(atspi.waitFor(app, {}, QStringLiteral("Launch Tavikly at login")).isValid());
    }

    void launchAtLoginSwitchWritesAndRemovesTheAutostartEntry()
    {
        const QString entry = QDir(qEnvironmentVariable("XDG_CONFIG_HOME")).filePath(QStringLiteral("autostart/com.zelmor.Tavik.desktop"));
        QFile::remove(entry);
        DrivenApp driven;
        QVERIFY2(driven.start(QStringLiteral(TAVIKLY_LAUNCHER), {QStringLiteral("--skip-onboarding")}), qPrintable(driven.atspi.error()));
        AtspiDriver &atspi = driven.atspi;
        const AtspiDriver::Element app = driven.app;
        const AtspiDriver::Element settings = atspi.waitFor(app, QStringLiteral("list item"), QStringLiteral("Settings"));
        QVERIFY(atspi.click(settings));

        const AtspiDriver::Element loginSwitch = atspi.waitFor(app, {}, QStringLiteral("Launch Tavikly at login"));
        QVERIFY(loginSwitch.isValid());
        QVERIFY(!QFile::exists(entry));
        QVERIFY(atspi.click(loginSwitch));
        QVERIFY2(AtspiDriver::waitUntil([&] { return QFile::exists(entry); }), qPrintable(entry));
        QVERIFY(atspi.click(loginSwitch));
        QVERIFY2(AtspiDriver::waitUntil([&] { return !QFile::exists(entry); }), qPrintable(entry));
    }

    void laterStartShowsTheLastSection_data()
    {
        QTest::addColumn<bool>("closed"); // the window closed, or behind another one
        QTest::newRow("window closed") << true;
        QTest::newRow("window behind another") << false;
    }

    void laterStartShowsTheLastSection()
    {
        QFETCH(bool, closed);
        DrivenApp driven;
        QVERIFY2(driven.start(QStringLiteral(TAVIKLY_LAUNCHER), {QStringLiteral("--skip-onboarding")}), qPrintable(driven.atspi.error()));
        X11Fixture &x11 = driven.x11;
        AtspiDriver &atspi = driven.atspi;
        const AtspiDriver::Element app = driven.app;
        const AtspiDriver::Element permissions = atspi.waitFor(app, QStringLiteral("list item"), QStringLiteral("Permissions"));
        QVERIFY(atspi.click(permissions));
        QVERIFY(AtspiDriver::waitUntil([&] { return atspi.isSelected(permissions); }));

        if (closed) {
            x11.sendToRoot(driven.window, "_NET_CLOSE_WINDOW", {XCB_CURRENT_TIME, 2, 0, 0, 0});
            QVERIFY(X11Fixture::waitFor([&] { return !x11.isViewable(driven.window); }));
        } else {
            X11Fixture::TestClientOptions options;
            options.title = QStringLiteral("In front");
            const xcb_window_t other = x11.startTestClient(options);
            QVERIFY(other != XCB_WINDOW_NONE);
            QVERIFY(x11.turnTo(other));
        }

        // The user runs "tavikly" again: the one running brings its window back.
        QProcess again;
        again.start(QStringLiteral(TAVIKLY_LAUNCHER), {});
        QVERIFY(again.waitForFinished(20000));
        QCOMPARE(again.exitCode(), 0);
        QVERIFY(X11Fixture::waitFor([&] { return x11.isViewable(driven.window) && x11.activeWindow() == driven.window; }));

        // Fronted after the application chose the page: what it shows now is what it chose.
        const AtspiDriver::Element dashboard = atspi.find(app, QStringLiteral("list item"), QStringLiteral("Dashboard"));
        QVERIFY(dashboard.isValid());
        QVERIFY(atspi.isSelected(permissions));
        QVERIFY(!atspi.isSelected(dashboard));
    }
};

QTEST_GUILESS_MAIN(MainWindowAtspiTest)
#include "MainWindowAtspiTest.moc"

