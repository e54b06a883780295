// SPDX-License-Identifier: GPL-3.0-or-later
#include "AppSettings.h"
#include "AppState.h"
#include "ClipboardCryptoService.h"
#include "ClipboardMenuPanels.h"
#include "ClipboardModule.h"
#include "ClipboardService.h"
#include "ClipboardViewServices.h"
#include "CommandRegistry.h"
#include "EnvironmentFixture.h"
#include "MemoryPasteboard.h"
#include "ModuleIDs.h"
#include "ModuleRegistry.h"
#include "TavikError.h"

#include "objectstore/ModelContext.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

namespace
{
// The fixture's encryptor and the separate writer in withoutEncryptorNothingIsOffered share these
// 32 bytes. That way the writer's records are sealed under the same key the other tests use.
const QByteArray key(32, '\x5a');

// Builds a payload with only its text set. The second member holds text and the third holds bytes,
// so an image payload fills them the other way round, as commandTitlesAndKeywords does.
ClipboardPayload text(const QString &value)
{
    return {ClipboardKind::text, value, std::nullopt, {}};
}

// Joins the banner's style and message so that one comparison checks both, as in "success: Copied
// to the clipboard". With no banner showing it returns an empty string, so a missing banner fails
// such a comparison instead of dereferencing an empty value.
QString bannerText(const AppEnvironment &environment)
{
    const auto &banner = environment.state().banner();
    return banner ? banner->styleName() + QStringLiteral(": ") + banner->message : QString();
}
} // namespace

// The module's answers over an environment of doubles: the store in memory, a memory
// clipboard, a key that never touches the keyring.
class ClipboardModuleTest : public QObject
{
    Q_OBJECT

private:
    struct Fixture {
        EnvironmentFixture fixture;
        MemoryPasteboard pasteboard;
        ClipboardModule module;

        // The hooks and the pasteboard are set on the fixture before make(), which builds the
        // environment from them; set later, they would come too late for it. With withEncryptor
        // false the encryptor hook stays as EnvironmentFixture left it, and an empty container
        // leaves the store hook alone too.
        explicit Fixture(bool withEncryptor = true, std::shared_ptr<ModelContainer> container = {})
        {
            fixture.completeOnboardingBeforeStart();
            fixture.pasteboard = &pasteboard;
            if (withEncryptor)
                fixture.makeClipboardEncryptor = [] { return std::make_shared<ClipboardCryptoService>(key); };
            // The hook ignores its argument and hands out the container it captured, so records
            // written to that container before the environment existed are there when the
            // clipboard service loads. The captured shared pointer also keeps the container alive.
            if (container)
                fixture.makeModelContainer = [container](bool) { return container; };
            fixture.make();
            // Enabling the module is enough to start capture: statusFollowsMonitoring finds the
            // service monitoring without any call to start().
            environment().setEnabledModules(moduleIDs({"clipboardHistory"}));
        }

        // Dereferences the fixture's pointer unchecked, so neither this nor clipboard() may be
        // called once a test has reset the environment.
        AppEnvironment &environment() const { return *fixture.environment; }
        ClipboardService &clipboard() const { return environment().packageServices().get<ClipboardService>(); }
    };

private Q_SLOTS:
    void commandsForTheFortyNewest();
    void commandTitlesAndKeywords();
    void commandCopiesBackInATask();
    void commandForADeletedRecordShowsTheError();
    void commandWithoutEnvironmentDoesNothing();
    // Qt Test does not run a slot ending in _data as a test of its own. It calls it to fill the
    // table for the slot of the same name, which then runs once per row.
    void panelKeys_data();
    void panelKeys();
    void statusFollowsMonitoring();
    void startFollowsTheSetting();
    void summary_data();
    void summary();
    void menuSection();
    void viewServicesComeFromThePackage();
    void withoutEncryptorNothingIsOffered();
    void primaryActionOpensTheSection();
};

