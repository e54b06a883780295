// SPDX-License-Identifier: GPL-3.0-or-later
#include "AppState.h"
#include "CommandRegistry.h"
#include "DesktopEntries.h"
#include "ManualScheduler.h"
#include "X11Fixture.h"

#include "bundle/Bundle.h"
#include "workspace/X11SystemWorkspace.h"
#include "xcb/XcbDisplay.h"

#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

#include <xcb/xcb_ewmh.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <unistd.h>

namespace
{
// Checks the running-application list, the command list, activation and launching against live
// windows. The setup slot points the XDG variables at temporary folders, writes desktop entries,
// starts one client per matching case and keeps the window ids in members. The later slots look
// those ids up in the workspace's answer, or build a fresh registry over the same workspace and
// run commands by id. Results of window manager requests arrive asynchronously, so they are polled
// with waitFor() rather than read once. Clean-up ends whatever is still running.
const WorkspaceApplication *withWindow(const QList<WorkspaceApplication> &applications, xcb_window_t window)
{
    // The result points into the caller's list, so that list has to be kept in a variable for as
    // long as the pointer is used. A window that belongs to no application gives null.
    for (const WorkspaceApplication &application : applications) {
        if (application.windows.contains(window))
            return &application;
    }
    return nullptr;
}

xcb_atom_t internAtom(xcb_connection_t *connection, const char *name)
{
    // The 0 asks the server to create the atom if it doesn't exist yet. xcb allocates replies with
    // malloc, hence std::free as the deleter; a failed request gives a null reply, which becomes
    // XCB_ATOM_NONE.
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, std::strlen(name), name), nullptr), &std::free);
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

X11Fixture::TestClientOptions client(const QString &title, const QString &className, const QString &type = {})
{
    X11Fixture::TestClientOptions options;
    options.title = title;
    // "TavikBeta" gives the instance "tavikbeta", which is also the base name of Beta's desktop
    // entry.
    options.instance = className.toLower();
    options.className = className;
    options.size = QSize(320, 200);
    options.type = type;
    return options;
}
} // namespace

// The registry on the real system workspace: real clients under openbox, real desktop entries in
// temporary XDG folders, launching through GIO and activation through the window manager.
class CommandRegistryX11Test : public QObject
{
    Q_OBJECT

private:
    // The two folders play the parts of XDG_DATA_HOME and XDG_DATA_DIRS, and are deleted along
    // with the test object.
    QTemporaryDir m_userData;
    QTemporaryDir m_systemData;
    std::unique_ptr<X11Fixture> m_x11;
    // Holds the connection pointer of m_x11, so it is usable only while that fixture lives.
    std::unique_ptr<xcb_ewmh_connection_t> m_ewmh;
    std::unique_ptr<QWindow> m_ownWindow;
    xcb_window_t m_alpha = XCB_WINDOW_NONE;
    xcb_window_t m_beta = XCB_WINDOW_NONE;
    xcb_window_t m_utility = XCB_WINDOW_NONE;
    xcb_window_t m_skip = XCB_WINDOW_NONE;
    xcb_window_t m_unknown = XCB_WINDOW_NONE;
    xcb_window_t m_own = XCB_WINDOW_NONE;
    // Processes started through GIO rather than by the fixture. An id stays here from the moment
    // it is known until its window is seen to be gone, so that cleanupTestCase() can end the
    // process if the test stops in between.
    QList<qint64> m_launched;

    ManualScheduler m_scheduler;
    AppState m_state{m_scheduler};
    // Constructed with the test object, before initTestCase() sets the XDG variables, so the
    // folders must not be fixed at construction.
    X11SystemWorkspace m_workspace{XcbDisplay()};
    // Counts the calls of the last callback given to the registry.
    int m_activations = 0;

