// SPDX-License-Identifier: GPL-3.0-or-later
#include "AppSettings.h"
#include "AppState.h"
#include "CommandRegistry.h"
#include "EnvironmentFixture.h"
#include "ModuleIDs.h"
#include "ProfileService.h"
#include "TavikError.h"
#include "WorkspaceLaunchFeedback.h"
#include "WorkspaceService.h"
#include "WorkspaceViewServices.h"
#include "WorkspacesModule.h"
#include "WorkspacesMenuModel.h"

#include "objectstore/ModelContext.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

namespace
{
// Tests what the workspaces module answers for an environment: commands, status text, menu block,
// panel and page URLs, and view services. Apart from the feedback table, each test builds its own
// Fixture, so records and banner start over every time. Workspaces are created through the
// service, and each one also brings a profile that the module offers as a second command. Lists
// run newest first, so index 0 is the workspace added last. Launches are judged by the banner they
// leave in the environment's state, or by the result handed to a callback.
WorkspaceEntry fileEntry(const QString &name)
{
    return {QUuid::createUuid(), WorkspaceEntryKind::file, name, QStringLiteral("/tmp/") + name, std::nullopt};
}

// Command ids carry the UUID in upper case without braces, while QUuid prints lower case. An id
// built without this step would match no command.
QString upper(const QUuid &id)
{
    return id.toString(QUuid::WithoutBraces).toUpper();
}

// Joins style and message so that one comparison checks both, as in "success: Launched Empty".
// With no banner set the result is an empty string.
QString bannerText(const AppEnvironment &environment)
{
    const auto &banner = environment.state().banner();
    return banner ? banner->styleName() + QStringLiteral(": ") + banner->message : QString();
}

// Returns a pointer into the list passed in, so it holds only while that list lives unchanged.
// Null means that no command has the id.
const CommandDescriptor *findCommand(const QList<CommandDescriptor> &commands, const QString &id)
{
    for (const CommandDescriptor &command : commands) {
        if (command.id == id)
            return &command;
    }
    return nullptr;
}
} // namespace

// Makes the result type known to Qt's meta-type system, which QTest goes through when
// feedback_data() stores it in a column and QFETCH reads it back.
Q_DECLARE_METATYPE(WorkspaceLaunchResult)

// The module's answers over an environment of doubles, the store in memory.
class WorkspacesModuleTest : public QObject
{
    Q_OBJECT

private:
    // The module is declared after the environment's fixture and is therefore destroyed before it.
    struct Fixture {
        EnvironmentFixture fixture;
        WorkspacesModule module;

        Fixture()
        {
            fixture.completeOnboardingBeforeStart();
            fixture.make();
        }

        // Dereferences the owning pointer without a check, so neither this nor the two accessors
        // below may be called once a test has reset the environment.
        AppEnvironment &environment() const { return *fixture.environment; }
        WorkspaceService &service() const { return environment().packageServices().get<WorkspaceService>(); }
        ProfileService &profiles() const { return environment().packageServices().get<ProfileService>(); }
        // Creates through the service with no window placements. The returned record lets a test
        // compare ids or edit the workspace later.
        std::shared_ptr<WorkspaceRecord> add(const QString &name, const QList<WorkspaceEntry> &entries = {})
        {
            return service().create(name, entries, {});
        }
    };

private Q_SLOTS:
    void noWorkspaces();
    void commands();
    void statusCounts();
    void menuBlockShowsTheFirstThree();
    void panelKeys_data();
    void panelKeys();
    void feedback_data();
    void feedback();
    void commandWithoutEnvironmentDoesNothing();
    void launchingTheProfileOfADeletedWorkspace();
    void profileIdsStayTheSame();
    void primaryActionOpensThePage();
};

