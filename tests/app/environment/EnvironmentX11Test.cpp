// SPDX-License-Identifier: GPL-3.0-or-later
#include "AppSettings.h"
#include "AppState.h"
#include "CommandRegistry.h"
#include "EnvironmentFixture.h"
#include "HostileFiles.h"
#include "ModuleRegistry.h"
#include "PermissionService.h"
#include "X11Fixture.h"

#include "events/X11GestureEventSource.h"
#include "files/UntrustedFile.h"
#include "workspace/X11SystemWorkspace.h"
#include "xcb/XcbDisplay.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

namespace
{
// Runs the application environment against a real X server and checks two things that need one:
// how holding the gesture selection affects the reported input permission, and how desktop entries
// are read at start-up and when links are handled. Each test prepares settings and objects first
// and builds the environment last, since the environment is handed pointers to them through the
// system description. Stored settings and desktop files must therefore be in place before
// construction. Both tests skip when the session variable is empty.
void writeAll(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

// The list is kept in a local so that both iterators belong to the same list. The id must match
// exactly, including case.
bool hasCommand(const AppEnvironment &environment, const QString &id)
{
    const QList<CommandDescriptor> commands = environment.commands().commands();
    return std::any_of(commands.cbegin(), commands.cend(), [&id](const CommandDescriptor &command) { return command.id == id; });
}
} // namespace

class EnvironmentX11Test : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The fixture's probe reports input as not working throughout, so a granted state can only
    // come from the environment's own source holding the root selection. Switching gestures off
    // takes that away, and the same probe answers then give a different state.
    void ownGestureMonitorCountsAsInputAccess()
    {
        if (qEnvironmentVariableIsEmpty("TAVIK_TEST_SESSION"))
            QSKIP("needs the test session's X server");
        X11GestureEventSource source{XcbDisplay()};
        EnvironmentFixture f;
        // Onboarding and the gesture setting are stored before the environment exists, so it
        // starts with gestures already on. The inner block ends the temporary settings object
        // before the environment opens the same defaults.
        f.completeOnboardingBeforeStart();
        {
            AppSettings stored(f.defaults);
            stored.setGestureEnabled(true);
        }
        // The system says yes, but the probe cannot select swipes: another client holds them.
        f.permissionSystem.listenPreflight = true;
        f.permissionSystem.inputFunctional = false;
        AppEnvironment::System system = f.system();
        // Only the address is passed on. The source is declared before the environment and so is
        // destroyed after it.
        system.gestureEvents = &source;
        // No replacement gesture monitor: the environment makes its own over the real source.
        AppEnvironment environment(true, f.defaults, &f.hotKeys, nullptr, system);
        if (!source.unavailableReason().isEmpty())
            QSKIP(qPrintable(source.unavailableReason()));

        QVERIFY(source.holdsRootSelection());
        QCOMPARE(environment.permissions().state(PermissionKind::inputMonitoring), PermissionState::granted);

        // Without our monitor the probe decides again.
        environment.settings().setGestureEnabled(false);
        environment.modules().startRunningModules();
        QVERIFY(!source.holdsRootSelection());
        // Preflight is still true while the functional probe is false, and that pair is reported
        // as needing a relaunch.
        QCOMPARE(environment.permissions().state(PermissionKind::inputMonitoring), PermissionState::requiresRelaunch);
    }

