// SPDX-License-Identifier: GPL-3.0-or-later
#include "AppSettings.h"
#include "AtspiDriver.h"
#include "ModuleCatalog.h"
#include "RealWindowManagement.h"
#include "RectTesting.h"
#include "WindowAction.h"
#include "WindowManagerService.h"
#include "X11Fixture.h"

#include "defaults/JsonFileDefaults.h"
#include "PrivateXdgFolders.h"
#include "XTestKeyboard.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>


namespace
{
constexpr double gap = AppSettings::defaultWindowGap;
constexpr uint32_t escapeKeysym = 0xff1b;
constexpr uint32_t tabKeysym = 0xff09;
constexpr uint32_t spaceKeysym = 0x0020;
const QString alertTitle = QStringLiteral("Allow this Tavikly link?");
} // namespace

// The application as a user meets it, in the test session: `tavikly` started, an xterm
// focused, and `tavikly tavikly://action/leftHalf` run from a second process (or opened through
// the desktop entry by GIO).
class AppLinkEndToEndTest : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_home;

    //! The defaults the application under test starts with, written through its own store.
    void writeDefaults(bool allowWithoutAsking, const QSet<ModuleID> &modules = {ModuleID(QStringLiteral("windowManagement"))})
    {
        JsonFileDefaults defaults(JsonFileDefaults::standardPath());
        QVERIFY(defaults.path().startsWith(m_home.path()));
        AppSettings settings(defaults);
        settings.setEnabledModules(modules);
        settings.setAllowExternalURLCommands(allowWithoutAsking);
        QVERIFY(defaults.synchronize());
    }

    //! Starts Tavikly past onboarding and a focused xterm; returns the xterm.
    xcb_window_t startTaviklyAndXterm(X11Fixture &x11)
    {
        const xcb_window_t app = x11.startClient(QStringLiteral(TAVIKLY_LAUNCHER), {QStringLiteral("--skip-onboarding")});
        if (app == XCB_WINDOW_NONE || x11.title(app) != QLatin1String("Tavikly"))
            return XCB_WINDOW_NONE;
        // The terminal comes after Tavikly has settled in front: on a busy machine Tavikly's own
        // activation can otherwise land after the terminal's and leave it behind.
        if (!X11Fixture::waitFor([&] { return x11.activeWindow() == app; }))
            return XCB_WINDOW_NONE;
        const xcb_window_t xterm = x11.startXterm({QStringLiteral("-title"), QStringLiteral("Linked terminal")});
        if (xterm == XCB_WINDOW_NONE || !x11.turnTo(xterm))
            return XCB_WINDOW_NONE;
        return xterm;
    }

    //! Runs `tavikly LINK` (or another opener) as a second process; its exit code, or -1 when it did not end.
    static int openLink(const QString &link, const QString &program = QStringLiteral(TAVIKLY_LAUNCHER), QStringList arguments = {})
    {
        QProcess second;
        second.setProcessChannelMode(QProcess::ForwardedChannels);
        second.start(program, arguments << link);
        if (!second.waitForFinished(10000) || second.exitStatus() != QProcess::NormalExit)
            return -1;
        return second.exitCode();
    }

    static void pressEscape() { pressKey(escapeKeysym); }

    /*!
     * "Allow Once": the alert's focus starts on "Cancel", its default button; Tab moves it on.
     * The keys wait until the application itself gave "Cancel" the focus: on a busy machine the
     * window manager can activate the alert well before the application has taken it in, and
     * keys typed then are lost.
     */
    static void pressAllowOnce(const AtspiDriver &atspi, qint64 pid)
    {
        const AtspiDriver::Element app = atspi.applicationOf(pid);
        QVERIFY(app.isValid());
        QVERIFY(AtspiDriver::waitUntil([&] {
            const AtspiDriver::Element cancel = atspi.find(app, QStringLiteral("push button"), QStringLiteral("Cancel"));
            return cancel.isValid() && atspi.isFocused(cancel);
        }));
        // On a loaded machine a key can reach the alert before its focus moved; the press waits
        // until "Allow Once" has the focus, and Tab again if it never came.
        const auto allowFocused = [&] {
            const AtspiDriver::Element allow = atspi.find(app, QStringLiteral("push button"), QStringLiteral("Allow Once"));
            return allow.isValid() && atspi.isFocused(allow);
        };
        for (int attempt = 0; attempt < 3 && !allowFocused(); ++attempt) {
            pressKey(tabKeysym);
            AtspiDriver::waitUntil(allowFocused, std::chrono::seconds(3));
        }
        QVERIFY(allowFocused());
        pressKey(spaceKeysym);
    }

    //! Waits until an alert other than \a previous is shown and has the focus; returns it, or none.
    static xcb_window_t waitForAlert(X11Fixture &x11, xcb_window_t previous = XCB_WINDOW_NONE,
                                     std::chrono::milliseconds timeout = X11Fixture::defaultTimeout)
    {
        xcb_window_t alert = XCB_WINDOW_NONE;
        X11Fixture::waitFor(
            [&] {
                alert = x11.findWindowByTitle(alertTitle);
                return alert != XCB_WINDOW_NONE && alert != previous && x11.isViewable(alert) && x11.activeWindow() == alert;
            },
            timeout);
        return alert != previous && x11.activeWindow() == alert ? alert : xcb_window_t(XCB_WINDOW_NONE);
    }

    static void pressKey(uint32_t keysym)
    {
        XTestKeyboard keyboard;
        const xcb_keycode_t key = keyboard.keycode(keysym);
        QVERIFY(key != 0);
        keyboard.tap({}, key);
    }

