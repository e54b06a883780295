// SPDX-License-Identifier: GPL-3.0-or-later
#include "AtspiDriver.h"
#include "DrivenApp.h"
#include "X11Fixture.h"
#include "PrivateXdgFolders.h"

#include <QDir>
#include <QFile>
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
};

QTEST_GUILESS_MAIN(MainWindowAtspiTest)
#include "MainWindowAtspiTest.moc"