    // The environment over the real system workspace, with entries that must not stop it among
    // the user's applications and a running application that makes it read them all.
    void commandLinksReadDesktopEntriesOnce()
    {
        if (qEnvironmentVariableIsEmpty("TAVIK_TEST_SESSION"))
            QSKIP("needs the test session's X server");
        QTemporaryDir data;
        const QString applications = data.filePath(QStringLiteral("applications"));
        QVERIFY(QDir().mkpath(applications));
        const QByteArray saved = qgetenv("XDG_DATA_HOME");
        const QByteArray savedDirs = qgetenv("XDG_DATA_DIRS");
        qputenv("XDG_DATA_HOME", QFile::encodeName(data.path()));
        // This directory is never created, so entries installed on the machine cannot add commands
        // or warnings to the test.
        qputenv("XDG_DATA_DIRS", QFile::encodeName(data.filePath(QStringLiteral("none"))));
        // Restores the variables on every way out, including the early return of a failed check.
        // Being declared before the workspace and the environment, it runs after both are
        // destroyed, so they see the test's directories for their whole life.
        const auto restore = qScopeGuard([&] {
            qputenv("XDG_DATA_HOME", saved);
            qputenv("XDG_DATA_DIRS", savedDirs);
        });

        // StartupWMClass equals the class name given to the test client below, which is what ties
        // that window to this entry.
        const QByteArray good = "[Desktop Entry]\nType=Application\nExec=true\nName=Good\nStartupWMClass=TavikGood\n";
        writeAll(applications + QStringLiteral("/org.example.Good.desktop"), good);
        QStringList hostilePaths;
        // The number of the kind becomes part of the file name, and the warnings expected below
        // rely on it: 0 is the device link, 3 the FIFO link and 4 the sparse file. Renumbering the
        // kinds means changing those patterns too.
        for (const auto kind : {HostileFiles::Kind::deviceLink, HostileFiles::Kind::fifo, HostileFiles::Kind::socket,
                                HostileFiles::Kind::fifoLink, HostileFiles::Kind::sparse}) {
            const QString path = applications + QStringLiteral("/org.example.Hostile%1.desktop").arg(int(kind));
            QVERIFY(HostileFiles::make(kind, path, good));
            hostilePaths << path;
        }
        // A real entry padded past the bound with a comment.
        writeAll(applications + QStringLiteral("/org.example.Padded.desktop"), good + '#' + QByteArray(2 * UntrustedFile::desktopEntryLimit, 'x') + '\n');
        // Taken before anything scans the directory and compared at the end, to show that reading
        // left the hostile entries unchanged.
        QStringList before;
        for (const QString &path : std::as_const(hostilePaths))
            before << HostileFiles::snapshot(path);
        // Each is reported once, with what it is; the bare FIFO and socket are not even listed.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Skipping desktop entry .*Hostile0.desktop: it is a character device")));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Skipping desktop entry .*Hostile3.desktop: it is a FIFO")));
        // An expected message that never arrives fails the test, so these lines also prove that
        // the entries were noticed. The size here is 1 GiB, 1024 * 1024 * 1024 bytes.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Skipping desktop entry .*Hostile4.desktop: it holds 1073741824 bytes")));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Skipping desktop entry .*Padded.desktop: it holds \\d+ bytes")));

        X11Fixture x11;
        X11Fixture::TestClientOptions client;
        client.title = QStringLiteral("Good window");
        client.instance = QStringLiteral("tavikgood");
        client.className = QStringLiteral("TavikGood");
        const xcb_window_t window = x11.startTestClient(client);
        QVERIFY(window != XCB_WINDOW_NONE);

        X11SystemWorkspace workspace{XcbDisplay()};
        EnvironmentFixture f;
        f.completeOnboardingBeforeStart();
        AppEnvironment::System system = f.system();
        system.workspace = &workspace;
        // Declared outside the block so that the environment outlives the guard, which watches
        // construction only.
        std::unique_ptr<AppEnvironment> environment;
        {
            HostileFiles::HangGuard guard(QStringLiteral("building the environment over hostile desktop entries"));
            environment = std::make_unique<AppEnvironment>(true, f.defaults, &f.hotKeys, &f.gestures, system);
        }
        // Allowing once leaves no lasting permission, so this answer is given again for the second
        // link.
        environment->setConfirmExternalRequest([](const QString &) { return ExternalRequestDecision::allowOnce; });
        QVERIFY(hasCommand(*environment, QStringLiteral("application.org.example.Good.desktop")));
        const QList<WorkspaceApplication> running = workspace.runningApplications();
        // Finds the application by the client's window id, so the identifier compared next comes
        // from matching the window to its desktop entry.
        const auto owner = std::find_if(running.cbegin(), running.cend(),
                                        [window](const WorkspaceApplication &application) { return application.windows.contains(window); });
        QVERIFY(owner != running.cend());
        QCOMPARE(owner->bundleIdentifier, QStringLiteral("org.example.Good.desktop"));

        // The first link after start reads what start-up read already at most once more; the
        // second opens no desktop file at all.
        environment->handleURL(QUrl(QStringLiteral("tavikly://command/navigate.settings")));
        // Handling a link only schedules its command; the section changes when the pending tasks
        // run.
        f.scheduler.runPending();
        QCOMPARE(environment->state().selectedSection(), AppSection::settings);
        // Read after the first link's tasks have finished, so any later increase would belong to
        // the second link alone.
        const quint64 opens = UntrustedFile::openCount();
        environment->handleURL(QUrl(QStringLiteral("tavikly://command/navigate.permissions")));
        f.scheduler.runPending();
        QCOMPARE(environment->state().selectedSection(), AppSection::permissions);
        QCOMPARE(UntrustedFile::openCount(), opens);
        for (qsizetype i = 0; i < hostilePaths.size(); ++i)
            QCOMPARE(HostileFiles::snapshot(hostilePaths.at(i)), before.at(i));
    }
};

// The moc output is included below because the Q_OBJECT class is defined in this source file and
// not in a header.
QTEST_MAIN(EnvironmentX11Test)
#include "EnvironmentX11Test.moc"