// With nothing saved the status still has the positive tone, and the menu gets no section at all
// rather than an empty one.
void WorkspacesModuleTest::noWorkspaces()
{
    Fixture f;
    QVERIFY(f.module.commands(f.environment()).isEmpty());
    QVERIFY(f.profiles().profiles().isEmpty());
    QCOMPARE(f.module.status(f.environment()), (ModuleStatus{QStringLiteral("0 saved"), StatusPillTone::positive}));
    QVERIFY(f.module.menuSections(f.environment(), {}).isEmpty());
}

// Two workspaces give four commands. The test then runs one of each kind, an empty workspace and a
// profile whose only entry fails.
void WorkspacesModuleTest::commands()
{
    Fixture f;
    const auto empty = f.add(QStringLiteral("Empty"));
    const auto one = f.add(QStringLiteral("One"), {fileEntry(QStringLiteral("notes.txt"))});
    const QList<CommandDescriptor> commands = f.module.commands(f.environment());
    // Read after commands(), with no refresh() by the test: the two workspaces already have their
    // two profiles.
    const QList<TavikProfile> profiles = f.profiles().profiles();
    QCOMPARE(profiles.size(), 2);

    // Workspaces first, in the service's order (newest first), then the profiles.
    QStringList ids;
    for (const CommandDescriptor &command : commands)
        ids << command.id;
    // "One" was added last, so its id leads in both halves of the list: One, Empty, then the
    // profile of One, then the profile of Empty.
    QCOMPARE(ids, (QStringList{QStringLiteral("workspace.") + upper(one->id()), QStringLiteral("workspace.") + upper(empty->id()),
                               QStringLiteral("profile.") + upper(profiles.at(0).id), QStringLiteral("profile.") + upper(profiles.at(1).id)}));

    const CommandDescriptor &oneCommand = commands.at(0);
    QCOMPARE(oneCommand.title, QStringLiteral("Launch One"));
    // The count goes before a fixed word, so a single entry reads "1 items". The keywords are the
    // entries' display names.
    QCOMPARE(oneCommand.subtitle, QStringLiteral("1 items"));
    QCOMPARE(oneCommand.keywords, QStringList{QStringLiteral("notes.txt")});
    QCOMPARE(oneCommand.category, CommandCategory::workspace);
    QCOMPARE(oneCommand.systemImage, QStringLiteral("square.stack.3d.up"));
    // Workspace commands appear on four surfaces, profile commands further down on only two of
    // them. Compared as sets, so order does not matter.
    QCOMPARE(oneCommand.surfaces,
             (QSet<CommandSurface>{CommandSurface::menuBar, CommandSurface::dashboard, CommandSurface::vesk, CommandSurface::url}));
    QCOMPARE(commands.at(1).subtitle, QStringLiteral("0 items"));
    QVERIFY(commands.at(1).keywords.isEmpty());

    const CommandDescriptor &profileCommand = commands.at(2);
    QCOMPARE(profileCommand.title, QStringLiteral("Launch Profile: One"));
    QCOMPARE(profileCommand.subtitle, QStringLiteral("manual"));
    QCOMPARE(profileCommand.keywords, (QStringList{QStringLiteral("profile"), QStringLiteral("One")}));
    QCOMPARE(profileCommand.systemImage, QStringLiteral("person.crop.rectangle.stack"));
    QCOMPARE(profileCommand.surfaces, (QSet<CommandSurface>{CommandSurface::vesk, CommandSurface::url}));
    // Ties the first profile to the newer workspace, which the titles alone would not prove.
    QCOMPARE(profiles.at(0).workspaceID, std::optional<QUuid>(one->id()));
    QCOMPARE(profiles.at(0).trigger, ProfileTrigger::manual);
    QCOMPARE(profiles.at(0).enabledModules, f.environment().settings().enabledModules());

    // Running one: the banner names it.
    commands.at(1).execute();
    // "Empty" has no entries, so its launch is finished when execute() returns and the scheduler
    // need not move.
    QCOMPARE(bannerText(f.environment()), QStringLiteral("success: Launched Empty"));
    // The profile's launch pauses after its entry; its issue is the error banner.
    profileCommand.execute();
    // Moves the fixture's scheduler by hand instead of waiting. The launch reports its outcome
    // only after its pause, so the banner is read after this step.
    f.fixture.scheduler.advance(std::chrono::seconds(1));
    QCOMPARE(bannerText(f.environment()), QStringLiteral("error: notes.txt: ")
                 + TavikError::workspaceFailure(QStringLiteral("File or folder is unavailable.")).message());
}