    // Every module is accepted, the command source is empty and no section has a module, so these
    // callbacks add nothing to the applications under test. The last callback captures this, so a
    // registry must not outlive the test object; the slots keep theirs in local variables.
    std::unique_ptr<CommandRegistry> makeRegistry()
    {
        return std::make_unique<CommandRegistry>(
            m_state, [](const ModuleID &) { return true; }, [] { return QList<CommandDescriptor>(); },
            [](AppSection) { return std::optional<ModuleID>(); }, m_workspace, m_scheduler, [this] { ++m_activations; });
    }

    // Windows from bottom to top, as EWMH defines the list, so back() is the topmost one. A failed
    // request gives an empty vector, which callers must rule out before calling back().
    std::vector<xcb_window_t> stacking() const
    {
        xcb_ewmh_get_windows_reply_t reply{};
        if (!xcb_ewmh_get_client_list_stacking_reply(m_ewmh.get(), xcb_ewmh_get_client_list_stacking(m_ewmh.get(), 0),
                                                     &reply, nullptr))
            return {};
        // The ids are copied out first, because the reply's array belongs to memory that the wipe
        // frees.
        std::vector<xcb_window_t> windows(reply.windows, reply.windows + reply.windows_len);
        xcb_ewmh_get_windows_reply_wipe(&reply);
        return windows;
    }

