// SPDX-License-Identifier: GPL-3.0-or-later
#include "FakeInstallIdentity.h"
#include "ManualScheduler.h"
#include "PermissionService.h"
#include "X11Fixture.h"

#include "defaults/MemoryDefaults.h"
#include "permissions/LinuxPermissionSystem.h"
#include "permissions/X11PermissionProbe.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace Code = PermissionStatusCode;

// Checks how the permission answers of a Linux desktop come from the X server, the consent kept in
// the store, the device files and the calendar service on the bus. The mappings to status codes
// are tried as plain functions over tables. The assembled calls then run with an injected store,
// prompt and lookup, so that the moments between question and answer can be looked at. Last, the
// probe meets a display that does not exist, a bare server started by the test, and the session's
// own display. Tests that need a real session skip themselves unless TAVIK_TEST_SESSION is set.
Q_DECLARE_METATYPE(std::optional<bool>)
Q_DECLARE_METATYPE(CameraDeviceAccess)

// This desktop's answers: the X server's abilities, the consent kept by the app, the devices.
class LinuxPermissionSystemTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void calendarCodes_data()
    {
        QTest::addColumn<std::optional<bool>>("consent");
        QTest::addColumn<bool>("reachable");
        QTest::addColumn<int>("code");
        QTest::newRow("never asked") << std::optional<bool>() << true << Code::calendarNotDetermined;
        QTest::newRow("said no") << std::optional<bool>(false) << true << Code::calendarDenied;
        QTest::newRow("said yes") << std::optional<bool>(true) << true << Code::calendarFullAccess;
        // Reachability is weighed before consent: even a stored yes gives unavailable when no
        // service is there to read from.
        QTest::newRow("no calendar service") << std::optional<bool>(true) << false << Code::unavailable;
        QTest::newRow("no service, never asked") << std::optional<bool>() << false << Code::unavailable;
    }

    void calendarCodes()
    {
        QFETCH(std::optional<bool>, consent);
        QFETCH(bool, reachable);
        QFETCH(int, code);
        QCOMPARE(LinuxPermissionSystem::calendarStatus(consent, reachable), code);
    }

    void cameraCodes_data()
    {
        QTest::addColumn<std::optional<bool>>("consent");
        QTest::addColumn<CameraDeviceAccess>("access");
        QTest::addColumn<int>("code");
        QTest::newRow("never asked") << std::optional<bool>() << CameraDeviceAccess::accessible << Code::cameraNotDetermined;
        QTest::newRow("said no") << std::optional<bool>(false) << CameraDeviceAccess::accessible << Code::cameraDenied;
        QTest::newRow("said yes, opens") << std::optional<bool>(true) << CameraDeviceAccess::accessible << Code::cameraAuthorized;
        // A yes from the user is not enough for the camera. If the system refuses the device the
        // result is denied, while a missing or failing device gives unavailable, also when the
        // question was never asked.
        QTest::newRow("said yes, refused") << std::optional<bool>(true) << CameraDeviceAccess::refused << Code::cameraDenied;
        QTest::newRow("no device") << std::optional<bool>() << CameraDeviceAccess::noDevice << Code::unavailable;
        QTest::newRow("device fails") << std::optional<bool>(true) << CameraDeviceAccess::failed << Code::unavailable;
    }

    void cameraCodes()
    {
        QFETCH(std::optional<bool>, consent);
        QFETCH(CameraDeviceAccess, access);
        QFETCH(int, code);
        QCOMPARE(LinuxPermissionSystem::cameraStatus(consent, access), code);
    }

    // A temporary folder takes the place of the device folder and is filled step by step: empty,
    // then an ordinary file with a camera's name, then a link to a character device. The ordinary
    // file stays in place to the end, so it must not stop the search from reaching video1.
    void cameraDevicesMustBeCharacterDevices()
    {
        QTemporaryDir folder;
        QCOMPARE(LinuxPermissionSystem::cameraDeviceAccess(true, folder.path()), CameraDeviceAccess::noDevice);
        QFile plain(folder.filePath(QStringLiteral("video0")));
        QVERIFY(plain.open(QIODevice::WriteOnly));
        plain.close();
        QCOMPARE(LinuxPermissionSystem::cameraDeviceAccess(true, folder.path()), CameraDeviceAccess::noDevice);

        // A character device that opens (the null device standing in for a camera).
        QVERIFY(QFile::link(QStringLiteral("/dev/null"), folder.filePath(QStringLiteral("video1"))));
        QCOMPARE(LinuxPermissionSystem::cameraDeviceAccess(false, folder.path()), CameraDeviceAccess::accessible);
        QCOMPARE(LinuxPermissionSystem::cameraDeviceAccess(true, folder.path()), CameraDeviceAccess::accessible);
    }

    // Takes a service name on a bus that other programs share, which is why it is kept to the
    // scripted session.
    void calendarServiceOnTheSessionBus()
    {
        if (!qEnvironmentVariableIsSet("TAVIK_TEST_SESSION"))
            QSKIP("needs the session's own bus, so it runs only inside scripts/test-session");
        QDBusConnection bus = QDBusConnection::sessionBus();
        QVERIFY(bus.isConnected());
        // The bus may already offer a calendar service, so the last line compares with this
        // earlier answer and does not simply expect false.
        const bool before = LinuxPermissionSystem::calendarSourceReachable();
        const QString name = QStringLiteral("org.gnome.evolution.dataserver.Calendar8");
        QVERIFY(bus.registerService(name));
        QVERIFY(LinuxPermissionSystem::calendarSourceReachable());
        QVERIFY(bus.unregisterService(name));
        QCOMPARE(LinuxPermissionSystem::calendarSourceReachable(), before);
    }

    // A view reads the status several times as it is made; the bus is asked once a turn.
    void calendarSourceIsLookedForOncePerTurn()
    {
        MemoryDefaults defaults;
        int lookups = 0;
        bool reachable = false;
        LinuxPermissionSystem::Options options;
        options.defaults = &defaults;
        // Both variables are captured by reference, so the test can change the answer after the
        // calls have been built and count how often it was fetched.
        options.calendarSourceReachable = [&] {
            ++lookups;
            return reachable;
        };
        const PermissionSystemCalls calls = LinuxPermissionSystem::calls(options);

        QCOMPARE(calls.calendarAuthorizationStatus(), Code::unavailable);
        reachable = true;
        // The source is reachable by now, but the first answer is still in use within this turn:
        // the code is unchanged and the lookup count stays at 1.
        QCOMPARE(calls.calendarAuthorizationStatus(), Code::unavailable);
        QCOMPARE(lookups, 1);
        // Running the event loop ends the turn and drops the kept answer. The next call looks
        // again, finds the source, and reports not determined because no consent is stored.
        QCoreApplication::processEvents();
        QCOMPARE(calls.calendarAuthorizationStatus(), Code::calendarNotDetermined);
        QCOMPARE(lookups, 2);
    }

    void consentIsAskedAndKept()
    {
        MemoryDefaults defaults;
        QList<ConsentSubject> asked;
        std::function<void(bool)> pending;
        LinuxPermissionSystem::Options options;
        options.defaults = &defaults;
        // This prompt keeps the callback instead of calling it, which lets the test inspect the
        // store while the question is still open.
        options.consentPrompt = [&](ConsentSubject subject, std::function<void(bool)> answer) {
            asked << subject;
            pending = std::move(answer);
        };
        const PermissionSystemCalls calls = LinuxPermissionSystem::calls(options);

        std::optional<bool> answered;
        calls.cameraAccessRequester([&](bool yes) { answered = yes; });
        QCOMPARE(asked, QList<ConsentSubject>{ConsentSubject::camera});
        QVERIFY(!answered);
        // Nothing may be stored before the answer comes, or an open question would already read as
        // a decision.
        QVERIFY(!defaults.contains(PermissionConsentKeys::camera));
        pending(false);
        QCOMPARE(answered, std::optional<bool>(false));
        // A refusal is kept as false and not as a missing key: false maps to denied, while a
        // missing key maps to not determined and would bring the question up again.
        QCOMPARE(defaults.boolean(PermissionConsentKeys::camera), std::optional<bool>(false));

        // The variable still holds false from the camera, so the true expected below can only come
        // from the calendar's own callback.
        calls.calendarAccessRequester([&](bool yes) { answered = yes; });
        pending(true);
        QCOMPARE(answered, std::optional<bool>(true));
        QCOMPARE(defaults.boolean(PermissionConsentKeys::calendar), std::optional<bool>(true));
        QCOMPARE(asked.last(), ConsentSubject::calendar);
    }

    void noDisplayAnswersNo()
    {
        // A display number no server listens on.
        X11PermissionProbe probe(XcbDisplay(":4093"));
        QVERIFY(!probe.displayAvailable());
        QVERIFY(!probe.ewmhActiveWindowSupported());
        QVERIFY(!probe.compositeAvailable());
        QVERIFY(!probe.gesturesAvailable());
        QVERIFY(!probe.canSelectSwipeGestures());
        QVERIFY(!probe.activeWindowReadable());
        // The count is empty and not 0, which keeps "could not be counted" apart from "no windows
        // are open".
        QVERIFY(!probe.clientWindowCount().count);
        QCOMPARE(probe.windowManagerShortfall(), QStringLiteral("no X11 display is available"));
        QCOMPARE(probe.compositeShortfall(), QStringLiteral("no X11 display is available"));
    }

    // An empty text means that nothing is missing, and the test derives the expected yes or no
    // from that. The second row starts the server with its Composite extension switched off.
    void bareDisplayNamesWhatIsMissing_data()
    {
        QTest::addColumn<QStringList>("serverOptions");
        QTest::addColumn<QString>("windowManager");
        QTest::addColumn<QString>("composite");
        QTest::newRow("no window manager") << QStringList{} << QStringLiteral("no EWMH window manager runs on this display")
                                           << QString();
        QTest::newRow("no window manager, no Composite")
            << QStringList{QStringLiteral("-extension"), QStringLiteral("Composite")}
            << QStringLiteral("no EWMH window manager runs on this display") << QStringLiteral("the X server has no Composite extension");
    }

    void bareDisplayNamesWhatIsMissing()
    {
        QFETCH(QStringList, serverOptions);
        QFETCH(QString, windowManager);
        QFETCH(QString, composite);
        if (!qEnvironmentVariableIsSet("TAVIK_TEST_SESSION") || QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty())
            QSKIP("starts an X server of its own, so it runs only inside scripts/test-session");

        // An X server of this test's own, with no window manager; it writes its display number to fd 3.
        QProcess server;
        // The order of the redirections matters: descriptor 3 is first pointed at the pipe, then
        // the normal output goes to the null device. The other way round, the display number would
        // be lost too. With exec the server replaces the shell, so terminate reaches the server
        // itself. The final "sh" fills $0, which leaves the row's options to arrive through "$@".
        server.start(QStringLiteral("/bin/sh"),
                     QStringList{QStringLiteral("-c"), QStringLiteral("exec Xvfb -displayfd 3 -nolisten tcp -nolisten unix -auth /dev/null \"$@\" 3>&1 >/dev/null 2>&1"),
                                 QStringLiteral("sh")}
                         + serverOptions);
        // A failing check returns from the test at once, and the guard stops the server on that
        // way out as well. It is declared after the process, so it runs before the process object
        // is destroyed.
        const auto stop = qScopeGuard([&server] {
            server.terminate();
            server.waitForFinished();
        });
        QByteArray number;
        // The number can arrive in pieces, so output is gathered until the line end shows that it
        // is complete. A line "99" then becomes the display name ":99".
        QVERIFY(X11Fixture::waitFor([&] {
            server.waitForReadyRead(50);
            number += server.readAllStandardOutput();
            return number.endsWith('\n');
        }));
        const QString display = QLatin1Char(':') + QString::fromLatin1(number.trimmed());

        X11PermissionProbe probe(XcbDisplay(display.toLatin1()));
        QVERIFY(probe.displayAvailable());
        QCOMPARE(probe.windowManagerShortfall(), windowManager);
        QCOMPARE(probe.ewmhActiveWindowSupported(), windowManager.isEmpty());
        QCOMPARE(probe.compositeShortfall(), composite);
        QCOMPARE(probe.compositeAvailable(), composite.isEmpty());

        // A request on that display says what is missing and asks for no relaunch.
        MemoryDefaults defaults;
        ManualScheduler scheduler;
        FakeInstallIdentity identity;
        LinuxPermissionSystem::Options options;
        // Names the bare server explicitly; an unnamed display would stand for the session's own,
        // where a window manager is running.
        options.display = XcbDisplay(display.toLatin1());
        options.defaults = &defaults;
        PermissionService service(defaults, scheduler, LinuxPermissionSystem::calls(options), identity);
        std::optional<PermissionRequestResult> result;
        service.request(PermissionKind::accessibility, [&result](PermissionRequestResult answer) { result = answer; });
        // The answer is there without the scheduler having been advanced: what cannot be granted
        // is reported within the request itself.
        QVERIFY(result);
        // The shortfall texts start in lower case and have no full stop because they are set into
        // a sentence, here "Accessibility cannot be granted: no EWMH window manager runs on this
        // display."
        QCOMPARE(result->message, QStringLiteral("Accessibility cannot be granted: ") + windowManager + QLatin1Char('.'));
        QVERIFY(!service.accessibilityRequestNeedsRelaunch());
        QCOMPARE(service.state(PermissionKind::accessibility), PermissionState::denied);
    }

    void sessionDisplayUnderOpenbox()
    {
        if (!qEnvironmentVariableIsSet("TAVIK_TEST_SESSION"))
            QSKIP("needs the session's X server and window manager, so it runs only inside scripts/test-session");
        X11Fixture x11;
        QVERIFY(x11.isConnected());
        X11Fixture::TestClientOptions options;
        options.title = QStringLiteral("permission probe");
        const xcb_window_t window = x11.startTestClient(options);
        QVERIFY(window != XCB_WINDOW_NONE);
        // Mapping and activating a window are asynchronous in X11, so the probe must wait until
        // the window manager has made this one active.
        QVERIFY(X11Fixture::waitFor([&x11, window] { return x11.activeWindow() == window; }));

        X11PermissionProbe probe{XcbDisplay()};
        QVERIFY(probe.displayAvailable());
        QVERIFY(probe.ewmhActiveWindowSupported());
        QVERIFY(probe.windowManagerShortfall().isEmpty());
        QVERIFY(probe.compositeAvailable());
        QVERIFY(probe.compositeShortfall().isEmpty());
        QVERIFY(probe.gesturesAvailable());
        QVERIFY(probe.canSelectSwipeGestures());
        // Selecting again works: the first selection was undone, not left behind.
        QVERIFY(probe.canSelectSwipeGestures());
        QVERIFY(probe.activeWindowReadable());
        const CapturableWindowCount windows = probe.clientWindowCount();
        QVERIFY2(windows.count, qPrintable(windows.error));
        // Compared with the fixture's own reading of the client list, not with 1, since the
        // session may hold other windows. The cast gives both sides of the comparison the same
        // type.
        QCOMPARE(*windows.count, int(x11.clientList().size()));
    }
};

QTEST_GUILESS_MAIN(LinuxPermissionSystemTest)
#include "LinuxPermissionSystemTest.moc"
