// SPDX-License-Identifier: GPL-3.0-or-later
#include "AtspiDriver.h"
#include "DrivenApp.h"
#include "X11Fixture.h"
#include "PrivateXdgFolders.h"
#include "RunProgram.h"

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

        // The switch, not the label beside it, which reads the same.
        const AtspiDriver::Element loginSwitch = atspi.waitFor(app, QStringLiteral("check box"), QStringLiteral("Launch Tavikly at login"));
        QVERIFY(loginSwitch.isValid());
        QVERIFY(!QFile::exists(entry));
        QVERIFY(atspi.click(loginSwitch));
        QVERIFY2(AtspiDriver::waitUntil([&] { return QFile::exists(entry); }), qPrintable(entry));
        QVERIFY(atspi.click(loginSwitch));
        QVERIFY2(AtspiDriver::waitUntil([&] { return !QFile::exists(entry); }), qPrintable(entry));
    }

    void fileMenuOpensWhereClickedAndSettingsOnThatMonitor_data()
    {
        QTest::addColumn<QPoint>("windowAt"); // where the main window is moved first; (0,0): where it opened
        QTest::addColumn<bool>("pointer"); // pressed with the pointer, else over accessibility
        QTest::newRow("first monitor, pointer") << QPoint() << true;
        QTest::newRow("second monitor, pointer") << QPoint(1980, 60) << true;
        QTest::newRow("first monitor, low, pointer") << QPoint(300, 640) << true;
        QTest::newRow("second monitor, accessibility") << QPoint(1980, 60) << false;
    }

    void fileMenuOpensWhereClickedAndSettingsOnThatMonitor()
    {
        QFETCH(QPoint, windowAt);
        QFETCH(bool, pointer);
        DrivenApp driven;
        QVERIFY2(driven.start(QStringLiteral(TAVIKLY_LAUNCHER), {QStringLiteral("--skip-onboarding")}), qPrintable(driven.atspi.error()));
        X11Fixture &x11 = driven.x11;
        AtspiDriver &atspi = driven.atspi;
        const AtspiDriver::Element app = driven.app;
        if (!windowAt.isNull()) {
            // Moved by the user (here through the window manager, as a pager would).
            QCOMPARE(runProgram(QStringLiteral("wmctrl"), {QStringLiteral("-i"), QStringLiteral("-r"), QStringLiteral("0x%1").arg(driven.window, 0, 16),
                                                    QStringLiteral("-e"), QStringLiteral("0,%1,%2,-1,-1").arg(windowAt.x()).arg(windowAt.y())}),
                     0);
            QVERIFY(X11Fixture::waitFor([&] { return (x11.frame(driven.window)->topLeft() - windowAt).manhattanLength() < 40; }));
        }
        const QRect window = *x11.frame(driven.window);

        const AtspiDriver::Element file = atspi.waitFor(app, {}, QStringLiteral("File"));
        QVERIFY(file.isValid());
        // Over accessibility, by the first action, which a screen reader runs as the default.
        QVERIFY(pointer ? atspi.click(file) : atspi.doAction(file, atspi.actionNames(file).value(0)));
        // Its items show below the title, inside the window.
        const AtspiDriver::Element settings = atspi.waitFor(app, QStringLiteral("menu item"), QStringLiteral("Settings\u2026"));
        QVERIFY(settings.isValid());
        QVERIFY(atspi.waitFor(app, QStringLiteral("menu item"), QStringLiteral("Quit Tavikly")).isValid());
        // Read until both agree: just after the move, the title's place may still be the old one.
        QRect title;
        QRect item;
        AtspiDriver::waitUntil([&] {
            title = atspi.extents(file).value_or(QRect());
            item = atspi.extents(settings).value_or(QRect());
            return item.top() >= title.bottom() && item.left() >= title.left() - 4 && window.contains(item);
        });
        QVERIFY2(item.top() >= title.bottom() && item.left() >= title.left() - 4 && window.contains(item),
                 qPrintable(QStringLiteral("File at %1,%2, Settings at %3,%4").arg(title.x()).arg(title.y()).arg(item.x()).arg(item.y())));

        QVERIFY(pointer ? atspi.click(settings) : atspi.doAction(settings, atspi.actionNames(settings).value(0)));
        xcb_window_t settingsWindow = XCB_WINDOW_NONE;
        QVERIFY(X11Fixture::waitFor([&] {
            settingsWindow = x11.findWindowByTitle(QStringLiteral("Tavikly Settings"));
            return settingsWindow != XCB_WINDOW_NONE && x11.isViewable(settingsWindow) && x11.frameExtents(settingsWindow);
        }));
        // Wholly on one monitor: that of the main window it was asked from (with the pointer, the
        // one holding the pointer too; over accessibility the pointer stays wherever it was).
        const QPoint asked = window.center();
        QList<X11Fixture::Monitor> monitors = x11.monitors();
        const auto holding = std::find_if(monitors.cbegin(), monitors.cend(), [&](const X11Fixture::Monitor &m) { return m.geometry.contains(asked); });
        QVERIFY(holding != monitors.cend());
        QVERIFY(X11Fixture::waitFor([&] { return x11.frame(settingsWindow) && holding->geometry.contains(*x11.frame(settingsWindow)); }));
        // And there it stays: no later move of the window manager's takes it off.
        QCOMPARE(x11.clientGeometry(settingsWindow)->size(), QSize(720, 680));
    }

    void fileMenuQuitsByItsFirstAction_data()
    {
        QTest::addColumn<QString>("section");
        QTest::newRow("dashboard") << QString();
        QTest::newRow("clipboard") << QStringLiteral("Clipboard");
        QTest::newRow("settings") << QStringLiteral("Settings");
    }

    // "Quit Tavikly" run by its first action, as a screen reader's default, ends the application,
    // whichever section shows.
    void fileMenuQuitsByItsFirstAction()
    {
        QFETCH(QString, section);
        DrivenApp driven;
        QVERIFY2(driven.start(QStringLiteral(TAVIKLY_LAUNCHER), {QStringLiteral("--skip-onboarding")}), qPrintable(driven.atspi.error()));
        AtspiDriver &atspi = driven.atspi;
        const qint64 pid = driven.x11.pid(driven.window);
        if (!section.isEmpty())
            QVERIFY(atspi.click(atspi.waitFor(driven.app, QStringLiteral("list item"), section)));
        const AtspiDriver::Element file = atspi.waitFor(driven.app, {}, QStringLiteral("File"));
        QVERIFY(file.isValid());
        QCOMPARE(atspi.actionNames(file).value(0), QStringLiteral("Press"));
        QVERIFY(atspi.doAction(file, QStringLiteral("Press")));
        const AtspiDriver::Element quit = atspi.waitFor(driven.app, QStringLiteral("menu item"), QStringLiteral("Quit Tavikly"));
        QVERIFY(quit.isValid());
        QCOMPARE(atspi.actionNames(quit).value(0), QStringLiteral("Press"));
        atspi.doAction(quit, QStringLiteral("Press"));
        QVERIFY(X11Fixture::waitFor([&] { return driven.x11.findWindowByPid(pid) == XCB_WINDOW_NONE; }));
        // It ends as a program should: its windows and engine torn down, nothing crashing on the way.
        QString why;
        QVERIFY2(driven.x11.waitForCleanExit(pid, &why), qPrintable(why));
    }

    // The Appearance segment "Dark" pressed by its first action, as a screen reader's default, is
    // the one chosen: shown alone and kept for the next start.
    void appearanceSegmentByItsFirstActionIsChosenAndKept()
    {
        for (const bool restarted : {false, true}) {
            DrivenApp driven;
            QVERIFY2(driven.start(QStringLiteral(TAVIKLY_LAUNCHER), {QStringLiteral("--skip-onboarding")}),
                     qPrintable(driven.atspi.error()));
            AtspiDriver &atspi = driven.atspi;
            QVERIFY(atspi.click(atspi.waitFor(driven.app, QStringLiteral("list item"), QStringLiteral("Settings"))));
            const AtspiDriver::Element dark = atspi.waitFor(driven.app, {}, QStringLiteral("Dark"));
            const AtspiDriver::Element system = atspi.find(driven.app, {}, QStringLiteral("System"));
            QVERIFY(dark.isValid() && system.isValid());
            if (!restarted) {
                QVERIFY(atspi.isChecked(system) && !atspi.isChecked(dark));
                QVERIFY(atspi.doAction(dark, atspi.actionNames(dark).value(0)));
            }
            QVERIFY2(AtspiDriver::waitUntil([&] { return atspi.isChecked(dark) && !atspi.isChecked(system); }),
                     restarted ? "after a new start" : "after the press");
        }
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