    // False means either that the state isn't set or that the property couldn't be read, which
    // suits polling: a window not yet marked simply gets asked about again.
    bool hasState(xcb_window_t window, xcb_atom_t state) const
    {
        xcb_ewmh_get_atoms_reply_t reply{};
        if (!xcb_ewmh_get_wm_state_reply(m_ewmh.get(), xcb_ewmh_get_wm_state(m_ewmh.get(), window), &reply, nullptr))
            return false;
        const bool found = std::find(reply.atoms, reply.atoms + reply.atoms_len, state) != reply.atoms + reply.atoms_len;
        xcb_ewmh_get_atoms_reply_wipe(&reply);
        return found;
    }

private Q_SLOTS:
    // A skip or failure here keeps the test slots from running, so they can rely on the windows
    // and entries made below.
    void initTestCase()
    {
        if (!qEnvironmentVariableIsSet("TAVIK_TEST_SESSION"))
            QSKIP("opens windows, so it runs only inside scripts/test-session");
        QVERIFY(m_userData.isValid() && m_systemData.isValid());
        qputenv("XDG_DATA_HOME", QFile::encodeName(m_userData.path()));
        qputenv("XDG_DATA_DIRS", QFile::encodeName(m_systemData.path()));
        const QString user = m_userData.filePath("applications");
        const QString system = m_systemData.filePath("applications");
        // The "applications" folders don't exist yet at this point; the workspace is expected to
        // name them from the environment, the user's before the system's.
        QCOMPARE(m_workspace.applicationFolders(), (QList<QUrl>{QUrl::fromLocalFile(user), QUrl::fromLocalFile(system)}));

        // The same file name goes into both folders with different names inside, so the
        // localizedName read later tells which of the two entries won.
        writeFile(user, "org.tavik.Alpha.desktop", applicationEntry("Alpha", "StartupWMClass=TavikAlpha\n"));
        writeFile(system, "org.tavik.Alpha.desktop", applicationEntry("System Alpha", "StartupWMClass=TavikAlpha\n"));
        // Has no StartupWMClass, so Beta's window can be matched through the file name alone.
        writeFile(system, "tavikbeta.desktop", applicationEntry("Beta"));
        writeFile(system, "org.tavik.Utility.desktop", applicationEntry("Utility", "StartupWMClass=TavikUtility\n"));
        writeFile(system, "org.tavik.Skip.desktop", applicationEntry("Skip", "StartupWMClass=TavikSkip\n"));
        // The entry of this process itself, named after the bundle identifier set further down.
        writeFile(user, "com.zelmor.Tavik.desktop", applicationEntry("Tavikly"));
        // The client's path is quoted so that a space in it doesn't split the argument. The class
        // passed to the client equals StartupWMClass, which lets the launched window be traced
        // back to this entry.
        writeFile(user, "org.tavik.Launch.desktop",
                  "[Desktop Entry]\nType=Application\nName=Launched\nStartupWMClass=TavikLaunched\n"
                  "Exec=\"" TAVIK_TEST_CLIENT "\" --title \"Launched by GIO\" --class launched,TavikLaunched\n");

        m_x11 = std::make_unique<X11Fixture>();
        QVERIFY(m_x11->isConnected());
        m_ewmh = std::make_unique<xcb_ewmh_connection_t>();
        // Fills in the atoms that hasState() and the state request below read from m_ewmh.
        QVERIFY(xcb_ewmh_init_atoms_replies(m_ewmh.get(), xcb_ewmh_init_atoms(m_x11->connection(), m_ewmh.get()), nullptr));

        // Alpha, Beta and Unknown are started in this order, and the tests later compare their
        // positions in the application list. No entry is written for TavikUnknown, which makes it
        // the case without an identifier.
        m_alpha = m_x11->startTestClient(client("Alpha window", "TavikAlpha"));
        m_beta = m_x11->startTestClient(client("Beta window", "TavikBeta"));
        m_utility = m_x11->startTestClient(client("Utility window", "TavikUtility", "utility"));
        m_skip = m_x11->startTestClient(client("Skip window", "TavikSkip"));
        m_unknown = m_x11->startTestClient(client("Unknown window", "TavikUnknown"));
        // XCB_WINDOW_NONE is zero, so a client without a window ends the setup here.
        QVERIFY(m_alpha && m_beta && m_utility && m_skip && m_unknown);

        // Out of the task bar, as a tray's pop-up window asks to be.
        xcb_ewmh_request_change_wm_state(m_ewmh.get(), 0, m_skip, XCB_EWMH_WM_STATE_ADD,
                                         m_ewmh->_NET_WM_STATE_SKIP_TASKBAR, XCB_ATOM_NONE,
                                         XCB_EWMH_CLIENT_SOURCE_TYPE_OTHER);
        xcb_flush(m_x11->connection());
        // The window manager applies the state in its own time. Without the wait, Skip could still
        // be counted as a regular application by the first test.
        QVERIFY(X11Fixture::waitFor([&] { return hasState(m_skip, m_ewmh->_NET_WM_STATE_SKIP_TASKBAR); }));

        // A window of this very process, standing for the application's own.
        Bundle::setIdentifier(QStringLiteral("com.zelmor.Tavik"));
        m_ownWindow = std::make_unique<QWindow>();
        m_ownWindow->setTitle(QStringLiteral("Own window"));
        m_ownWindow->resize(300, 200);
        m_ownWindow->show();
        // The assignment inside the condition keeps the id from the poll that found the window.
        QVERIFY(X11Fixture::waitFor([&] { return (m_own = m_x11->findWindowByTitle("Own window")) != XCB_WINDOW_NONE; }));
    }

    void cleanupTestCase()
    {
        // Has entries only when launchesThroughGio() stopped before it saw its client's window
        // disappear.
        for (const qint64 pid : std::as_const(m_launched))
            ::kill(static_cast<pid_t>(pid), SIGTERM);
        m_ownWindow.reset();
        // The setup may have ended before m_ewmh was made. The wipe frees what the structure
        // points to, the unique_ptr the structure itself.
        if (m_ewmh)
            xcb_ewmh_connection_wipe(m_ewmh.get());
        m_x11.reset();
    }