private Q_SLOTS:
    void initTestCase()
    {
        if (!qEnvironmentVariableIsSet("TAVIK_TEST_SESSION"))
            QSKIP("starts the application and real windows, so it runs only inside scripts/test-session");
        // The application under test keeps its files here, apart from every other test's.
        QVERIFY(PrivateXdgFolders::use(m_home));
        // The desktop entry installed as a package installs it: the file, the handler cache that
        // update-desktop-database builds from its MimeType line, and its "tavikly" on the path.
        const QString applications = m_home.filePath(QStringLiteral("xdg_data_home/applications"));
        QVERIFY(QDir().mkpath(applications));
        const QString entryName = QStringLiteral("com.zelmor.Tavik.desktop");
        QVERIFY(QFile::copy(QStringLiteral(TAVIKLY_DESKTOP_ENTRY), applications + u'/' + entryName));
        QFile entry(QStringLiteral(TAVIKLY_DESKTOP_ENTRY));
        QVERIFY(entry.open(QIODevice::ReadOnly));
        QByteArray cache("[MIME Cache]\n");
        for (const QByteArray &line : entry.readAll().split('\n')) {
            if (!line.startsWith("MimeType="))
                continue;
            for (const QByteArray &type : line.mid(9).split(';')) {
                if (!type.isEmpty())
                    cache += type + '=' + entryName.toUtf8() + ";\n";
            }
        }
        QFile mimeCache(applications + QStringLiteral("/mimeinfo.cache"));
        QVERIFY(mimeCache.open(QIODevice::WriteOnly));
        mimeCache.write(cache);
        mimeCache.close();
        qputenv("PATH", QFileInfo(QStringLiteral(TAVIKLY_LAUNCHER)).absolutePath().toUtf8() + ':' + qgetenv("PATH"));
    }

    void allowedLinkSnapsTheFocusedWindow_data()
    {
        QTest::addColumn<QString>("opener");
        QTest::addColumn<QStringList>("openerArguments");
        QTest::newRow("tavikly LINK") << QStringLiteral(TAVIKLY_LAUNCHER) << QStringList();
        // GIO finds the scheme's handler among the installed desktop entries, as xdg-open does.
        QTest::newRow("gio open LINK") << QStringLiteral("gio") << QStringList{QStringLiteral("open")};
    }

    void allowedLinkSnapsTheFocusedWindow()
    {
        QFETCH(QString, opener);
        QFETCH(QStringList, openerArguments);
        if (opener == QLatin1String("gio") && QStandardPaths::findExecutable(opener).isEmpty())
            QSKIP("gio is not installed");
        writeDefaults(true);
        RealWindowManagement session;
        const xcb_window_t xterm = startTaviklyAndXterm(session.x11);
        QVERIFY(xterm != XCB_WINDOW_NONE);

        const Rect start = *session.frame(xterm);
        const std::optional<Rect> monitor = session.monitorFrame(xterm);
        QVERIFY(monitor);
        // openbox reserves no struts here, so the visible frame is the whole monitor.
        const Rect expected = targetFrame(WindowAction::leftHalf, *monitor, start, gap);
        const auto [toleranceX, toleranceY] = session.tolerance(xterm);

        QCOMPARE(openLink(QStringLiteral("tavikly://action/leftHalf"), opener, openerArguments), 0);
        QVERIFY2(X11Fixture::waitFor([&] {
                     const auto frame = session.frame(xterm);
                     return frame && WindowManagerService::framesMatch(*frame, expected, toleranceX, toleranceY);
                 }),
                 qPrintable(QStringLiteral("%1, expected %2").arg(frameText(session.frame(xterm)), frameText(expected))));
    }

    void allowedLinkLeavesTheSnappedWindowInFront()
    {
        // Every module, as Tavikly starts by default: the notch's windows are there too.
        writeDefaults(false, QSet<ModuleID>(ModuleCatalog::ids().cbegin(), ModuleCatalog::ids().cend()));
        RealWindowManagement session;
        AtspiDriver atspi;
        QVERIFY2(atspi.isConnected(), qPrintable(atspi.error()));
        qputenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
        // Tavikly settled in front first, as after a while of use; then the user turns to a terminal.
        const xcb_window_t mainWindow = session.x11.startClient(QStringLiteral(TAVIKLY_LAUNCHER), {QStringLiteral("--skip-onboarding")});
        QVERIFY(mainWindow != XCB_WINDOW_NONE);
        QVERIFY(X11Fixture::waitFor([&] { return session.x11.activeWindow() == mainWindow; }));
        // openbox focuses a new window as it maps it; a busy application handles that map later,
        // and with it asks to be activated. Settled means it has seen itself active.
        const AtspiDriver::Element app = atspi.applicationOf(session.x11.pid(mainWindow));
        QVERIFY(app.isValid());
        QVERIFY(AtspiDriver::waitUntil([&] {
            const AtspiDriver::Element frame = atspi.find(app, QStringLiteral("frame"), QStringLiteral("Tavikly"));
            return frame.isValid() && atspi.isActive(frame);
        }));
        const xcb_window_t xterm = session.x11.startXterm({QStringLiteral("-title"), QStringLiteral("Linked terminal")});
        QVERIFY(xterm != XCB_WINDOW_NONE);
        QVERIFY(session.x11.turnTo(xterm));
        // openbox raises the window it focuses in a step of its own.
        QVERIFY(X11Fixture::waitFor([&] { return session.x11.isStackedAbove(xterm, mainWindow); }));
        const QRect start = *session.x11.frame(xterm);
        // A user follows a link a while after turning to the terminal; within the first moments
        // openbox lets no other application take the focus, whatever it asks.
        QTest::qWait(1500);
        QVERIFY(session.x11.isStackedAbove(xterm, mainWindow));

        QCOMPARE(openLink(QStringLiteral("tavikly://action/leftHalf")), 0);
        const xcb_window_t alert = waitForAlert(session.x11);
        QVERIFY(alert != XCB_WINDOW_NONE);
        // Only the alert came forward.
        QVERIFY(session.x11.isStackedAbove(xterm, mainWindow));

        qunsetenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON");
        pressAllowOnce(atspi, session.x11.pid(mainWindow));
        if (QTest::currentTestFailed())
            return;
        QVERIFY(X11Fixture::waitFor([&] { return session.x11.findWindowByTitle(alertTitle) == XCB_WINDOW_NONE; }));
        QVERIFY(X11Fixture::waitFor([&] { return *session.x11.frame(xterm) != start; }));
        // The window acted on is in front and has the focus, and stays so.
        QVERIFY(X11Fixture::waitFor([&] { return session.x11.activeWindow() == xterm; }));
        QTest::qWait(500);
        QCOMPARE(session.x11.activeWindow(), xterm);
        QVERIFY(session.x11.isStackedAbove(xterm, mainWindow));
    }

    void floodOfLinksWhileTheAlertIsOpenIsBounded()
    {
        writeDefaults(false);
        RealWindowManagement session;
        // The application's diagnostics go to a file of the test's own.
        const QString log = m_home.filePath(QStringLiteral("flood.log"));
        const xcb_window_t app = session.x11.startClient(
            QStringLiteral("/bin/sh"),
            {QStringLiteral("-c"), QStringLiteral("exec \"$0\" --skip-onboarding 2>\"$1\""), QStringLiteral(TAVIKLY_LAUNCHER), log});
        QVERIFY(app != XCB_WINDOW_NONE);

        QCOMPARE(openLink(QStringLiteral("tavikly://command/navigate.settings")), 0);
        xcb_window_t alert = waitForAlert(session.x11);
        QVERIFY(alert != XCB_WINDOW_NONE);

        // One OpenURLs call with a thousand links, from a second launch.
        QStringList flood;
        for (int i = 0; i < 1000; ++i)
            flood << QStringLiteral("tavikly://command/navigate.permissions");
        QProcess second;
        second.setProcessChannelMode(QProcess::ForwardedChannels);
        second.start(QStringLiteral(TAVIKLY_LAUNCHER), flood);
        QVERIFY(second.waitForFinished(10000));
        QCOMPARE(second.exitCode(), 0);

        // The application still answers at once: a call that is not answered within a second fails.
        QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("com.zelmor.Tavik"), QStringLiteral("/com/zelmor/Tavik"),
                                                           QStringLiteral("com.zelmor.Tavik"), QStringLiteral("OpenURLs"));
        call << QStringList{QStringLiteral("tavikly://command/navigate.dashboard")};
        const QDBusMessage reply = QDBusConnection::sessionBus().call(call, QDBus::Block, 1000);
        QVERIFY2(reply.type() == QDBusMessage::ReplyMessage, qPrintable(reply.errorMessage()));

        // The links beyond sixteen were refused, each delivery with one line.
        QFile diagnostics(log);
        // Opened afresh on every look: a file left open would never be read again.
        QVERIFY(X11Fixture::waitFor([&] {
            const bool found = diagnostics.open(QIODevice::ReadOnly) && diagnostics.readAll().contains("Refused 1 of 1 links");
            diagnostics.close();
            return found;
        }));
        diagnostics.close();
        QVERIFY(diagnostics.open(QIODevice::ReadOnly));
        const QByteArray lines = diagnostics.readAll();
        QCOMPARE(lines.count("Refused 984 of 1000 links: at most 16 wait while one is put to the user"), 1);
        QCOMPARE(lines.count("Refused 1 of 1 links: at most 16 wait while one is put to the user"), 1);

        // The open alert and the sixteen links that waited, each put to the user in turn; no more.
        int alerts = 0;
        while (alert != XCB_WINDOW_NONE) {
            ++alerts;
            pressEscape();
            const xcb_window_t answered = alert;
            QVERIFY(X11Fixture::waitFor([&] { return !session.x11.isViewable(answered); }));
            alert = waitForAlert(session.x11, answered, alerts <= 16 ? X11Fixture::defaultTimeout : std::chrono::milliseconds(1500));
        }
        QCOMPARE(alerts, 17);
    }

    void cancelledLinkLeavesTheWindowWhereItWas()
    {
        writeDefaults(false);
        RealWindowManagement session;
        const xcb_window_t xterm = startTaviklyAndXterm(session.x11);
        QVERIFY(xterm != XCB_WINDOW_NONE);
        const QRect start = *session.x11.frame(xterm);

        // The second process is answered at once, while the alert waits for the user.
        QCOMPARE(openLink(QStringLiteral("tavikly://action/leftHalf")), 0);
        xcb_window_t alert = XCB_WINDOW_NONE;
        QVERIFY(X11Fixture::waitFor([&] {
            alert = session.x11.findWindowByTitle(QStringLiteral("Allow this Tavikly link?"));
            return alert != XCB_WINDOW_NONE && session.x11.isViewable(alert);
        }));
        QVERIFY(X11Fixture::waitFor([&] { return session.x11.activeWindow() == alert; }));

        // Escape is the alert's "Cancel".
        pressEscape();
        QVERIFY(X11Fixture::waitFor([&] { return session.x11.findWindowByTitle(QStringLiteral("Allow this Tavikly link?")) == XCB_WINDOW_NONE; }));
        // An allowed link would have moved it within a few milliseconds of the answer.
        QTest::qWait(500);
        QCOMPARE(*session.x11.frame(xterm), start);
    }
};

QTEST_MAIN(AppLinkEndToEndTest)
#include "AppLinkEndToEndTest.moc"