// Inserts entries 0 to 44 and expects the newest 40, newest first: index 0 is entry 44, index 39
// is entry 5, and entries 0 to 4 get no command.
void ClipboardModuleTest::commandsForTheFortyNewest()
{
    Fixture f;
    QVERIFY(f.module.commands(f.environment()).isEmpty());
    for (int i = 0; i < 45; ++i)
        f.clipboard().insert(text(QStringLiteral("entry %1").arg(i)), std::nullopt);
    const QList<ClipboardItem> &items = f.clipboard().items();
    QCOMPARE(items.size(), 45);

    const QList<CommandDescriptor> commands = f.module.commands(f.environment());
    QCOMPARE(commands.size(), 40);
    for (int i = 0; i < 40; ++i) {
        // QUuid writes its hex digits in lower case, while command ids carry them in upper case
        // after a lower-case prefix, hence the toUpper() on the UUID part alone.
        const QString uuid = items.at(i).id.toString(QUuid::WithoutBraces);
        QCOMPARE(commands.at(i).id, QStringLiteral("clipboard.") + uuid.toUpper());
    }
    QCOMPARE(commands.constFirst().title, QStringLiteral("entry 44"));
    QCOMPARE(commands.constLast().title, QStringLiteral("entry 5"));
    // Refers into the local list, which the registry's rebuild below does not touch, so the
    // reference stays valid for the search by id.
    const CommandDescriptor &command = commands.constFirst();
    QCOMPARE(command.subtitle, std::optional(QStringLiteral("Copy from clipboard history")));
    QCOMPARE(command.category, CommandCategory::clipboard);
    QCOMPARE(command.systemImage, QStringLiteral("text.alignleft"));
    QCOMPARE(command.surfaces, (QSet<CommandSurface>{CommandSurface::vesk, CommandSurface::shelf, CommandSurface::url}));
    QVERIFY(command.isAvailable());

    // The registry offers them by the same ids.
    f.environment().commands().rebuild();
    // Searches by id rather than by position, since the registry can hold commands from other
    // sources as well.
    QVERIFY(std::any_of(f.environment().commands().commands().cbegin(), f.environment().commands().commands().cend(),
                        [&command](const CommandDescriptor &c) { return c.id == command.id; }));
}

void ClipboardModuleTest::commandTitlesAndKeywords()
{
    Fixture f;
    QByteArray image(2048, '\x01');
    f.clipboard().insert({ClipboardKind::image, std::nullopt, image, {}}, QStringLiteral("org.example.Paint"));
    // Text made only of spaces is still stored and still gets a command. Being inserted last, it
    // comes first in the list, ahead of the image.
    f.clipboard().insert(text(QStringLiteral("   ")), std::nullopt);
    const QList<CommandDescriptor> commands = f.module.commands(f.environment());
    QCOMPARE(commands.size(), 2);

    // Only spaces: the kind's title; no source: its keyword is empty.
    QCOMPARE(commands.at(0).title, QStringLiteral("Text"));
    QCOMPARE(commands.at(0).keywords, (QStringList{QStringLiteral("Text"), QString()}));
    // The title joins the kind and the size, rounded to one decimal. 2048 bytes reads as 2.0
    // whether divided by 1000 or by 1024.
    QCOMPARE(commands.at(1).title, QStringLiteral("Image \u00B7 2.0 kB"));
    QCOMPARE(commands.at(1).keywords, (QStringList{QStringLiteral("Image"), QStringLiteral("org.example.Paint")}));
    QCOMPARE(commands.at(1).systemImage, QStringLiteral("photo"));
}

void ClipboardModuleTest::commandCopiesBackInATask()
{
    Fixture f;
    f.clipboard().insert(text(QStringLiteral("first")), std::nullopt);
    f.clipboard().insert(text(QStringLiteral("second")), std::nullopt);
    const QList<CommandDescriptor> commands = f.module.commands(f.environment());
    // Index 1 is the older entry, "first". Running it shows that a command copies its own record
    // and not simply the newest one.
    commands.at(1).execute();
    // execute() only queues the work, so the pasteboard must still be empty here. The copy and its
    // banner appear once the scheduler runs.
    QVERIFY(!f.pasteboard.data(QStringLiteral("text/plain;charset=utf-8")));
    f.fixture.scheduler.runPending();
    QCOMPARE(f.pasteboard.data(QStringLiteral("text/plain;charset=utf-8")), std::optional(QByteArrayLiteral("first")));
    QCOMPARE(bannerText(f.environment()), QStringLiteral("success: Copied to the clipboard"));
}

