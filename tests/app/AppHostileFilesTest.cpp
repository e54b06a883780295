// SPDX-License-Identifier: GPL-3.0-or-later
#include "HostileFiles.h"
#include "X11Fixture.h"
#include "PrivateXdgFolders.h"
#include "XTestKeyboard.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>


// The built application started as a user starts it, with FIFOs where it reads its settings,
// its main window's place and a desktop entry: it starts all the same and answers a link.
class AppHostileFilesTest : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_home;

private Q_SLOTS:
    void initTestCase()
    {
        if (!qEnvironmentVariableIsSet("TAVIK_TEST_SESSION"))
            QSKIP("starts the application and real windows, so it runs only inside scripts/test-session");
        QVERIFY(PrivateXdgFolders::use(m_home));
    }

    void startsAndAnswersALinkPastFifos()
    {
        const QStringList paths{
            m_home.filePath(QStringLiteral("xdg_config_home/com.zelmor.Tavik/defaults.json")),
            m_home.filePath(QStringLiteral("xdg_state_home/com.zelmor.Tavik/main-window.json")),
            m_home.filePath(QStringLiteral("xdg_data_home/applications/org.example.Fifo.desktop")),
        };
        // The settings linked to a FIFO, as a dotfile repository might link them; the others bare.
        QVERIFY(HostileFiles::make(HostileFiles::Kind::fifoLink, paths.at(0)));
        QVERIFY(HostileFiles::make(HostileFiles::Kind::fifo, paths.at(1)));
        QVERIFY(HostileFiles::make(HostileFiles::Kind::fifoLink, paths.at(2)));
        QStringList before;
        for (const QString &path : paths)
            before << HostileFiles::snapshot(path);

        X11Fixture x11;
        const xcb_window_t app = x11.startClient(QStringLiteral(TAVIKLY_LAUNCHER), {QStringLiteral("--skip-onboarding")});
        QVERIFY(app != XCB_WINDOW_NONE);
        QCOMPARE(x11.title(app), QStringLiteral("Tavikly"));

        // The settings could not be read, so the link is put to the user: the alert is the
        // running application's answer.
        QProcess second;
        second.setProcessChannelMode(QProcess::ForwardedChannels);
        second.start(QStringLiteral(TAVIKLY_LAUNCHER), {QStringLiteral("tavikly://action/leftHalf")});
        QVERIFY(second.waitForFinished(10000));
        QCOMPARE(second.exitCode(), 0);
        xcb_window_t alert = XCB_WINDOW_NONE;
        QVERIFY(X11Fixture::waitFor([&] {
            alert = x11.findWindowByTitle(QStringLiteral("Allow this Tavikly link?"));
            return alert != XCB_WINDOW_NONE && x11.isViewable(alert) && x11.activeWindow() == alert;
        }));

        // Escape is the alert's "Cancel".
        constexpr xcb_keysym_t escapeKeysym = 0xff1b;
        XTestKeyboard keyboard;
        const xcb_keycode_t escape = keyboard.keycode(escapeKeysym);
        QVERIFY(escape != 0);
        keyboard.tap({}, escape);
        QVERIFY(X11Fixture::waitFor([&] { return x11.findWindowByTitle(QStringLiteral("Allow this Tavikly link?")) == XCB_WINDOW_NONE; }));

        x11.stopClients();
        // The settings and the entry stay as they were. (The window's place is the application's
        // own file: a save once the window settles may replace what was there.)
        QCOMPARE(HostileFiles::snapshot(paths.at(0)), before.at(0));
        QCOMPARE(HostileFiles::snapshot(paths.at(2)), before.at(2));
    }
};

QTEST_MAIN(AppHostileFilesTest)
#include "AppHostileFilesTest.moc"