// The same module object is asked twice, so the second answer shows that the count is taken anew
// on each call.
void WorkspacesModuleTest::statusCounts()
{
    Fixture f;
    f.add(QStringLiteral("A"));
    QCOMPARE(f.module.status(f.environment()), (ModuleStatus{QStringLiteral("1 saved"), StatusPillTone::positive}));
    f.add(QStringLiteral("B"));
    QCOMPARE(f.module.status(f.environment()).text, QStringLiteral("2 saved"));
}

// Checks the section's description first, then drives the menu's row model directly, since the
// section itself only names a QML file.
void WorkspacesModuleTest::menuBlockShowsTheFirstThree()
{
    Fixture f;
    for (const char *name : {"One", "Two", "Three", "Four", "Five"})
        f.add(QString::fromLatin1(name));
    const QList<ModuleMenuSection> sections = f.module.menuSections(f.environment(), {});
    QCOMPARE(sections.size(), 1);
    const ModuleMenuSection &block = sections.constFirst();
    QCOMPARE(block.id, QStringLiteral("workspaces.recent"));
    QCOMPARE(block.order, 30);
    QCOMPARE(block.title, QStringLiteral("Workspaces"));
    QVERIFY(!block.isCompact);
    // "list" is the key that menuPanel() accepts, as panelKeys() checks. If the two differed, the
    // block would point to a panel the module does not have.
    QCOMPARE(block.morePanel, std::optional(std::pair(ModuleID("workspaces"), QStringLiteral("list"))));
    QCOMPARE(block.content, QUrl(QStringLiteral("qrc:/qt/qml/Tavikly/Workspaces/views/WorkspacesMenuRecent.qml")));

    // The views' services are the package's, over the environment's workspace service.
    auto *services = qobject_cast<WorkspaceViewServices *>(f.module.viewServices(f.environment()));
    QVERIFY(services);
    // Compares addresses: the views must work on the very same service, not on a second one with
    // equal content.
    QCOMPARE(&services->workspaces(), &f.service());

    WorkspacesMenuModel recent;
    // Attached before the model is filled, so it also checks the signals sent while rows arrive
    // and when the limit changes.
    QAbstractItemModelTester tester(&recent, QAbstractItemModelTester::FailureReportingMode::QtTest);
    recent.setServices(services);
    recent.setLimit(3);
    // Reads the rows again on every call, which is what lets the later check see the rename.
    const auto names = [&recent] {
        QStringList names;
        for (int row = 0; row < recent.rowCount(); ++row)
            names << recent.index(row).data(WorkspacesMenuModel::NameRole).toString();
        return names;
    };
    QCOMPARE(names(), (QStringList{"Five", "Four", "Three"}));
    // Rows carry the id in QUuid's own lower case without braces, unlike the command ids.
    QCOMPARE(recent.index(0).data(WorkspacesMenuModel::WorkspaceIdRole).toString(),
             f.service().workspaces().constFirst()->id().toString(QUuid::WithoutBraces));

    // The rows follow a rename.
    f.service().rename(*f.service().workspaces().constFirst(), QStringLiteral("Five again"));
    QCOMPARE(names().constFirst(), QStringLiteral("Five again"));
    recent.setLimit(-1);
    // A negative limit lifts the cap, so all five workspaces show instead of three.
    QCOMPARE(recent.count(), 5);

    // A row launches its workspace, with the banner.
    recent.launch(recent.index(1).data(WorkspacesMenuModel::WorkspaceIdRole).toString());
    // Row 1 is "Four", because the renamed workspace still holds row 0.
    QCOMPARE(bannerText(f.environment()), QStringLiteral("success: Launched Four"));
}

