// SPDX-License-Identifier: GPL-3.0-or-later
#include "AtspiDriver.h"
#include "DrivenApp.h"
#include "PrivateXdgFolders.h"
#include "SessionKeyring.h"
#include "StoredClipboardEntries.h"


#include <QTemporaryDir>
#include <QTest>

using namespace SessionKeyring;

// The clipboard page of the built application, started with the login keyring locked, walked
// over AT-SPI: the page says how many stored entries wait and offers "Try Again"; unlocking the
// keyring over D-Bus brings them back without a restart.
class ClipboardLockedAtspiTest : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_home;

private Q_SLOTS:
    void initTestCase()
    {
        if (!qEnvironmentVariableIsSet("TAVIK_TEST_SESSION"))
            QSKIP("starts the application and locks the keyring, so it runs only inside scripts/test-session");
        registerTypes();
        QVERIFY(PrivateXdgFolders::use(m_home));
        qputenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
        // Three entries stored as the application stores copies, under the session keyring's key.
        QVERIFY(storeClipboardEntries({QStringLiteral("First entry"), QStringLiteral("Second entry"), QStringLiteral("Third entry")}));
    }

    void cleanup()
    {
        // The keyring is left unlocked and no prompt up, whatever happened.
        if (promptIsUp()) {
            PromptDismisser dismisser;
            QVERIFY(waitForPrompt(false));
        }
        const QDBusObjectPath collection = defaultCollection();
        if (isLocked(collection))
            QVERIFY(unlock(collection));
    }

    void lockedEntriesComeBackWhenTheKeyringIsUnlocked()
    {
        const QDBusObjectPath collection = defaultCollection();
        QVERIFY(lock(collection));

        DrivenApp driven;
        QVERIFY2(driven.start(QStringLiteral(TAVIKLY_LAUNCHER), {QStringLiteral("--skip-onboarding")}), qPrintable(driven.atspi.error()));
        AtspiDriver &atspi = driven.atspi;
        const AtspiDriver::Element app = driven.app;
        // The application asks for the unlock. The prompt takes the pointer and the keyboard, so
        // the user cancels it before going to the page.
        QVERIFY(waitForPrompt(true));
        {
            PromptDismisser dismisser;
            QVERIFY(waitForPrompt(false));
        }

        const AtspiDriver::Element section = atspi.waitFor(app, QStringLiteral("list item"), QStringLiteral("Clipboard"));
        QVERIFY(section.isValid());
        QVERIFY(atspi.click(section));
        QVERIFY2(atspi.waitFor(app, {}, QStringLiteral("Keyring Locked")).isValid(),
                 qPrintable(atspi.find(app, {}, QStringLiteral("Nothing copied yet")).isValid() ? QStringLiteral("empty page") : QStringLiteral("no page")));
        QVERIFY(atspi.waitFor(app, {}, QStringLiteral("3 saved items wait for the keyring to be unlocked.")).isValid());
        QVERIFY(atspi.find(app, QStringLiteral("push button"), QStringLiteral("Try Again")).isValid());
        QVERIFY(!atspi.find(app, {}, QStringLiteral("Nothing copied yet")).isValid());
        QVERIFY(!atspi.find(app, QStringLiteral("list item"), QStringLiteral("Third entry")).isValid());

        QVERIFY(unlock(collection));
        QVERIFY(atspi.waitFor(app, QStringLiteral("list item"), QStringLiteral("Third entry")).isValid());
        QVERIFY(atspi.find(app, QStringLiteral("list item"), QStringLiteral("First entry")).isValid());
        QVERIFY(atspi.waitFor(app, {}, QStringLiteral("Monitoring")).isValid());
        // The page may have asked again; that prompt, no longer needed, is the user's to cancel,
        // which leaves the keyring open.
        {
            PromptDismisser dismisser;
            QVERIFY(waitForPrompt(false));
        }
        QVERIFY(!isLocked(collection));
        QVERIFY(atspi.find(app, QStringLiteral("list item"), QStringLiteral("Third entry")).isValid());
    }
};

QTEST_GUILESS_MAIN(ClipboardLockedAtspiTest)
#include "ClipboardLockedAtspiTest.moc"
