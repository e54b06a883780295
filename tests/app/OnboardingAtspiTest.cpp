// SPDX-License-Identifier: GPL-3.0-or-later
#include "AtspiDriver.h"
#include "DrivenApp.h"
#include "PrivateXdgFolders.h"
#include "X11Fixture.h"
#include "XTestKeyboard.h"

#include "defaults/JsonFileDefaults.h"

#include <QDBusConnection>
#include <QFile>
#include <QFont>
#include <QFontMetricsF>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <X11/keysym.h>

#include <cmath>

// A first start of the built application walked as a user with an assistive technology would:
// setup's four pages, "Start Using Tavikly" by Return, then the main navigation, and what the
// choices left in the user's folders.
class OnboardingAtspiTest : public QObject
{
    Q_OBJECT

private:
    // Empty folders for every start: each test is a first start.
    std::unique_ptr<QTemporaryDir> m_home;

    [[nodiscard]] QString configPath(const QString &relative) const
    {
        return m_home->filePath(QStringLiteral("xdg_config_home/") + relative);
    }

    //! Clicks "Continue" and waits for the footer to read \a next.
    static bool proceed(const AtspiDriver &atspi, const AtspiDriver::Element &app, const QString &next)
    {
        const AtspiDriver::Element button = atspi.waitFor(app, QStringLiteral("push button"), QStringLiteral("Continue"));
        return atspi.click(button) && atspi.waitFor(app, {}, next).isValid();
    }

    //! The switch of an OnboardingToggleRow: the one element below \a row that can be checked.
    static AtspiDriver::Element switchIn(const AtspiDriver &atspi, const AtspiDriver::Element &row)
    {
        for (const AtspiDriver::Element &child : atspi.children(row)) {
            const QString role = atspi.roleName(child);
            if (role == QLatin1String("check box") || role == QLatin1String("toggle button") || role == QLatin1String("switch"))
                return child;
            if (const AtspiDriver::Element found = switchIn(atspi, child); found.isValid())
                return found;
        }
        return {};
    }

private Q_SLOTS:
    void initTestCase()
    {
        if (!qEnvironmentVariableIsSet("TAVIK_TEST_SESSION"))
            QSKIP("starts the application, so it runs only inside scripts/test-session");
        qputenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
    }

    void init()
    {
        m_home = std::make_unique<QTemporaryDir>();
        QVERIFY(PrivateXdgFolders::use(*m_home));
    }