void ClipboardModuleTest::commandForADeletedRecordShowsTheError()
{
    Fixture f;
    f.clipboard().insert(text(QStringLiteral("kept")), std::nullopt);
    f.clipboard().insert(text(QStringLiteral("deleted")), std::nullopt);
    // The list is taken before the deletion, so its first command still stands for the record that
    // is about to go.
    const QList<CommandDescriptor> commands = f.module.commands(f.environment());
    f.clipboard().deleteRecord(f.clipboard().items().constFirst().id);
    // Read before the command runs, so that the comparison below proves the failed copy wrote
    // nothing to the pasteboard.
    const qint64 count = f.pasteboard.changeCount();

    commands.constFirst().execute();
    f.fixture.scheduler.runPending();
    QCOMPARE(bannerText(f.environment()), QStringLiteral("error: ") + TavikError::corruptedClipboardItem().message());
    QCOMPARE(f.pasteboard.changeCount(), count);
    QCOMPARE(f.clipboard().items().size(), 1);
}

// Has no checks of its own: it passes if nothing crashes. The scheduler belongs to the fixture
// rather than to the environment, so it can still run the queued task after the reset. Both the
// task and the command itself must therefore cope with an environment that has gone.
void ClipboardModuleTest::commandWithoutEnvironmentDoesNothing()
{
    Fixture f;
    f.clipboard().insert(text(QStringLiteral("gone")), std::nullopt);
    const QList<CommandDescriptor> commands = f.module.commands(f.environment());
    commands.constFirst().execute();
    // The environment goes before its task runs, and before the next command starts one.
    f.fixture.environment.reset();
    f.fixture.scheduler.runPending();
    commands.constFirst().execute();
    f.fixture.scheduler.runPending();
}

// An empty panel column means the key must be refused. The words "list" and "item:" match by exact
// case, while the UUID may be in either case.
void ClipboardModuleTest::panelKeys_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("panel");
    const QString uuid = QStringLiteral("6F9619FF-8B86-D011-B42D-00C04FC964FF");
    QTest::newRow("list") << "list" << "ClipboardMenuPanel.qml";
    QTest::newRow("List") << "List" << "";
    QTest::newRow("list with a space") << "list " << "";
    QTest::newRow("item alone") << "item:" << "";
    QTest::newRow("item and UUID") << QStringLiteral("item:") + uuid << "ClipboardMenuItemPanel.qml";
    QTest::newRow("item and lower-case UUID") << QStringLiteral("item:") + uuid.toLower() << "ClipboardMenuItemPanel.qml";
    QTest::newRow("Item and UUID") << QStringLiteral("Item:") + uuid << "";
    // QUuid's own parser accepts braces, so a successful parse is not enough to accept a key: the
    // form with braces must be refused as well.
    QTest::newRow("item and braced UUID") << QStringLiteral("item:{") + uuid + u'}' << "";
    QTest::newRow("item and junk") << "item:not-a-uuid" << "";
    // One extra digit makes 37 characters instead of 36. The whole rest of the key has to be the
    // UUID, not just its start.
    QTest::newRow("item and UUID and more") << QStringLiteral("item:") + uuid + u'0' << "";
    QTest::newRow("other word") << "recent" << "";
    QTest::newRow("empty") << "" << "";
}

void ClipboardModuleTest::panelKeys()
{
    QFETCH(QString, key);
    QFETCH(QString, panel);
    Fixture f;
    // The history is empty here, yet a well-formed item key still gets its panel. The answer
    // depends on the form of the key, not on whether the record exists.
    const std::optional<QUrl> url = f.module.menuPanel(key, f.environment(), {});
    QCOMPARE(url.has_value(), !panel.isEmpty());
    if (url)
        QCOMPARE(*url, QUrl(QStringLiteral("qrc:/qt/qml/Tavikly/Clipboard/views/") + panel));
}