// The key must match exactly: another case or an empty key gives no panel.
void WorkspacesModuleTest::panelKeys_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("panel");
    QTest::newRow("list") << "list" << true;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("upper case") << "LIST" << false;
}

void WorkspacesModuleTest::panelKeys()
{
    QFETCH(QString, key);
    QFETCH(bool, panel);
    Fixture f;
    // An unknown key yields an empty optional, so the URL is dereferenced only for rows that
    // expect a panel.
    const std::optional<QUrl> url = f.module.menuPanel(key, f.environment(), {});
    QCOMPARE(url.has_value(), panel);
    if (panel)
        QCOMPARE(*url, QUrl(QStringLiteral("qrc:/qt/qml/Tavikly/Workspaces/views/WorkspacesMenuPanel.qml")));
}

void WorkspacesModuleTest::feedback_data()
{
    QTest::addColumn<WorkspaceLaunchResult>("result");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("error");
    // One issue is enough for the error style, even with a nonzero count beside it. The issues are
    // joined by a space and the workspace's name is left out.
    QTest::newRow("two issues") << WorkspaceLaunchResult{1, 0, {QStringLiteral("First."), QStringLiteral("Second.")}} << "First. Second." << true;
    QTest::newRow("nothing done") << WorkspaceLaunchResult{0, 0, {}} << "Launched Focus" << false;
    // Without issues the counts reach neither text nor style: 3 and 2 give the same banner as 0
    // and 0.
    QTest::newRow("counts") << WorkspaceLaunchResult{3, 2, {}} << "Launched Focus" << false;
}

// Needs no environment, as the banner is worked out from the result and the name alone.
void WorkspacesModuleTest::feedback()
{
    QFETCH(WorkspaceLaunchResult, result);
    QFETCH(QString, message);
    QFETCH(bool, error);
    const WorkspaceLaunchFeedback::Banner banner = WorkspaceLaunchFeedback::banner(result, QStringLiteral("Focus"));
    QCOMPARE(banner.message, message);
    QCOMPARE(banner.style, error ? AppBanner::Style::error : AppBanner::Style::success);
}

// Commands may be kept longer than the environment they came from. Passing means that running them
// returns without touching the destroyed object.
void WorkspacesModuleTest::commandWithoutEnvironmentDoesNothing()
{
    Fixture f;
    f.add(QStringLiteral("Gone"));
    const QList<CommandDescriptor> commands = f.module.commands(f.environment());
    // One workspace gives two commands, its own and its profile's, so both kinds are run below.
    QCOMPARE(commands.size(), 2);
    f.fixture.environment.reset();
    for (const CommandDescriptor &command : commands)
        command.execute();
}

