// SPDX-License-Identifier: GPL-3.0-or-later
#include "AppSettings.h"
#include "AtspiDriver.h"
#include "DrivenApp.h"
#include "PrivateXdgFolders.h"
#include "X11Fixture.h"

#include "defaults/JsonFileDefaults.h"

#include <QFile>
#include <QTemporaryDir>
#include <QRegularExpression>
#include <QTest>

// The dashboard of the built application walked over AT-SPI: a module turned on from the list
// of modules that are off becomes a tile, and its tile's switch turns it off again.
class DashboardAtspiTest : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_home;

    //! The on/off switch named \a name at or below \a root, whatever role name the bridge gives it.
    static AtspiDriver::Element findSwitch(const AtspiDriver &atspi, const AtspiDriver::Element &root, const QString &name)
    {
        for (const char *role : {"check box", "toggle button", "switch"}) {
            const AtspiDriver::Element found = atspi.find(root, QLatin1String(role), name);
            if (found.isValid())
                return found;
        }
        return {};
    }

    //! The name of the first element at or below \a root whose name ends with \a suffix; empty when none.
    //! The first name under \a root, depth first, that \a pattern matches whole.
    static QString nameMatching(const AtspiDriver &atspi, const AtspiDriver::Element &root, const QRegularExpression &pattern)
    {
        const QString name = atspi.name(root);
        if (pattern.match(name).hasMatch())
            return name;
        for (const AtspiDriver::Element &child : atspi.children(root)) {
            const QString found = nameMatching(atspi, child, pattern);
            if (!found.isEmpty())
                return found;
        }
        return {};
    }

private Q_SLOTS:
    void initTestCase()
    {
        if (!qEnvironmentVariableIsSet("TAVIK_TEST_SESSION"))
            QSKIP("starts the application, so it runs only inside scripts/test-session");
        QVERIFY(PrivateXdgFolders::use(m_home));
        qputenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
        // Only window management on, so the shelf waits in the list of modules that are off.
        JsonFileDefaults defaults;
        defaults.setStringArray(SettingsKeys::enabledModules, {QStringLiteral("windowManagement")});
        QVERIFY(defaults.synchronize());
    }

    void turnOnMakesATileAndItsSwitchTurnsItOff()
    {
        DrivenApp driven;
        QVERIFY2(driven.start(QStringLiteral(TAVIKLY_LAUNCHER), {QStringLiteral("--skip-onboarding")}), qPrintable(driven.atspi.error()));
        AtspiDriver &atspi = driven.atspi;
        const AtspiDriver::Element app = driven.app;

        const AtspiDriver::Element row = atspi.waitFor(app, {}, QStringLiteral("dashboard-available-shelf"));
        QVERIFY(row.isValid());
        // The window, its menu bar and the dashboard with its tiles are drawn without Qt Quick's
        // controls: a start loads neither their templates nor a style.
        QFile maps(QStringLiteral("/proc/%1/maps").arg(driven.x11.pid(driven.window)));
        QVERIFY(maps.open(QIODevice::ReadOnly));
        const QByteArray mapped = maps.readAll();
        QVERIFY(mapped.contains("libQt6Quick.so"));
        QVERIFY2(!mapped.contains("QuickTemplates2") && !mapped.contains("qtquickcontrols2"), mapped.constData());
        QVERIFY(!atspi.find(app, {}, QStringLiteral("dashboard-module-shelf")).isValid());
        const AtspiDriver::Element turnOn = atspi.find(row, QStringLiteral("push button"), QStringLiteral("Turn on"));
        QVERIFY(turnOn.isValid());
        QVERIFY(atspi.click(turnOn));

        const AtspiDriver::Element tile = atspi.waitFor(app, {}, QStringLiteral("dashboard-module-shelf"));
        QVERIFY(tile.isValid());
        QVERIFY(AtspiDriver::waitUntil([&] { return !atspi.find(app, {}, QStringLiteral("dashboard-available-shelf")).isValid(); }));
        // The shelf's page joined the sidebar.
        QVERIFY(atspi.waitFor(app, QStringLiteral("list item"), QStringLiteral("Shelf")).isValid());

        const AtspiDriver::Element toggle = findSwitch(atspi, tile, QStringLiteral("Tavikly Shelf"));
        QVERIFY(toggle.isValid());
        QVERIFY(atspi.click(toggle));
        QVERIFY(atspi.waitFor(app, {}, QStringLiteral("dashboard-available-shelf")).isValid());
        QVERIFY(AtspiDriver::waitUntil([&] { return !atspi.find(app, {}, QStringLiteral("dashboard-module-shelf")).isValid(); }));
    }

    // The switcher's tile counts the windows while the dashboard stays on screen.
    void aTileFollowsWhatItCounts()
    {
        JsonFileDefaults defaults;
        defaults.setStringArray(SettingsKeys::enabledModules, {QStringLiteral("windowSwitcher")});
        QVERIFY(defaults.synchronize());
        X11Fixture x11;
        QVERIFY(x11.isConnected());
        DrivenApp driven;
        QVERIFY2(driven.start(QStringLiteral(TAVIKLY_LAUNCHER), {QStringLiteral("--skip-onboarding")}), qPrintable(driven.atspi.error()));
        AtspiDriver &atspi = driven.atspi;
        const AtspiDriver::Element tile = atspi.waitFor(driven.app, {}, QStringLiteral("dashboard-module-windowSwitcher"));
        QVERIFY(tile.isValid());
        // "1 window", "2 windows": the count with its noun in the right number.
        const QRegularExpression count(QStringLiteral("^(\\d+) (window|windows)$"));
        const auto shown = [&] { return nameMatching(atspi, tile, count); };
        QVERIFY(AtspiDriver::waitUntil([&] { return !shown().isEmpty(); }));
        const int before = count.match(shown()).captured(1).toInt();
        QCOMPARE(count.match(shown()).captured(2), before == 1 ? QStringLiteral("window") : QStringLiteral("windows"));

        QVERIFY(x11.startXterm({QStringLiteral("-title"), QStringLiteral("First terminal")}) != XCB_WINDOW_NONE);
        QVERIFY(x11.startXterm({QStringLiteral("-title"), QStringLiteral("Second terminal")}) != XCB_WINDOW_NONE);
        QVERIFY2(AtspiDriver::waitUntil([&] { return shown() == QString::number(before + 2) + QStringLiteral(" windows"); }), qPrintable(shown()));
    }
};

QTEST_GUILESS_MAIN(DashboardAtspiTest)
#include "DashboardAtspiTest.moc"
