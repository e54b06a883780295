// SPDX-License-Identifier: GPL-3.0-or-later
#include "AppState.h"
#include "CommandRegistry.h"
#include "DesktopEntries.h"
#include "FakeSystemWorkspace.h"
#include "ManualScheduler.h"
#include "TavikError.h"

#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace std::chrono_literals;

namespace
{
// Runs CommandRegistry over a fake workspace, a clock moved by hand and two temporary application
// folders, and checks which commands it lists, in what order, and what running them does. Each
// test body builds its own Harness, sets up modules, desktop files or running applications on it,
// then calls rebuild or execute and compares the outcome. The registry reads the harness through
// callbacks and the fake workspace, so a changed field shows in commands() only after the next
// rebuild. execute does such a rebuild itself before it looks for the id.
std::optional<ModuleID> sectionOwner(AppSection section)
{
    // A section without an owner is listed whatever modules run, which is why the dashboard,
    // permissions and settings pages are left when none does. A section with an owner follows it:
    // without clipboardHistory there is no navigate.clipboard.
    switch (section) {
    case AppSection::windows:
        return ModuleID("windowManagement");
    case AppSection::clipboard:
        return ModuleID("clipboardHistory");
    case AppSection::workspaces:
        return ModuleID("workspaces");
    case AppSection::shelf:
        return ModuleID("shelf");
    default:
        return std::nullopt;
    }
}

// These must stay the same ids that sectionOwner returns, or a test that runs all modules would
// still miss a page.
const QStringList allModules{"windowManagement", "clipboardHistory", "workspaces", "shelf"};

// A registry over the fake workspace, with a user and a system application folder of its own.
struct Harness {
    QTemporaryDir userFolder;
    QTemporaryDir systemFolder;
    ManualScheduler scheduler;
    // Held by pointer so that a test can destroy the state while the registry lives on, as
    // navigationSelectsSectionAndActivates does.
    std::unique_ptr<AppState> state = std::make_unique<AppState>(scheduler);
    FakeSystemWorkspace workspace;
    QSet<ModuleID> runningModules;
    QList<CommandDescriptor> moduleCommands;
    // Goes up each time the registry asks for the application to come forward. Navigation commands
    // do that, application commands do not.
    int activations = 0;
    // Declared last because members are built in order: the state, the workspace and the scheduler
    // must exist before they are passed in, and the fields the callbacks read are destroyed only
    // after the registry.
    CommandRegistry registry{*state,
                             [this](const ModuleID &id) { return runningModules.contains(id); },
                             [this] { return moduleCommands; },
                             sectionOwner,
                             workspace,
                             scheduler,
                             [this] { ++activations; }};

    Harness()
    {
        // The order matters: the user's folder comes first and wins when both hold an entry of the
        // same id. Setting the folders after the registry is built is early enough, since they are
        // not listed before the first rebuild.
        workspace.folders = {QUrl::fromLocalFile(userFolder.path()), QUrl::fromLocalFile(systemFolder.path())};
        // A running application with this identifier is left out of the list, while its installed
        // entry stays in.
        workspace.mainIdentifier = QStringLiteral("com.zelmor.Tavik.desktop");
    }

    // Replaces the set of running modules rather than adding to it. The registry notices at its
    // next rebuild or execute.
    void run(const QStringList &modules)
    {
        runningModules.clear();
        for (const QString &module : modules)
            runningModules.insert(ModuleID(module));
    }
};

// The availability is fixed when the command is made, so a test that needs the other answer has to
// put a new command into moduleCommands.
CommandDescriptor moduleCommand(const QString &id, std::function<void()> action, bool available = true)
{
    return CommandDescriptor(id, id, std::nullopt, CommandCategory::window, {}, QStringLiteral("rectangle"),
                             {CommandSurface::url}, [available] { return available; }, std::move(action));
}

QString urlPath(const QList<QUrl> &urls, int index)
{
    // An index past the end yields an empty URL and so an empty path, which makes the comparison
    // fail instead of reading outside the list.
    return urls.value(index).toLocalFile();
}
} // namespace

class CommandRegistryTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void emptyUntilFirstRebuild()
    {
        Harness h;
        QVERIFY(h.registry.commands().isEmpty());
        // Building the registry lists no folders either, so there is no cache to look at yet.
        QVERIFY(!h.registry.installedApplicationCache());
    }

    void navigationFollowsRunningModules_data()
    {
        QTest::addColumn<QStringList>("running");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("all running") << allModules
                                     << QStringList{"navigate.dashboard", "navigate.windows", "navigate.clipboard",
                                                    "navigate.workspaces", "navigate.shelf", "navigate.permissions",
                                                    "navigate.settings"};
        QTest::newRow("clipboard stopped")
            << QStringList{"windowManagement", "workspaces", "shelf"}
            << QStringList{"navigate.dashboard", "navigate.windows", "navigate.workspaces", "navigate.shelf",
                           "navigate.permissions", "navigate.settings"};
        QTest::newRow("none running") << QStringList{}
                                      << QStringList{"navigate.dashboard", "navigate.permissions", "navigate.settings"};
    }

    void navigationFollowsRunningModules()
    {
        QFETCH(QStringList, running);
        QFETCH(QStringList, expected);
        Harness h;
        h.run(running);
        h.registry.rebuild();
        // The whole list can be compared because this harness has no module commands, no running
        // applications and empty folders, which leaves only the navigation commands.
        QCOMPARE(ids(h.registry.commands()), expected);

        if (!running.contains(QStringLiteral("clipboardHistory"))) {
            // Its page is gone, so the link to it is not a command.
            try {
                h.registry.execute(QStringLiteral("navigate.clipboard"));
                QFAIL("a stopped module's page ran");
            } catch (const TavikError &error) {
                QCOMPARE(error, TavikError::invalidURL());
            }
            // The dashboard is the section selected at the start, so finding it here shows that
            // the failed command selected nothing.
            QCOMPARE(h.state->selectedSection(), AppSection::dashboard);
            QCOMPARE(h.activations, 0);
        }
    }

    void navigationCommandsDescribeTheirPages()
    {
        Harness h;
        QStringList titles;
        QStringList images;
        for (const AppSection section : allCases<AppSection>()) {
            // Asked for directly, the command exists for each section and counts as available
            // although no module runs here. A stopped module's page is therefore kept out when the
            // list is built, not by isAvailable.
            const CommandDescriptor command = h.registry.navigationCommand(section);
            titles.append(command.title);
            images.append(command.systemImage);
            QVERIFY(!command.subtitle);
            QCOMPARE(command.category, CommandCategory::navigation);
            QCOMPARE(command.keywords, (QStringList{"settings", "tavikly", "page"}));
            QCOMPARE(command.surfaces, (QSet<CommandSurface>{CommandSurface::menuBar, CommandSurface::vesk, CommandSurface::url}));
            QVERIFY(command.isAvailable());
        }
        // Titles and images are in the order of allCases, the same order in which the navigation
        // commands are listed.
        QCOMPARE(titles, (QStringList{"Open Dashboard", "Open Window Manager", "Open Clipboard", "Open Workspaces",
                                      "Open Shelf", "Open Permissions", "Open Settings"}));
        QCOMPARE(images, (QStringList{"square.grid.2x2", "rectangle.3.group", "clipboard", "square.stack.3d.up",
                                      "tray.full", "hand.raised", "gearshape"}));
    }

    void navigationSelectsSectionAndActivates()
    {
        Harness h;
        QSignalSpy selections(h.state.get(), &AppState::selectedSectionChanged);

        // Needs neither a running module nor an earlier rebuild: settings has no owner, and
        // execute builds the list itself.
        h.registry.execute(QStringLiteral("navigate.settings"));
        QCOMPARE(h.state->selectedSection(), AppSection::settings);
        QCOMPARE(selections.count(), 1);
        QCOMPARE(h.activations, 1);

        // Already there: nothing to select, but the application still comes forward.
        h.registry.execute(QStringLiteral("navigate.settings"));
        QCOMPARE(selections.count(), 1);
        QCOMPARE(h.activations, 2);

        // A command taken from the list holds the state weakly.
        const CommandDescriptor dashboard = *findCommand(h.registry.commands(), QStringLiteral("navigate.dashboard"));
        h.state.reset();
        dashboard.execute();
        // With the state gone there is no section to select, but the activation callback still
        // runs and takes the count from 2 to 3.
        QCOMPARE(h.activations, 3);
    }

    void executeFailures_data()
    {
        QTest::addColumn<QString>("id");
        QTest::newRow("missing") << "application.org.example.Missing.desktop";
        // Ids are compared with their case: navigate.settings is in the list, yet the capital N
        // keeps it from being found.
        QTest::newRow("other case") << "Navigate.settings";
        QTest::newRow("empty") << "";
        // This id is in the list, but its isAvailable returns false. The caller gets the same
        // error as for an id that does not exist.
        QTest::newRow("unavailable") << "window.unavailable";
    }

    void executeFailures()
    {
        QFETCH(QString, id);
        Harness h;
        h.run(allModules);
        int runs = 0;
        h.moduleCommands = {moduleCommand(QStringLiteral("window.unavailable"), [&runs] { ++runs; }, false)};
        QSignalSpy selections(h.state.get(), &AppState::selectedSectionChanged);
        try {
            h.registry.execute(id);
            QFAIL("no error");
        } catch (const TavikError &error) {
            QCOMPARE(error, TavikError::invalidURL());
            QCOMPARE(error.message(), QStringLiteral("The URL is not a supported Tavikly command."));
        }
        // A failed execute must leave no trace: no action run, no section change and no
        // activation.
        QCOMPARE(runs, 0);
        QCOMPARE(selections.count(), 0);
        QCOMPARE(h.activations, 0);
    }

    void executeRunsFirstOfSameId()
    {
        Harness h;
        QStringList ran;
        h.moduleCommands = {moduleCommand(QStringLiteral("window.leftHalf"), [&ran] { ran << "first"; }),
                            moduleCommand(QStringLiteral("window.leftHalf"), [&ran] { ran << "second"; })};
        // The lookup stops at the first match in list order, so the second command of this id can
        // be listed but not reached by its id.
        h.registry.execute(QStringLiteral("window.leftHalf"));
        QCOMPARE(ran, QStringList{"first"});
        // Module commands are taken as they come, duplicates included.
        QCOMPARE(ids(h.registry.commands()).count(QStringLiteral("window.leftHalf")), 2);
    }

    void executeRebuildsFirst()
    {
        Harness h;
        // Builds a list that lacks the command. If execute searched this old list, it would throw
        // instead of running the action added below.
        h.registry.rebuild();
        QVERIFY(!findCommand(h.registry.commands(), QStringLiteral("window.leftHalf")));
        int runs = 0;
        h.moduleCommands = {moduleCommand(QStringLiteral("window.leftHalf"), [&runs] { ++runs; })};
        h.registry.execute(QStringLiteral("window.leftHalf"));
        QCOMPARE(runs, 1);
    }

    void listOrderAndPrecedence()
    {
        Harness h;
        // Only this module's page joins the three pages without an owner, which gives four
        // navigation commands.
        h.run({"clipboardHistory"});
        h.moduleCommands = {moduleCommand(QStringLiteral("clipboard.open"), [] {})};
        // The installed name differs from the running one, so the title checked below tells which
        // of the two was listed.
        writeFile(h.userFolder.path(), "org.example.Editor.desktop", applicationEntry("Installed Editor"));
        writeFile(h.userFolder.path(), "org.example.Tray.desktop", applicationEntry("Tray"));
        writeFile(h.userFolder.path(), "com.zelmor.Tavik.desktop", applicationEntry("Tavikly"));
        writeFile(h.systemFolder.path(), "org.example.Viewer.desktop", applicationEntry("Viewer"));

        WorkspaceApplication tray = FakeSystemWorkspace::regular(12, QStringLiteral("org.example.Tray.desktop"));
        tray.activationPolicy = WorkspaceApplication::ActivationPolicy::accessory;
        // Three of the seven remain: 10, 14 and 16. Number 11 has no identifier, the tray is an
        // accessory, 13 is this application itself, and 15 repeats the identifier of 10.
        h.workspace.running = {
            FakeSystemWorkspace::regular(10, QStringLiteral("org.example.Terminal.desktop"), QStringLiteral("Terminal")),
            FakeSystemWorkspace::regular(11, std::nullopt, QStringLiteral("No entry")),
            tray,
            FakeSystemWorkspace::regular(13, QStringLiteral("com.zelmor.Tavik.desktop"), QStringLiteral("Tavikly")),
            FakeSystemWorkspace::regular(14, QStringLiteral("org.example.Editor.desktop"), QStringLiteral("Editor")),
            FakeSystemWorkspace::regular(15, QStringLiteral("org.example.Terminal.desktop"), QStringLiteral("Second")),
            FakeSystemWorkspace::regular(16, QStringLiteral("org.example.Nameless.desktop")),
        };
        h.registry.rebuild();

        // Kept in a local list because findCommand returns pointers into it. The comparison that
        // follows ends the test on a mismatch, so the lookups after it cannot meet a missing
        // command.
        const QList<CommandDescriptor> commands = h.registry.commands();
        QCOMPARE(ids(commands), (QStringList{
                                    "navigate.dashboard", "navigate.clipboard", "navigate.permissions", "navigate.settings",
                                    "clipboard.open",
                                    // running, in the window manager's order; the first of two instances wins
                                    "application.org.example.Terminal.desktop", "application.org.example.Editor.desktop",
                                    "application.org.example.Nameless.desktop",
                                    // installed: the user's folder, then the system's; running ones left out
                                    "application.com.zelmor.Tavik.desktop", "application.org.example.Tray.desktop",
                                    "application.org.example.Viewer.desktop",
                                }));

        const CommandDescriptor *terminal = findCommand(commands, "application.org.example.Terminal.desktop");
        // Number 15 has the same identifier but the name Second, so this title shows that number
        // 10 was taken.
        QCOMPARE(terminal->title, QStringLiteral("Terminal"));
        QCOMPARE(terminal->subtitle, QStringLiteral("Running application"));
        QCOMPARE(terminal->category, CommandCategory::application);
        QCOMPARE(terminal->keywords, (QStringList{"org.example.Terminal.desktop", "switch", "open"}));
        QCOMPARE(terminal->systemImage, QStringLiteral("app"));
        QCOMPARE(terminal->surfaces, (QSet<CommandSurface>{CommandSurface::vesk, CommandSurface::url}));
        QVERIFY(terminal->isAvailable());
        // Running and installed: listed once, as running.
        const CommandDescriptor *editor = findCommand(commands, "application.org.example.Editor.desktop");
        QCOMPARE(editor->title, QStringLiteral("Editor"));
        QCOMPARE(editor->subtitle, QStringLiteral("Running application"));
        QCOMPARE(editor->keywords, (QStringList{"org.example.Editor.desktop", "switch", "open"}));
        // Without a localized name the full identifier is the title, suffix included. An installed
        // entry without a name drops the suffix instead, as installedEntriesInFolders shows.
        QCOMPARE(findCommand(commands, "application.org.example.Nameless.desktop")->title,
                 QStringLiteral("org.example.Nameless.desktop"));
        // An accessory application is not listed as running, but is as installed.
        const CommandDescriptor *trayCommand = findCommand(commands, "application.org.example.Tray.desktop");
        QCOMPARE(trayCommand->subtitle, QStringLiteral("Application"));
        // An installed application is found under launch, a running one under switch. Both share
        // open and the identifier.
        QCOMPARE(trayCommand->keywords, (QStringList{"org.example.Tray.desktop", "launch", "open"}));
        QCOMPARE(trayCommand->surfaces, (QSet<CommandSurface>{CommandSurface::vesk, CommandSurface::url}));
        // Only the running copy of this application is left out.
        QCOMPARE(findCommand(commands, "application.com.zelmor.Tavik.desktop")->subtitle, QStringLiteral("Application"));
    }

    void runningAndInstalledCommandsRun()
    {
        Harness h;
        writeFile(h.systemFolder.path(), "org.example.Viewer.desktop", applicationEntry("Viewer"));
        const WorkspaceApplication terminal = FakeSystemWorkspace::regular(10, QStringLiteral("org.example.Terminal.desktop"));
        h.workspace.running = {terminal};

        // A running application is activated through the workspace and its desktop entry is not
        // opened. An installed one that is not running, such as the viewer below, is opened by the
        // URL of its entry file.
        h.registry.execute(QStringLiteral("application.org.example.Terminal.desktop"));
        QCOMPARE(h.workspace.activated, QList<WorkspaceApplication>{terminal});
        QVERIFY(h.workspace.opened.isEmpty());

        h.registry.execute(QStringLiteral("application.org.example.Viewer.desktop"));
        QCOMPARE(h.workspace.opened,
                 QList<QUrl>{QUrl::fromLocalFile(h.systemFolder.filePath("org.example.Viewer.desktop"))});
        // Application commands bring another program forward, so this application's own activation
        // callback stays unused.
        QCOMPARE(h.activations, 0);
    }

    void installedEntriesInFolders()
    {
        Harness h;
        const QString user = h.userFolder.path();
        const QString system = h.systemFolder.path();
        writeFile(user, "org.example.Named.desktop", applicationEntry("Named"));
        // The suffix is matched without regard to case, but the id keeps the file name as written.
        writeFile(user, "Shouting.DESKTOP", applicationEntry("Shouting"));
        // This entry and the next end up with the file name less its suffix as title, so
        // org.example.NoName.desktop becomes org.example.NoName.
        writeFile(user, "org.example.NoName.desktop", applicationEntry(QByteArray()));
        writeFile(user, "org.example.EmptyName.desktop", applicationEntry(""));
        // Hidden files, files in subfolders, other suffixes and entries of another type are passed
        // over without a warning. Only entries that look broken are reported.
        writeFile(user, ".org.example.Hidden.desktop", applicationEntry("Hidden file"));
        writeFile(user, "nested/org.example.Nested.desktop", applicationEntry("Nested"));
        writeFile(user, "org.example.Readme.txt", applicationEntry("Not an entry"));
        writeFile(user, "org.example.Link.desktop", "[Desktop Entry]\nType=Link\nName=Link\nURL=https://example.org\n");
        writeFile(user, "org.example.Missing.desktop",
                  "[Desktop Entry]\nType=Application\nName=Missing\nExec=/nonexistent/tavik-program\n");
        // A missing TryExec program drops the entry silently, whereas the missing Exec program
        // above is reported.
        writeFile(user, "org.example.TryExec.desktop", applicationEntry("Not here", "TryExec=/nonexistent/tavik-try\n"));
        writeFile(user, "org.example.Broken.desktop", "this is not a desktop entry\n[Desktop Entry\n");
        writeFile(user, "org.example.NoGroup.desktop", "[Something Else]\nType=Application\nExec=true\n");
        // The user's own folder overrides the system's entries of the same id.
        writeFile(user, "org.example.Deleted.desktop", "[Desktop Entry]\nHidden=true\n");
        // An entry that is not shown still claims its id. If it were dropped before the folders
        // are merged, the system's copy would appear although the user had silenced it.
        writeFile(user, "org.example.Quiet.desktop", applicationEntry("Quiet", "NoDisplay=true\n"));
        writeFile(user, "org.example.Both.desktop", applicationEntry("User copy"));
        writeFile(system, "org.example.Both.desktop", applicationEntry("System copy"));
        writeFile(system, "org.example.Deleted.desktop", applicationEntry("Deleted by the user"));
        writeFile(system, "org.example.Quiet.desktop", applicationEntry("Kept quiet by the user"));
        writeFile(system, "org.example.System.desktop", applicationEntry("System"));

        // Bad entries are reported, once each, and skipped.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Skipping desktop entry .*org\\.example\\.Broken\\.desktop: .+"));
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression("Skipping desktop entry .*org\\.example\\.NoGroup\\.desktop: it has no \\[Desktop Entry\\] group"));
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression("Skipping desktop entry .*org\\.example\\.Missing\\.desktop: its program is not installed.*"));
        // Each ignoreMessage above uses up one matching warning and fails the test if none comes.
        // This line makes any further one a failure, so a second report of the same entry or a
        // report of a silent one is caught.
        QTest::failOnWarning(QRegularExpression("Skipping desktop entry"));
        h.registry.rebuild();
        h.registry.rebuild(); // no second round of warnings
        // Lets the cached listing expire, so the next rebuild reads the folders again. Entries
        // already reported must stay quiet even then.
        h.scheduler.advance(CommandRegistry::installedApplicationCacheLifetime);
        h.registry.rebuild();

        QStringList titles;
        for (const CommandDescriptor &command : h.registry.commands()) {
            if (command.category == CommandCategory::application)
                titles.append(command.id + u'=' + command.title);
        }
        // Entries are sorted by file name within a folder, capitals before small letters, so
        // Shouting precedes org. Both appears once with the user's title, and the system folder
        // adds only what the user's folder does not claim.
        QCOMPARE(titles, (QStringList{
                             "application.Shouting.DESKTOP=Shouting",
                             "application.org.example.Both.desktop=User copy",
                             "application.org.example.EmptyName.desktop=org.example.EmptyName",
                             "application.org.example.Named.desktop=Named",
                             "application.org.example.NoName.desktop=org.example.NoName",
                             "application.org.example.System.desktop=System",
                         }));
    }

    void applicationURLsOfMissingFolderIsEmpty()
    {
        Harness h;
        // A folder that does not exist and an empty URL both give an empty list rather than an
        // error, so a configured folder may be absent.
        QVERIFY(h.registry.applicationURLs(QUrl::fromLocalFile(h.userFolder.filePath("absent"))).isEmpty());
        QVERIFY(h.registry.applicationURLs(QUrl()).isEmpty());
    }

    void folderListingIsCachedForFiveMinutes()
    {
        Harness h;
        writeFile(h.userFolder.path(), "org.example.First.desktop", applicationEntry("First"));
        QSignalSpy cacheChanges(&h.registry, &CommandRegistry::installedApplicationCacheChanged);

        h.registry.rebuild();
        // One refresh counts once although the harness has two folders.
        QCOMPARE(h.workspace.folderListings, 1);
        QCOMPARE(cacheChanges.count(), 1);
        // The cache is stamped with the scheduler's time, so its age changes only through advance
        // and the test needs no waiting.
        QCOMPARE(h.registry.installedApplicationCache()->at, h.scheduler.now());
        QCOMPARE(urlPath(h.registry.installedApplicationCache()->urls, 0), h.userFolder.filePath("org.example.First.desktop"));

        // Within five minutes the folders are not listed again: a new entry stays unseen, and a
        // removed one drops out because every entry's file is looked at afresh.
        writeFile(h.userFolder.path(), "org.example.Second.desktop", applicationEntry("Second"));
        QVERIFY(QFile::remove(h.userFolder.filePath("org.example.First.desktop")));
        // One millisecond short of the limit the old listing still serves: it names only First,
        // whose file is gone, so no application is left and Second is not yet known.
        h.scheduler.advance(CommandRegistry::installedApplicationCacheLifetime - 1ms);
        h.registry.rebuild();
        QCOMPARE(h.workspace.folderListings, 1);
        QCOMPARE(cacheChanges.count(), 1);
        QCOMPARE(applicationIds(h.registry.commands()), QStringList{});

        // The age now equals the lifetime exactly, and that already counts as expired. With five
        // minutes, 299999 ms still serves the cache and 300000 ms lists the folders again.
        h.scheduler.advance(1ms);
        h.registry.rebuild();
        QCOMPARE(h.workspace.folderListings, 2);
        QCOMPARE(cacheChanges.count(), 2);
        QCOMPARE(applicationIds(h.registry.commands()), QStringList{"application.org.example.Second.desktop"});

        // The cache only ever serves the installed applications: running ones are asked afresh.
        h.workspace.running = {FakeSystemWorkspace::regular(10, QStringLiteral("org.example.Terminal.desktop"))};
        h.registry.rebuild();
        QCOMPARE(applicationIds(h.registry.commands()),
                 (QStringList{"application.org.example.Terminal.desktop", "application.org.example.Second.desktop"}));
        QCOMPARE(h.workspace.folderListings, 2);
    }

    void commandsChangedOnlyOnRealChange()
    {
        Harness h;
        QSignalSpy changes(&h.registry, &CommandRegistry::commandsChanged);
        h.registry.rebuild();
        // The first rebuild signals because the list goes from empty to the pages without an
        // owner. The second finds the same commands and stays silent.
        QCOMPARE(changes.count(), 1);
        h.registry.rebuild();
        QCOMPARE(changes.count(), 1);

        h.workspace.running = {FakeSystemWorkspace::regular(10, QStringLiteral("org.example.Terminal.desktop"))};
        h.registry.rebuild();
        QCOMPARE(changes.count(), 2);
        // The id stays the same but the title changes from the identifier to Terminal, and that is
        // enough for a signal.
        h.workspace.running.first().localizedName = QStringLiteral("Terminal");
        h.registry.rebuild();
        QCOMPARE(changes.count(), 3);

        // Same look, new windows: no signal, but the command now reaches the new window.
        h.workspace.running.first().windows = {0x4242};
        h.registry.rebuild();
        QCOMPARE(changes.count(), 3);
        // The command is run straight from the list, without the rebuild that execute on the
        // registry would do, so the window it reaches must come from the last rebuild. It is the
        // last one because no applications are installed here.
        h.registry.commands().last().execute();
        QCOMPARE(h.workspace.activated.last().windows, QList<quint32>{0x4242});
    }
};

QTEST_GUILESS_MAIN(CommandRegistryTest)
#include "CommandRegistryTest.moc"