    void firstStartWalksThroughSetup()
    {
        DrivenApp driven;
        QVERIFY2(driven.start(QStringLiteral(TAVIKLY_LAUNCHER), {}), qPrintable(driven.atspi.error()));
        X11Fixture &x11 = driven.x11;
        const xcb_window_t window = driven.window;
        AtspiDriver &atspi = driven.atspi;
        const AtspiDriver::Element app = driven.app;

        QVERIFY(atspi.waitFor(app, {}, QStringLiteral("Step 1 of 4")).isValid());
        QVERIFY(!atspi.find(app, {}, QStringLiteral("Back")).isValid());
        QVERIFY(proceed(atspi, app, QStringLiteral("Step 2 of 4")));
        QVERIFY(proceed(atspi, app, QStringLiteral("Permission 1 of 1")));
        // The session's window manager gives Accessibility: granted, nothing to do.
        QVERIFY(atspi.waitFor(app, {}, QStringLiteral("Accessibility")).isValid());
        QVERIFY(atspi.waitFor(app, {}, QStringLiteral("Granted")).isValid());
        QVERIFY(!atspi.find(app, {}, QStringLiteral("Skip for now")).isValid());
        QVERIFY(proceed(atspi, app, QStringLiteral("Step 4 of 4")));
        QVERIFY(atspi.find(app, {}, QStringLiteral("Start Using Tavikly")).isValid());

        // Return is the last page's default action, but not under an open menu: the menu has the keys.
        XTestKeyboard keyboard;
        QVERIFY(keyboard.isConnected());
        QVERIFY(atspi.click(atspi.waitFor(app, {}, QStringLiteral("File"))));
        QVERIFY(atspi.waitFor(app, QStringLiteral("menu item"), QStringLiteral("Settings\u2026")).isValid());
        keyboard.tap({}, keyboard.keycode(XK_Return));
        keyboard.tap({}, keyboard.keycode(XK_Escape));
        QVERIFY(AtspiDriver::waitUntil([&] { return !atspi.find(app, QStringLiteral("menu item"), QStringLiteral("Settings\u2026")).isValid(); }));
        QVERIFY(atspi.find(app, {}, QStringLiteral("Start Using Tavikly")).isValid());
        keyboard.tap({}, keyboard.keycode(XK_Return));

        const AtspiDriver::Element dashboard = atspi.waitFor(app, QStringLiteral("list item"), QStringLiteral("Dashboard"));
        QVERIFY(dashboard.isValid());
        const AtspiDriver::Element settings = atspi.find(app, QStringLiteral("list item"), QStringLiteral("Settings"));
        QVERIFY(atspi.click(settings));
        QVERIFY(atspi.waitFor(app, {}, QStringLiteral("Launch Tavikly at login")).isValid());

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

    void laterStartOffersSetupsChoiceAndPressesOverAccessibility()
    {
        // A first start left before setup was finished.
        {
            DrivenApp first;
            QVERIFY2(first.start(QStringLiteral(TAVIKLY_LAUNCHER), {}), qPrintable(first.atspi.error()));
            QVERIFY(first.atspi.waitFor(first.app, {}, QStringLiteral("Step 1 of 4")).isValid());
        }

        DrivenApp driven;
        QVERIFY2(driven.start(QStringLiteral(TAVIKLY_LAUNCHER), {}), qPrintable(driven.atspi.error()));
        AtspiDriver &atspi = driven.atspi;
        const AtspiDriver::Element app = driven.app;
        QVERIFY(atspi.waitFor(app, {}, QStringLiteral("Step 1 of 4")).isValid());

        // "Continue" pressed as a screen reader or a switch device does: no pointer.
        const AtspiDriver::Element proceed = atspi.waitFor(app, QStringLiteral("push button"), QStringLiteral("Continue"));
        QVERIFY2(atspi.actionNames(proceed).contains(QStringLiteral("Press")), qPrintable(atspi.actionNames(proceed).join(u',')));
        QVERIFY(atspi.doAction(proceed, QStringLiteral("Press")));
        QVERIFY(atspi.waitFor(app, {}, QStringLiteral("Step 2 of 4")).isValid());

        // The switches that are on: setup's own choice, not every module.
        QStringList on;
        for (const char *module : {"windowManagement", "windowSwitcher", "clipboardHistory", "workspaces", "shelf", "vesk", "media", "calendar",
                                   "cameraMirror"}) {
            const AtspiDriver::Element row = atspi.find(app, {}, QStringLiteral("feature-") + QLatin1String(module));
            if (!row.isValid())
                continue; // a module whose switch shows only while the one it needs is on
            const AtspiDriver::Element toggle = switchIn(atspi, row);
            QVERIFY2(toggle.isValid(), module);
            if (atspi.isChecked(toggle))
                on.append(QLatin1String(module));
        }
        on.sort();
        QCOMPARE(on, (QStringList{"clipboardHistory", "media", "shelf", "vesk", "windowManagement"}));

        // A switch toggled over accessibility too: the window switcher joins the choice.
        const AtspiDriver::Element switcher = switchIn(atspi, atspi.find(app, {}, QStringLiteral("feature-windowSwitcher")));
        QVERIFY2(atspi.doAction(switcher, QStringLiteral("Toggle")) || atspi.doAction(switcher, QStringLiteral("Press")),
                 qPrintable(atspi.actionNames(switcher).join(u',')));
        QVERIFY(AtspiDriver::waitUntil([&] { return atspi.isChecked(switcher); }));
        // Its permission joins the steps (Accessibility, granted here, is passed by itself).
        QVERIFY(atspi.doAction(atspi.find(app, QStringLiteral("push button"), QStringLiteral("Continue")), QStringLiteral("Press")));
        QVERIFY(atspi.waitFor(app, QStringLiteral("label"), QStringLiteral("Screen Capture")).isValid());
    }

    // Setup moves past the granted steps before its permission page shows; the step shown first
    // has its pill as wide as its word ("Unavailable", never "Unava…").
    void firstStepShownHasItsWholeStateWord()
    {
        {
            JsonFileDefaults stored(configPath(QStringLiteral("com.zelmor.Tavik/defaults.json")));
            stored.setStringArray(QStringLiteral("enabledModules.v2"),
                                  {QStringLiteral("cameraMirror"), QStringLiteral("vesk"), QStringLiteral("windowManagement"),
                                   QStringLiteral("windowSwitcher")});
            stored.setBoolean(QStringLiteral("windowGestures.enabled.v1"), true);
        }
        DrivenApp driven;
        QVERIFY2(driven.start(QStringLiteral(TAVIKLY_LAUNCHER), {}), qPrintable(driven.atspi.error()));
        AtspiDriver &atspi = driven.atspi;
        const AtspiDriver::Element app = driven.app;

        QVERIFY(proceed(atspi, app, QStringLiteral("Step 2 of 4")));
        const AtspiDriver::Element button = atspi.waitFor(app, QStringLiteral("push button"), QStringLiteral("Continue"));
        QVERIFY(atspi.click(button));
        // No camera in the session: Camera is unavailable.
        const AtspiDriver::Element pill = atspi.waitFor(app, {}, QStringLiteral("Unavailable"));
        QVERIFY(pill.isValid());
        QFont font(QStringLiteral("Inter"));
        font.setPixelSize(11);
        font.setWeight(QFont::Medium);
        // The pill: 8 inside each end, a 10 wide symbol and 5 between it and the word.
        const double wanted = QFontMetricsF(font).horizontalAdvance(QStringLiteral("Unavailable")) + 31;
        QVERIFY(AtspiDriver::waitUntil([&] {
            const std::optional<QRect> frame = atspi.extents(pill);
            return frame && frame->width() >= std::floor(wanted) - 1;
        }));
    }

    void calendarRequestAsksInTheConsentBox()
    {
        // A calendar source on the session bus, as the desktop's calendar service would own it;
        // without one Calendar reads "Unavailable" and there is nothing to ask for.
        QDBusConnection bus = QDBusConnection::sessionBus();
        const QString source = QStringLiteral("org.gnome.evolution.dataserver.Calendar8");
        QVERIFY(bus.registerService(source));
        const auto releaseSource = qScopeGuard([&] { bus.unregisterService(source); });

        // Calendar chosen before, as after a run of setup whose choice was kept: setup starts from it.
        {
            JsonFileDefaults stored(configPath(QStringLiteral("com.zelmor.Tavik/defaults.json")));
            stored.setStringArray(QStringLiteral("enabledModules.v2"), {QStringLiteral("calendar"), QStringLiteral("vesk")});
        }
        DrivenApp driven;
        QVERIFY2(driven.start(QStringLiteral(TAVIKLY_LAUNCHER), {}), qPrintable(driven.atspi.error()));
        X11Fixture &x11 = driven.x11;
        const xcb_window_t window = driven.window;
        AtspiDriver &atspi = driven.atspi;
        const AtspiDriver::Element app = driven.app;

        QVERIFY(proceed(atspi, app, QStringLiteral("Step 2 of 4")));
        // Calendar is never asked for by itself.
        QVERIFY(proceed(atspi, app, QStringLiteral("Permission 1 of 1")));
        QVERIFY(atspi.waitFor(app, {}, QStringLiteral("Not requested")).isValid());
        const AtspiDriver::Element request = atspi.waitFor(app, QStringLiteral("push button"), QStringLiteral("Request Calendar"));
        QVERIFY(request.isValid());
        QVERIFY(atspi.click(request));

        // The consent box: a second window of the application with its title. The request first
        // brings the application forward and reads the calendar service, which a busy bus answers late.
        xcb_window_t box = XCB_WINDOW_NONE;
        QVERIFY(X11Fixture::waitFor([&] {
            for (xcb_window_t client : x11.clientList()) {
                if (client != window && x11.title(client) == QStringLiteral("Tavikly") && x11.isViewable(client))
                    box = client;
            }
            return box != XCB_WINDOW_NONE;
        }, std::chrono::seconds(30)));
        // A new window reaches the accessibility tree later than the screen, the more so on a busy
        // machine: the box gets a longer wait than the pages.
        // The box is searched on its own: a search from the application's root would first walk
        // the whole setup page, which on a busy machine takes longer than the wait.
        AtspiDriver::Element allow;
        AtspiDriver::waitUntil(
            [&] {
                for (const AtspiDriver::Element &top : atspi.children(app)) {
                    if (atspi.roleName(top) == QLatin1String("alert message"))
                        allow = atspi.find(top, QStringLiteral("push button"), QStringLiteral("Allow"));
                    if (allow.isValid())
                        return true;
                }
                return false;
            },
            std::chrono::seconds(30));
        QVERIFY(allow.isValid());
        QVERIFY(atspi.click(allow));
        QVERIFY(X11Fixture::waitFor([&] { return !x11.isViewable(box); }));

        // The pill shows what the service reads now: allowed, with a source there.
        QVERIFY(AtspiDriver::waitUntil([&] { return !atspi.find(app, {}, QStringLiteral("Not requested")).isValid(); }));
        QVERIFY(atspi.waitFor(app, {}, QStringLiteral("Granted")).isValid());
        QVERIFY(!atspi.find(app, QStringLiteral("push button"), QStringLiteral("Skip for now")).isValid());
    }
};

QTEST_MAIN(OnboardingAtspiTest)
#include "OnboardingAtspiTest.moc"