    void runningApplicationsFromTheClientList()
    {
        const QList<WorkspaceApplication> applications = m_workspace.runningApplications();

        const WorkspaceApplication *alpha = withWindow(applications, m_alpha);
        QVERIFY(alpha);
        // StartupWMClass, and the user's entry before the system's.
        QCOMPARE(alpha->bundleIdentifier, QStringLiteral("org.tavik.Alpha.desktop"));
        QCOMPARE(alpha->localizedName, QStringLiteral("Alpha"));
        QCOMPARE(alpha->activationPolicy, WorkspaceApplication::ActivationPolicy::regular);
        QVERIFY(alpha->processIdentifier > 0);
        // One window each: the clients are separate processes and their windows aren't merged into
        // one application.
        QCOMPARE(alpha->windows, QList<quint32>{m_alpha});

        // The entry named after the lower-cased class.
        const WorkspaceApplication *beta = withWindow(applications, m_beta);
        QVERIFY(beta);
        QCOMPARE(beta->bundleIdentifier, QStringLiteral("tavikbeta.desktop"));
        QCOMPARE(beta->localizedName, QStringLiteral("Beta"));
        QVERIFY(beta->processIdentifier != alpha->processIdentifier);

        // Only a normal window in the task bar makes an application regular.
        const WorkspaceApplication *utility = withWindow(applications, m_utility);
        QVERIFY(utility);
        // Utility is recognised by its class like the others; its window type is what makes it an
        // accessory. Skip, below, has no special type and is an accessory through its state.
        QCOMPARE(utility->bundleIdentifier, QStringLiteral("org.tavik.Utility.desktop"));
        QCOMPARE(utility->activationPolicy, WorkspaceApplication::ActivationPolicy::accessory);
        QCOMPARE(withWindow(applications, m_skip)->activationPolicy, WorkspaceApplication::ActivationPolicy::accessory);

        const WorkspaceApplication *unknown = withWindow(applications, m_unknown);
        QVERIFY(unknown);
        // Without an entry there is no identifier, yet the application stays regular, so the
        // policy doesn't depend on finding an entry.
        QVERIFY(!unknown->bundleIdentifier);
        QCOMPARE(unknown->activationPolicy, WorkspaceApplication::ActivationPolicy::regular);

        const WorkspaceApplication *own = withWindow(applications, m_own);
        QVERIFY(own);
        QCOMPARE(own->processIdentifier, qint64(getpid()));
        QCOMPARE(own->bundleIdentifier, QStringLiteral("com.zelmor.Tavik.desktop"));
        QCOMPARE(m_workspace.mainBundleIdentifier(), QStringLiteral("com.zelmor.Tavik.desktop"));

        // In the window manager's order.
        QVERIFY(applications.indexOf(*alpha) < applications.indexOf(*beta));
        QVERIFY(applications.indexOf(*beta) < applications.indexOf(*unknown));
    }

    void registryListsRunningBeforeInstalled()
    {
        const auto registry = makeRegistry();
        registry->rebuild();
        const QList<CommandDescriptor> commands = registry->commands();
        // Unknown is missing because it has no entry. Utility and Skip are running, but as
        // accessories, so they appear among the installed ones. Alpha and Beta aren't repeated
        // there. Within a folder the order follows the ids and not the names: "Tavikly" comes
        // before "Launched".
        QCOMPARE(applicationIds(commands), (QStringList{
                                               // running: regular, with an entry, not this application
                                               "application.org.tavik.Alpha.desktop",
                                               "application.tavikbeta.desktop",
                                               // installed, the user's folder first
                                               "application.com.zelmor.Tavik.desktop",
                                               "application.org.tavik.Launch.desktop",
                                               "application.org.tavik.Skip.desktop",
                                               "application.org.tavik.Utility.desktop",
                                           }));
        QCOMPARE(findCommand(commands, "application.org.tavik.Alpha.desktop")->subtitle, QStringLiteral("Running application"));
        QCOMPARE(findCommand(commands, "application.org.tavik.Alpha.desktop")->title, QStringLiteral("Alpha"));
        QCOMPARE(findCommand(commands, "application.org.tavik.Utility.desktop")->subtitle, QStringLiteral("Application"));
        QCOMPARE(findCommand(commands, "application.com.zelmor.Tavik.desktop")->subtitle, QStringLiteral("Application"));
    }

