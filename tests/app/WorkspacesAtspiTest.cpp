// SPDX-License-Identifier: GPL-3.0-or-later
#include "AppSettings.h"
#include "AtspiDriver.h"
#include "DrivenApp.h"
#include "PrivateXdgFolders.h"
#include "X11Fixture.h"
#include "XTestKeyboard.h"

#include "defaults/JsonFileDefaults.h"

#include <QTemporaryDir>
#include <QTest>

// The workspaces page of the built application walked over AT-SPI: reached from the sidebar, a
// workspace made through the new-workspace sheet is listed, selected and shown in the editor.
class WorkspacesAtspiTest : public QObject
{
    Q_OBJECT

private:
    // A member rather than a local, so the folder outlives each test function; QTemporaryDir
    // deletes it with the test object.
    QTemporaryDir m_home;

    // Each character is looked up as a keysym, which works for plain ASCII because its keysyms
    // equal the character codes ('f' is 0x66). The keys go wherever the keyboard focus is, so the
    // caller clicks the field first.
    static void type(const char *text)
    {
        XTestKeyboard keyboard;
        for (const char *c = text; *c; ++c) {
            const xcb_keycode_t key = keyboard.keycode(uint32_t(*c));
            QVERIFY(key != 0);
            keyboard.tap({}, key);
        }
    }

private Q_SLOTS:
    void initTestCase()
    {
        // A skip raised in initTestCase skips the test functions too, so nothing is launched
        // outside the session script.
        if (!qEnvironmentVariableIsSet("TAVIK_TEST_SESSION"))
            QSKIP("starts the application, so it runs only inside scripts/test-session");
        // The private folders come first, before the defaults below are made and the application
        // starts.
        QVERIFY(PrivateXdgFolders::use(m_home));
        qputenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
        JsonFileDefaults defaults;
        defaults.setStringArray(SettingsKeys::enabledModules, {QStringLiteral("workspaces")});
        // Written out now, because the application is started separately and has to find the
        // module list in the file.
        QVERIFY(defaults.synchronize());
    }

    void newWorkspaceFromThePage()
    {
        DrivenApp driven;
        QVERIFY2(driven.start(QStringLiteral(TAVIKLY_LAUNCHER), {QStringLiteral("--skip-onboarding")}), qPrintable(driven.atspi.error()));
        AtspiDriver &atspi = driven.atspi;
        const AtspiDriver::Element app = driven.app;

        // The sidebar names the section as its page does.
        const AtspiDriver::Element section = atspi.waitFor(app, QStringLiteral("list item"), QStringLiteral("Workspaces"));
        QVERIFY(section.isValid());
        QVERIFY(atspi.click(section));
        QVERIFY(atspi.waitFor(app, QStringLiteral("heading"), QStringLiteral("Workspaces")).isValid());
        const AtspiDriver::Element newButton = atspi.waitFor(app, QStringLiteral("push button"), QStringLiteral("New Workspace"));
        QVERIFY(newButton.isValid());
        QVERIFY(atspi.click(newButton));

        // No role is given here: the field is looked up by its name alone.
        const AtspiDriver::Element name = atspi.waitFor(app, {}, QStringLiteral("new-workspace-name"));
        QVERIFY(name.isValid());
        QVERIFY(atspi.click(name));
        type("focus");
        const AtspiDriver::Element create = atspi.waitFor(app, QStringLiteral("push button"), QStringLiteral("Create"));
        QVERIFY(create.isValid());
        QVERIFY(atspi.click(create));

        // Listed, and shown in the editor at once.
        QVERIFY(atspi.waitFor(app, QStringLiteral("list item"), QStringLiteral("focus")).isValid());
        QVERIFY(atspi.waitFor(app, {}, QStringLiteral("workspace-name")).isValid());
        QVERIFY(atspi.waitFor(app, {}, QStringLiteral("add-website")).isValid());
        // The sheet need not be gone as soon as the click returns, so its absence is polled for.
        QVERIFY(AtspiDriver::waitUntil([&] { return !atspi.find(app, {}, QStringLiteral("new-workspace-name")).isValid(); }));
    }
};

// The test process needs no GUI application object, since the windows belong to the launched
// application.
QTEST_GUILESS_MAIN(WorkspacesAtspiTest)
#include "WorkspacesAtspiTest.moc"
