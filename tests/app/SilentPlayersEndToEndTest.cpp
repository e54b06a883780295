// SPDX-License-Identifier: GPL-3.0-or-later
#include "AppSettings.h"
#include "DrivenApp.h"
#include "FakeMprisPlayer.h"
#include "PrivateXdgFolders.h"
#include "SilentPlayers.h"

#include "defaults/JsonFileDefaults.h"

#include <QTemporaryDir>
#include <QTest>

using namespace std::chrono_literals;

// Players that hold their names on the session bus and never answer do not hide a real one: with
// three of them named before it, the real player's track shows in the pinned notch as a user
// opens it over accessibility.
class SilentPlayersEndToEndTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_home;

private Q_SLOTS:
    // Without the session variable the whole test case is skipped here, before any folder, setting
    // or window is touched.
    void initTestCase()
    {
        if (!qEnvironmentVariableIsSet("TAVIK_TEST_SESSION"))
            QSKIP("starts the application and real windows, so it runs only inside scripts/test-session");
        // Comes before any settings path is worked out, so that the standard path below resolves
        // inside the temporary home.
        QVERIFY(PrivateXdgFolders::use(m_home));
        // Set in this process's environment, which the application started later inherits.
        qputenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
        JsonFileDefaults defaults(JsonFileDefaults::standardPath());
        // Stops the test before anything is written if the path still lies outside the temporary
        // home.
        QVERIFY(defaults.path().startsWith(m_home.path()));
        AppSettings settings(defaults);
        settings.setEnabledModules({ModuleID(QStringLiteral("vesk")), ModuleID(QStringLiteral("media"))});
        // The application is another process and reads these settings from the file, so they must
        // be on disk before it starts.
        QVERIFY(defaults.synchronize());
    }

    void theRealPlayerShowsBesideSilentOnes()
    {
        SilentPlayers silent;
        // The silent names are taken first, and "aaa_" also sorts ahead of "tavik_beside_silent",
        // so the real player comes last by start and by name.
        QVERIFY2(silent.start({QStringLiteral("aaa_silent_1"), QStringLiteral("aaa_silent_2"), QStringLiteral("aaa_silent_3")}),
                 "the silent players could not take their names");
        FakeMprisPlayer player(QStringLiteral("tavik_beside_silent"), QStringLiteral("tavik-beside-silent-player"));
        player.setTrack(QStringLiteral("Heard beside the silent"), {QStringLiteral("Band")}, {}, 180'000'000);
        player.setStatus(QStringLiteral("Playing"));
        QVERIFY(player.start());

        DrivenApp driven;
        QVERIFY2(driven.start(QStringLiteral(TAVIKLY_LAUNCHER), {QStringLiteral("--skip-onboarding")}), qPrintable(driven.atspi.error()));
        AtspiDriver &atspi = driven.atspi;
        AtspiDriver::Element open;
        // The notch is looked up afresh on each try, and the assignment inside the condition keeps
        // the button found for the press below.
        QVERIFY(AtspiDriver::waitUntil(
            [&] { return (open = atspi.find(driven.notch(), QStringLiteral("push button"), QStringLiteral("Open Tavikly Notch"))).isValid(); }));
        QVERIFY(atspi.doAction(open, QStringLiteral("Press")));
        // The track's title is expected as a button's name, so a match shows that the real
        // player's data reached the notch.
        QVERIFY2(atspi.waitFor(driven.notch(), QStringLiteral("push button"), QStringLiteral("Heard beside the silent")).isValid(),
                 "the real player's track did not show in the notch");
    }
};

QTEST_MAIN(SilentPlayersEndToEndTest)
#include "SilentPlayersEndToEndTest.moc"