    void activationBringsApplicationForward()
    {
        const auto registry = makeRegistry();
        for (const xcb_window_t window : {m_alpha, m_beta}) {
            const QString id = window == m_alpha ? QStringLiteral("application.org.tavik.Alpha.desktop")
                                                 : QStringLiteral("application.tavikbeta.desktop");
            // No rebuild() comes before this, unlike in the listing tests, so an id must work
            // without one.
            registry->execute(id);
            QVERIFY2(X11Fixture::waitFor([&] { return m_x11->activeWindow() == window; }), qPrintable(id));
            // Focus and stacking are separate in X11, so being the active window doesn't yet prove
            // that the window was raised.
            QVERIFY(X11Fixture::waitFor([&] { return !stacking().empty() && stacking().back() == window; }));
        }

        // A minimised application comes back when it is activated.
        xcb_client_message_event_t iconify{};
        iconify.response_type = XCB_CLIENT_MESSAGE;
        iconify.format = 32;
        iconify.window = m_alpha;
        iconify.type = internAtom(m_x11->connection(), "WM_CHANGE_STATE");
        iconify.data.data32[0] = 3; // IconicState
        // Sent to the root window with the substructure masks, which is how ICCCM delivers a
        // request to the window manager instead of to the client.
        xcb_send_event(m_x11->connection(), 0, m_x11->root(),
                       XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                       reinterpret_cast<const char *>(&iconify));
        xcb_flush(m_x11->connection());
        // Alpha must be unmapped before the next command, or that command would be tested on a
        // window that was never minimised.
        QVERIFY(X11Fixture::waitFor([&] { return !m_x11->isViewable(m_alpha); }));
        registry->execute(QStringLiteral("application.org.tavik.Alpha.desktop"));
        QVERIFY(X11Fixture::waitFor([&] { return m_x11->isViewable(m_alpha) && m_x11->activeWindow() == m_alpha; }));
        // Bringing applications forward never went through the registry's activation callback.
        QCOMPARE(m_activations, 0);
    }

    void launchesThroughGio()
    {
        const auto registry = makeRegistry();
        registry->rebuild();
        // Establishes the state before the launch, so that the changed subtitle further down can
        // come only from the running process.
        QCOMPARE(findCommand(registry->commands(), "application.org.tavik.Launch.desktop")->subtitle,
                 QStringLiteral("Application"));
        registry->execute(QStringLiteral("application.org.tavik.Launch.desktop"));

        xcb_window_t launched = XCB_WINDOW_NONE;
        QVERIFY(X11Fixture::waitFor([&] {
            launched = m_x11->findWindowByTitle(QStringLiteral("Launched by GIO"));
            return launched != XCB_WINDOW_NONE;
        }));
        const QList<WorkspaceApplication> applications = m_workspace.runningApplications();
        const WorkspaceApplication *application = withWindow(applications, launched);
        QVERIFY(application);
        QVERIFY(application->processIdentifier > 0);
        m_launched.append(application->processIdentifier);

        // Running now, so it is listed as running.
        registry->rebuild();
        QCOMPARE(findCommand(registry->commands(), "application.org.tavik.Launch.desktop")->subtitle,
                 QStringLiteral("Running application"));

        ::kill(static_cast<pid_t>(application->processIdentifier), SIGTERM);
        QVERIFY(X11Fixture::waitFor([&] { return m_x11->findWindowByTitle(QStringLiteral("Launched by GIO")) == XCB_WINDOW_NONE; }));
        // Dropped once the window is gone, so that clean-up doesn't signal an id the system may
        // have given to another process.
        m_launched.removeAll(application->processIdentifier);
    }
};

// Creates a GUI application object, which the QWindow in the setup needs.
QTEST_MAIN(CommandRegistryX11Test)
#include "CommandRegistryX11Test.moc"
