// SPDX-License-Identifier: GPL-3.0-or-later
#include "AtspiDriver.h"
#include "PrivateXdgFolders.h"
#include "X11Fixture.h"
#include "XTestKeyboard.h"

#include "defaults/JsonFileDefaults.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <X11/keysym.h>

// A first start of the built application walked as a user with an assistive technology would:
// setup's four pages, "Start Using Tavikly" by Return, then the main navigation, and what the
// choices left in the user's folders.
class OnboardingAtspiTest : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_home;

    [[nodiscard]] QString configPath(const QString &relative) const
    {
        return m_home.filePath(QStringLiteral("xdg_config_home/") + relative);
    }

private Q_SLOTS:
    void initTestCase()
    {
        if (!qEnvironmentVariableIsSet("TAVIK_TEST_SESSION"))
            QSKIP("starts the application, so it runs only inside scripts/test-session");
        QVERIFY(PrivateXdgFolders::use(m_home));
        qputenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
    }

    void firstStartWalksThroughSetup()
    {
        X11Fixture x11;
        const xcb_window_t window = x11.startClient(QStringLiteral(TAVIKLY_LAUNCHER), {});
        QVERIFY(window != XCB_WINDOW_NONE);

        AtspiDriver atspi;
        QVERIFY2(atspi.isConnected(), qPrintable(atspi.error()));
        const AtspiDriver::Element app = atspi.application(QStringLiteral("Tavikly"));
        QVERIFY(app.isValid());

        QVERIFY(atspi.waitFor(app, {}, QStringLiteral("Step 1 of 4")).isValid());
        QVERIFY(!atspi.find(app, {}, QStringLiteral("Back")).isValid());
        for (const char *next : {"Step 2 of 4", "Permission 1 of 1", "Step 4 of 4"}) {
            const AtspiDriver::Element proceed = atspi.waitFor(app, {}, QStringLiteral("Continue"));
            QVERIFY(atspi.click(proceed));
            QVERIFY2(atspi.waitFor(app, {}, QLatin1String(next)).isValid(), next);
        }
        QVERIFY(atspi.find(app, {}, QStringLiteral("Start Using Tavikly")).isValid());

        // Return is the last page's default action.
        XTestKeyboard keyboard;
        QVERIFY(keyboard.isConnected());
        keyboard.tap({}, keyboard.keycode(XK_Return));

        const AtspiDriver::Element dashboard = atspi.waitFor(app, QStringLiteral("list item"), QStringLiteral("Dashboard"));
        QVERIFY(dashboard.isValid());
        const AtspiDriver::Element settings = atspi.find(app, QStringLiteral("list item"), QStringLiteral("Settings"));
        QVERIFY(atspi.click(settings));
        QVERIFY(atspi.waitFor(app, {}, QStringLiteral("Run Tavikly links without asking")).isValid());

        const QString defaultsPath = configPath(QStringLiteral("com.zelmor.Tavik/defaults.json"));
        QVERIFY(X11Fixture::waitFor([&] {
            JsonFileDefaults stored(defaultsPath, JsonFileDefaults::Access::readOnly);
            return stored.boolean(QStringLiteral("didCompleteOnboarding")).value_or(false);
        }));
        JsonFileDefaults stored(defaultsPath, JsonFileDefaults::Access::readOnly);
        QStringList modules = stored.stringArray(QStringLiteral("enabledModules.v2")).value_or(QStringList());
        modules.sort();
        QCOMPARE(modules, (QStringList{"clipboardHistory", "media", "shelf", "vesk", "windowManagement"}));
        QVERIFY(QFile::exists(configPath(QStringLiteral("autostart/com.zelmor.Tavik.desktop"))));

        const std::optional<X11Fixture::NormalHints> hints = x11.normalHints(window);
        QVERIFY(hints && hints->minSize);
        QCOMPARE(*hints->minSize, QSize(1020, 680));
    }
};

QTEST_GUILESS_MAIN(OnboardingAtspiTest)
#include "OnboardingAtspiTest.moc"
