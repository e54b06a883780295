// SPDX-License-Identifier: GPL-3.0-or-later
#include "EnvironmentFixture.h"
#include "FakeModule.h"
#include "ModuleRegistry.h"

#include <QSignalSpy>
#include "ModuleIDs.h"

#include <QTest>

namespace
{
// The catalogue's shape with fake modules: six roots, three that need vesk.
struct Fixture {
    // The fakes write their starts and stops here through a pointer. It is declared before the
    // registry that owns them, so it is destroyed after them.
    QStringList journal;
    // Read by the registry through a callback, so a change here has no effect until refresh() is
    // called.
    QSet<ModuleID> enabled;
    // The environment only hands itself to the modules; the registry under test is this one.
    EnvironmentFixture host;
    std::unique_ptr<ModuleRegistry> registry;
    // A reference to the host's own pointer: resetting it destroys the real environment, which
    // environmentGoneStopsNothing relies on.
    std::unique_ptr<AppEnvironment> &environment = host.environment;

    Fixture()
    {
        std::vector<std::unique_ptr<TavikModule>> modules;
        // The order of these calls is the order in which the tests expect starts, stops, hot key
        // groups and commands.
        modules.push_back(std::make_unique<FakeModule>("windowManagement", &journal, QSet<ModuleID>(), AppSection::windows));
        modules.push_back(std::make_unique<FakeModule>("clipboardHistory", &journal, QSet<ModuleID>(), AppSection::clipboard));
        modules.push_back(std::make_unique<FakeModule>("vesk", &journal));
        for (const char *id : {"media", "calendar", "cameraMirror"})
            modules.push_back(std::make_unique<FakeModule>(id, &journal, moduleIDs({"vesk"})));
        // The callback holds this, so the fixture has to stay where it was constructed.
        registry = std::make_unique<ModuleRegistry>(std::move(modules), [this] { return enabled; });
        host.make();
    }
};

QStringList rawIDs(const QList<TavikModule *> &modules)
{
    QStringList raw;
    for (TavikModule *module : modules)
        raw << module->descriptor().id.rawValue;
    return raw;
}
} // namespace

class ModuleRegistryTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void nothingReachesModulesBeforeAttaching()
    {
        Fixture f;
        f.enabled = moduleIDs({"vesk", "media"});
        f.registry->refresh();
        // The running set is worked out without an environment; starting and stopping modules is
        // what needs one.
        QCOMPARE(f.registry->running(), moduleIDs({"vesk", "media"}));
        f.registry->startRunningModules();
        f.enabled = {};
        f.registry->refresh();
        QVERIFY(f.registry->running().isEmpty());
        QVERIFY(f.journal.isEmpty());
    }

    void dependentAloneNeverRuns()
    {
        Fixture f;
        f.registry->attach(f.environment.get());
        f.enabled = moduleIDs({"media"});
        // media is enabled but its vesk isn't, so the set resolves to empty and there is nothing
        // to start.
        f.registry->refresh();
        f.registry->startRunningModules();
        QVERIFY(f.registry->running().isEmpty());
        QVERIFY(f.journal.isEmpty());
    }

    void refreshWithoutChangeIsSilent()
    {
        Fixture f;
        f.registry->attach(f.environment.get());
        QSignalSpy changes(f.registry.get(), &ModuleRegistry::runningChanged);
        f.enabled = moduleIDs({"windowManagement", "vesk"});
        f.registry->refresh();
        f.registry->refresh();
        // The second refresh resolves to the same set, so the signal is emitted once for two
        // calls.
        QCOMPARE(changes.count(), 1);
        QVERIFY(f.journal.isEmpty()); // refresh never starts anything
    }

    void switchingRootOffStopsItsDependentsInOrder()
    {
        Fixture f;
        f.registry->attach(f.environment.get());
        f.enabled = moduleIDs({"windowManagement", "vesk", "media", "calendar", "cameraMirror"});
        f.registry->refresh();
        f.registry->startRunningModules();
        QCOMPARE(f.journal, QStringList({"start windowManagement", "start vesk", "start media", "start calendar", "start cameraMirror"}));
        // Cleared so that the next comparison sees the stops alone.
        f.journal.clear();

        // Just the root is taken out; the three dependents are still in the enabled set and fall
        // by resolution. Stops follow the same order as starts, not the reverse.
        f.enabled.remove(ModuleID("vesk"));
        f.registry->refresh();
        QCOMPARE(f.journal, QStringList({"stop vesk", "stop media", "stop calendar", "stop cameraMirror"}));
        QCOMPARE(f.registry->running(), moduleIDs({"windowManagement"}));
    }

    void startingTwiceStartsTwice()
    {
        Fixture f;
        f.registry->attach(f.environment.get());
        f.enabled = moduleIDs({"clipboardHistory"});
        f.registry->refresh();
        f.registry->startRunningModules();
        // Modules already started aren't skipped, so a module's start has to cope with being
        // repeated.
        f.registry->startRunningModules();
        QCOMPARE(f.journal, QStringList({"start clipboardHistory", "start clipboardHistory"}));
    }

    void environmentGoneStopsNothing()
    {
        Fixture f;
        f.registry->attach(f.environment.get());
        f.enabled = moduleIDs({"vesk"});
        f.registry->refresh();
        f.environment.reset();
        // The registry notices that the environment has been destroyed and answers null, and it
        // doesn't keep the environment alive.
        QVERIFY(!f.registry->environment());
        f.enabled = {};
        // The set of running modules changes, but with no environment left no stop reaches vesk.
        f.registry->refresh();
        QVERIFY(f.journal.isEmpty());
    }

    void lookUpsAndContributions()
    {
        Fixture f;
        f.enabled = moduleIDs({"clipboardHistory", "vesk", "calendar"});
        f.registry->refresh();

        QCOMPARE(rawIDs(f.registry->runningModules()), QStringList({"clipboardHistory", "vesk", "calendar"}));
        QCOMPARE(f.registry->module(ModuleID("media"))->descriptor().id, ModuleID("media")); // running or not
        // The fixture registers no shelf, so this lookup gives null even though the catalogue
        // knows the id.
        QVERIFY(!f.registry->module(ModuleID("shelf")));
        QCOMPARE(f.registry->module(AppSection::windows)->descriptor().id, ModuleID("windowManagement"));
        for (AppSection section : {AppSection::dashboard, AppSection::permissions, AppSection::settings})
            QVERIFY(!f.registry->module(section));

        // The environment is passed in, so this works although the registry was never attached.
        const auto groups = f.registry->hotKeyGroups(*f.environment);
        QCOMPARE(groups.size(), 6);
        QList<bool> running;
        for (const auto &group : groups)
            running << group.isRunning;
        // One group per module, running or not, in registration order: clipboardHistory, vesk and
        // calendar are the three that run.
        QCOMPARE(running, QList<bool>({false, true, true, false, true, false}));
        QCOMPARE(groups.first().keys.first().identifier, QStringLiteral("windowManagement"));

        QStringList commandIDs;
        // Commands differ from hot key groups here: the modules that aren't running contribute
        // none.
        for (const CommandDescriptor &command : f.registry->commands(*f.environment))
            commandIDs << command.id;
        QCOMPARE(commandIDs, QStringList({"fake.clipboardHistory", "fake.vesk", "fake.calendar"}));
    }
};

QTEST_GUILESS_MAIN(ModuleRegistryTest)
#include "ModuleRegistryTest.moc"