void ClipboardModuleTest::statusFollowsMonitoring()
{
    Fixture f;
    QVERIFY(f.clipboard().isMonitoring());
    QCOMPARE(f.module.status(f.environment()), (ModuleStatus{QStringLiteral("Monitoring"), StatusPillTone::positive}));
    f.environment().settings().setClipboardMonitoringEnabled(false);
    // Has the running modules apply the changed setting, which here ends capture; the status then
    // follows the service from Monitoring to Paused.
    f.environment().modules().startRunningModules();
    QVERIFY(!f.clipboard().isMonitoring());
    QCOMPARE(f.module.status(f.environment()), (ModuleStatus{QStringLiteral("Paused"), StatusPillTone::caution}));
}

void ClipboardModuleTest::startFollowsTheSetting()
{
    Fixture f;
    // Starting again while capturing changes nothing; stop ends capture whatever the setting.
    f.module.start(f.environment());
    QVERIFY(f.clipboard().isMonitoring());
    f.module.stop(f.environment());
    QVERIFY(!f.clipboard().isMonitoring());
    // stop() leaves the user's setting as it was, which is why the start() below resumes capture.
    QVERIFY(f.environment().settings().clipboardMonitoringEnabled());
    f.module.start(f.environment());
    QVERIFY(f.clipboard().isMonitoring());

    // A copy is captured while monitoring.
    f.pasteboard.offer({{QStringLiteral("text/plain;charset=utf-8"), QByteArrayLiteral("captured")}});
    // The offered text is picked up by scheduled work, so the history is checked only after the
    // scheduler has run.
    f.fixture.scheduler.runPending();
    QCOMPARE(f.clipboard().items().size(), 1);

    // Switching the module off stops capture.
    f.environment().setModuleEnabled(ModuleID("clipboardHistory"), false);
    QVERIFY(!f.clipboard().isMonitoring());
}

void ClipboardModuleTest::summary_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("summary");
    QTest::newRow("none") << 0 << "0 saved items";
    QTest::newRow("one") << 1 << "1 saved item";
    QTest::newRow("two") << 2 << "2 saved items";
    QTest::newRow("eleven") << 11 << "11 saved items";
    // Only a count of exactly 1 takes the singular. 11 and 21 guard against a rule that looks at
    // the last digit.
    QTest::newRow("twenty-one") << 21 << "21 saved items";
}

void ClipboardModuleTest::summary()
{
    QFETCH(int, count);
    QFETCH(QString, summary);
    QCOMPARE(ClipboardMenuPanels::summary(count), summary);
}

void ClipboardModuleTest::menuSection()
{
    Fixture f;
    // An empty history yields no section at all, rather than a section with nothing in it.
    QVERIFY(f.module.menuSections(f.environment(), {}).isEmpty());
    f.clipboard().insert(text(QStringLiteral("one")), std::nullopt);
    const QList<ModuleMenuSection> sections = f.module.menuSections(f.environment(), {});
    QCOMPARE(sections.size(), 1);
    const ModuleMenuSection &section = sections.constFirst();
    QCOMPARE(section.id, QStringLiteral("clipboard.recent"));
    QCOMPARE(section.order, 40);
    QCOMPARE(section.title, QStringLiteral("Recent Clipboard"));
    QVERIFY(!section.isCompact);
    // Pairs the module's id with a panel key. "list" is the key that menuPanel() turns into
    // ClipboardMenuPanel.qml, so the two must change together.
    QCOMPARE(section.morePanel, std::optional(std::pair(ModuleID("clipboardHistory"), QStringLiteral("list"))));
    QCOMPARE(section.content, QUrl(QStringLiteral("qrc:/qt/qml/Tavikly/Clipboard/views/ClipboardMenuRecent.qml")));
    QCOMPARE(f.module.settingsView(), std::optional(QUrl(QStringLiteral("qrc:/qt/qml/Tavikly/Clipboard/views/ClipboardSettingsSection.qml"))));
    QCOMPARE(f.module.dashboardAccessory(f.environment()),
             std::optional(QUrl(QStringLiteral("qrc:/qt/qml/Tavikly/Clipboard/views/ClipboardDashboardView.qml"))));
}