void WorkspacesModuleTest::launchingTheProfileOfADeletedWorkspace()
{
    Fixture f;
    const auto record = f.add(QStringLiteral("Temporary"));
    const auto kept = f.add(QStringLiteral("Kept"));
    ProfileService &profiles = f.profiles();
    profiles.refresh();
    // The last profile belongs to the oldest workspace, "Temporary". It is copied, so it stays
    // usable after the list changes.
    const TavikProfile profile = profiles.profiles().constLast();
    QCOMPARE(profile.workspaceID, std::optional<QUuid>(record->id()));
    const QList<CommandDescriptor> commands = f.module.commands(f.environment());

    // Deletes in the store rather than through the service, so the save and the reload are needed
    // before the service's list drops the record.
    f.service().context().remove(record);
    f.service().context().save();
    f.service().reload();
    // Attached after the reload, so it sees only what the launch attempt sends.
    QSignalSpy launching(&f.service(), &WorkspaceService::isLaunchingChanged);
    std::optional<WorkspaceLaunchResult> result;
    profiles.launch(profile, [&result](const WorkspaceLaunchResult &r) { result = r; });
    QCOMPARE(result, (WorkspaceLaunchResult{0, 0, {QStringLiteral("Profile has no matching workspace.")}}));
    // The missing workspace is noticed before any launch begins, so the launching state never
    // changes.
    QVERIFY(launching.isEmpty());

    // Through its command, taken before the deletion: the error banner.
    findCommand(commands, QStringLiteral("profile.") + upper(profile.id))->execute();
    QCOMPARE(bannerText(f.environment()), QStringLiteral("error: Profile has no matching workspace."));

    // A profile from an older list still launches while its workspace exists.
    TavikProfile older = profiles.profiles().constFirst();
    older.name = QStringLiteral("Old name");
    result.reset();
    profiles.launch(older, [&result](const WorkspaceLaunchResult &r) { result = r; });
    // "Kept" has no entries, so its result is empty. The reset above keeps the earlier failure
    // from being mistaken for this answer.
    QCOMPARE(result, WorkspaceLaunchResult{});
    QCOMPARE(profiles.profiles().constFirst().workspaceID, std::optional<QUuid>(kept->id()));
}

// Profile ids must survive refreshes and registry rebuilds, because a command id taken earlier is
// looked up again later.
void WorkspacesModuleTest::profileIdsStayTheSame()
{
    Fixture f;
    f.environment().setEnabledModules(moduleIDs({"workspaces"}));
    f.add(QStringLiteral("First"));
    f.add(QStringLiteral("Second"));
    ProfileService &profiles = f.profiles();
    QSignalSpy changed(&profiles, &ProfileService::profilesChanged);
    profiles.refresh();
    // Both new profiles are announced by a single signal. The second refresh finds the same list
    // and stays silent, so the count remains 1.
    QCOMPARE(changed.size(), 1);
    const QList<TavikProfile> first = profiles.profiles();
    profiles.refresh();
    QCOMPARE(profiles.profiles(), first);
    QCOMPARE(changed.size(), 1);

    // Across command rebuilds, an id taken before runs after.
    CommandRegistry &registry = f.environment().commands();
    registry.rebuild();
    const QString id = QStringLiteral("profile.") + upper(first.at(1).id);
    QVERIFY(findCommand(registry.commands(), id));
    // Rebuilds a second time after the id was taken, so execute() has to find it among newly made
    // commands.
    registry.rebuild();
    QCOMPARE(profiles.profiles(), first);
    registry.execute(id);
    QCOMPARE(bannerText(f.environment()), QStringLiteral("success: Launched First"));
    // The id is computed from the workspace's id, so the same workspace gets the same profile id
    // each time.
    QCOMPARE(first.at(1).id, ProfileService::profileID(*first.at(1).workspaceID));
    QVERIFY(first.at(0).id != first.at(1).id);
}

void WorkspacesModuleTest::primaryActionOpensThePage()
{
    Fixture f;
    const std::optional<ModulePrimaryAction> action = f.module.primaryAction(f.environment());
    QVERIFY(action);
    QCOMPARE(action->title, QStringLiteral("Open Workspaces"));
    // The action returns nothing to check; its effect is the section selected in the environment's
    // state.
    action->action();
    QCOMPARE(f.environment().state().selectedSection(), AppSection::workspaces);
    QCOMPARE(f.module.pageView(), std::optional(QUrl(QStringLiteral("qrc:/qt/qml/Tavikly/Workspaces/views/WorkspacesView.qml"))));
    // The views take the package's services, never the environment.
    QCOMPARE(f.module.viewServices(f.environment()), &f.environment().service<WorkspaceViewServices>());
}

// Supplies main(), which runs the private slots. The .moc include is needed because the Q_OBJECT
// class is defined in this source file.
QTEST_MAIN(WorkspacesModuleTest)
#include "WorkspacesModuleTest.moc"