void ClipboardModuleTest::viewServicesComeFromThePackage()
{
    Fixture f;
    auto *services = qobject_cast<ClipboardViewServices *>(f.module.viewServices(f.environment()));
    QVERIFY(services);
    // Compares addresses: the views must work on the environment's own service, settings and
    // state, not on copies that could drift apart.
    QCOMPARE(&services->clipboard(), &f.clipboard());
    QCOMPARE(&services->settings(), &f.environment().settings());
    QCOMPARE(&services->state(), &f.environment().state());
    // The shelf is looked up in the environment, and keeps the entry in its stored list.
    f.clipboard().insert(text(QStringLiteral("for the shelf")), std::nullopt);
    const ClipboardItem item = f.clipboard().items().constFirst();
    QVERIFY(services->addToShelf(item));
    const std::optional<QByteArray> stored = f.fixture.defaults.data(QStringLiteral("shelf.items.v1"));
    QVERIFY(stored);
    const QJsonArray shelf = QJsonDocument::fromJson(*stored).array();
    // Unreadable JSON would give an empty array, so this check stops the test before first() is
    // called on it.
    QCOMPARE(shelf.size(), 1);
    QCOMPARE(shelf.first()[QStringLiteral("kind")].toString(), QStringLiteral("clipboard"));
    // The shelf stores the record's UUID in the same form as the command ids: no braces, upper
    // case.
    QCOMPARE(shelf.first()[QStringLiteral("value")].toString(), item.id.toString(QUuid::WithoutBraces).toUpper());
    QCOMPARE(shelf.first()[QStringLiteral("title")].toString(), QStringLiteral("for the shelf"));
}

void ClipboardModuleTest::withoutEncryptorNothingIsOffered()
{
    // Records sealed under a key this run does not have.
    const std::shared_ptr<ModelContainer> container = ModelContainerFactory::make(true);
    {
        // The writer lives in its own block, so it and its context are gone before the fixture
        // opens the same container. Only the stored record carries over.
        ClipboardService writer(std::make_unique<ModelContext>(container), std::make_shared<ClipboardCryptoService>(key),
                                ClipboardRetentionPolicy::standard());
        writer.insert(text(QStringLiteral("sealed")), std::nullopt);
    }
    Fixture f(false, container);
    // records() still counts the sealed entry while items() is empty, as its content cannot be
    // opened. Commands, menu section and summary all follow items(), so the entry stays stored but
    // is not offered.
    QCOMPARE(f.clipboard().records().size(), 1);
    QVERIFY(f.clipboard().items().isEmpty());
    QVERIFY(!f.clipboard().isMonitoring());
    QVERIFY(f.module.commands(f.environment()).isEmpty());
    QVERIFY(f.module.menuSections(f.environment(), {}).isEmpty());
    QCOMPARE(ClipboardMenuPanels::summary(f.clipboard().items().size()), QStringLiteral("0 saved items"));
    // Without an encryptor there is no capture, so the module reports the same status as when
    // monitoring is switched off in the settings.
    QCOMPARE(f.module.status(f.environment()), (ModuleStatus{QStringLiteral("Paused"), StatusPillTone::caution}));
}

void ClipboardModuleTest::primaryActionOpensTheSection()
{
    Fixture f;
    const std::optional<ModulePrimaryAction> action = f.module.primaryAction(f.environment());
    // QVERIFY returns from the test on failure, which keeps the lines below from dereferencing an
    // empty optional.
    QVERIFY(action);
    QCOMPARE(action->title, QStringLiteral("Open Clipboard"));
    // Takes effect at once, with no scheduler run in between, unlike the copy commands.
    action->action();
    QCOMPARE(f.environment().state().selectedSection(), AppSection::clipboard);
}

QTEST_MAIN(ClipboardModuleTest)
#include "ClipboardModuleTest.moc"
