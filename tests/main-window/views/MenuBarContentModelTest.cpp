// SPDX-License-Identifier: GPL-3.0-or-later
#include "MenuBarContentModel.h"

#include "AppState.h"
#include "EnvironmentFixture.h"
#include "FakeMenuModule.h"
#include "MenuBarPanelSize.h"
#include "ModuleIDs.h"
#include "ModuleRegistry.h"
#include "OpenWindowAction.h"
#include "WorkspaceService.h"

#include <QSignalSpy>
#include <QTest>

using Sections = QList<ModuleMenuSection>;

// The command centre: how menu sections become blocks, how tall it is, its route and actions.
class MenuBarContentModelTest : public QObject
{
    Q_OBJECT

private:
    // The content URL is derived from the id, so "clipboard.recent" gets qrc:/clipboard.recent.
    // blocksFollowTheRunningModules relies on that to recognise the content of an entry.
    static ModuleMenuSection section(const char *id, int order, const char *title, bool compact,
                                     std::optional<std::pair<ModuleID, QString>> more = std::nullopt)
    {
        // This is a positional initialiser, so the values must stay in the order of the fields of
        // ModuleMenuSection.
        return {QLatin1String(id), order, QLatin1String(title), compact, std::move(more),
                QUrl(QStringLiteral("qrc:/") + QLatin1String(id))};
    }

    static std::pair<ModuleID, QString> more(const char *module, const char *key)
    {
        return {ModuleID(module), QLatin1String(key)};
    }

    //! Each block as "title[c] (More module/key): section ids".
    static QStringList describe(const QList<MenuBarBlock> &blocks)
    {
        // One line stands for one block, and both lines and ids keep the order they arrive in. A
        // plain QCOMPARE of string lists therefore checks grouping and sorting together, and a
        // failure prints readable text.
        QStringList lines;
        for (const MenuBarBlock &block : blocks) {
            QString line = block.title + (block.isCompact ? QStringLiteral("[c]") : QString());
            // The More part appears just for a block that has one, so a More that is wrongly lost
            // or gained changes the text and fails the comparison.
            if (block.more)
                line += QStringLiteral(" (More %1/%2)").arg(block.more->first.rawValue, block.more->second);
            QStringList ids;
            for (const MenuBarEntry &entry : block.sections)
                ids << entry.section.id;
            lines << line + QStringLiteral(": ") + ids.join(QLatin1Char(' '));
        }
        return lines;
    }

    //! An environment whose registered modules are \a modules' menu modules, all running.
    struct CommandCentre {
        // Members are destroyed in reverse order, so the model goes before the openWindow action
        // and the fixture's environment, whose addresses it was given. Keep fixture above model
        // when adding members.
        EnvironmentFixture fixture;
        // Raw pointers that own nothing: the unique_ptrs returned by makeModules own the fakes.
        // Tests pick modules by position, in the order of the add() calls: 0 windowManagement, 1
        // clipboardHistory, 2 workspaces, 3 shelf, 4 vesk.
        QList<FakeMenuModule *> modules;
        // Collects the window ids the model asks to have opened. It stays empty when an existing
        // window is brought to the front instead.
        QStringList opened;
        // The lambda captures this, so it is tied to the address of this object. The QObject
        // member already rules out copying the struct.
        OpenWindowAction openWindow{[this](const QString &id) { opened << id; }};
        MenuBarContentModel model;
        // Handed to the clipboardHistory fake alone. Tests compare its address to see that a
        // module's services reach the entries and panels unchanged.
        QObject services;

        explicit CommandCentre(bool onboardingComplete = true)
        {
            // Has to come before fixture.make(), as onboarding must already count as complete when
            // the environment starts.
            if (onboardingComplete)
                fixture.completeOnboardingBeforeStart();
            // The factory is assigned before fixture.make() so that the environment is built with
            // these fakes.
            fixture.makeModules = [this] {
                std::vector<std::unique_ptr<TavikModule>> made;
                // Notes the raw pointer first, then passes ownership to the unique_ptr that is
                // returned to the fixture.
                const auto add = [&](FakeMenuModule *module) {
                    modules << module;
                    made.emplace_back(module);
                };
                // The sections are added with orders 20, 40, 30, 10 and 11. The expected titles
                // Surfaces, Windows, Workspaces, Recent Clipboard can thus come from sorting by
                // order and not from the order of registration.
                add(new FakeMenuModule(QStringLiteral("windowManagement"), {section("windows.shortcuts", 20, "Windows", false)}));
                // The "list" key appears twice on purpose of lookup: the section's More names it,
                // and the panel table maps it to the page that showPanel() should resolve.
                add(new FakeMenuModule(QStringLiteral("clipboardHistory"),
                                       {section("clipboard.recent", 40, "Recent Clipboard", false, more("clipboardHistory", "list"))},
                                       {{QStringLiteral("list"), QUrl(QStringLiteral("qrc:/clipboard-list"))}}, &services));
                add(new FakeMenuModule(QStringLiteral("workspaces"),
                                       {section("workspaces.recent", 30, "Workspaces", false, more("workspaces", "list"))},
                                       {{QStringLiteral("list"), QUrl(QStringLiteral("qrc:/workspaces-list"))}}));
                // This section and the next share a title and are both compact, so they end up in
                // a single "Surfaces" block with two sections.
                add(new FakeMenuModule(QStringLiteral("shelf"), {section("shelf.open", 10, "Surfaces", true)}));
                add(new FakeMenuModule(QStringLiteral("vesk"), {section("notch.show", 11, "Surfaces", true)}));
                return made;
            };
            fixture.make();
            fixture.environment->setEnabledModules(moduleIDs({"windowManagement", "clipboardHistory", "workspaces", "shelf", "vesk"}));
            // Drops what set-up wrote to the window log, so that later contains() checks see just
            // what the test itself caused.
            fixture.windows.log.clear();
            // The modules are enabled before the model is attached, so the first blocks must come
            // from reading the current state, without waiting for a change signal.
            model.setEnvironment(fixture.environment.get());
            model.setOpenWindow(&openWindow);
        }

        [[nodiscard]] QStringList blockTitles() const
        {
            QStringList titles;
            for (const MenuBarBlock &block : model.blocks())
                titles << block.title;
            return titles;
        }
    };

private Q_SLOTS:
    void sectionsMakeBlocks_data()
    {
        QTest::addColumn<Sections>("sections");
        QTest::addColumn<QStringList>("blocks");

        QTest::newRow("none") << Sections{} << QStringList{};
        // Orders 20, 40, 30, 10, 11 sort to 10, 11, 20, 30, 40. The two compact "Surfaces"
        // sections then merge, which turns five sections into four blocks.
        QTest::newRow("every module, in catalogue order")
            << Sections{section("windows.shortcuts", 20, "Windows", false),
                        section("clipboard.recent", 40, "Recent Clipboard", false, more("clipboardHistory", "list")),
                        section("workspaces.recent", 30, "Workspaces", false, more("workspaces", "list")),
                        section("shelf.open", 10, "Surfaces", true), section("notch.show", 11, "Surfaces", true)}
            << QStringList{"Surfaces[c]: shelf.open notch.show", "Windows: windows.shortcuts",
                           "Workspaces (More workspaces/list): workspaces.recent",
                           "Recent Clipboard (More clipboardHistory/list): clipboard.recent"};
        // After sorting, c (15) comes after Y (12) but still joins X, which a opened at 10.
        // Joining looks back over earlier blocks, not just the last one, and the block keeps the
        // place of its first section.
        QTest::newRow("compact joins the first compact block of its title")
            << Sections{section("a", 10, "X", true), section("b", 12, "Y", true), section("c", 15, "X", true)}
            << QStringList{"X[c]: a c", "Y[c]: b"};
        // Title alone is not enough to join: b does not enter the compact block of a, and c does
        // not enter the equally non-compact block of b.
        QTest::newRow("non-compact with the same title stands alone")
            << Sections{section("a", 10, "X", true), section("b", 11, "X", false), section("c", 12, "X", false)}
            << QStringList{"X[c]: a", "X: b", "X: c"};
        // The reverse case: a compact section opens its own block when the earlier block of that
        // title is not compact.
        QTest::newRow("compact never joins a non-compact block")
            << Sections{section("a", 10, "X", false), section("b", 11, "X", true)} << QStringList{"X: a", "X[c]: b"};
        // The comparison is case sensitive, so "Surfaces" and "surfaces" give two blocks.
        QTest::newRow("titles match exactly") << Sections{section("a", 10, "Surfaces", true), section("b", 11, "surfaces", true)}
                                              << QStringList{"Surfaces[c]: a", "surfaces[c]: b"};
        // The block takes its More from the section that opened it, even if that section has none.
        // Here a has no More, so the shelf/list of b does not show up in the result.
        QTest::newRow("a joined block keeps its first More")
            << Sections{section("a", 10, "X", true), section("b", 11, "X", true, more("shelf", "list"))} << QStringList{"X[c]: a b"};
        // Sorting has to be stable: three sections of order 20 stay first, second, third, while
        // "early" with order 5 moves from last to front.
        QTest::newRow("equal orders keep the given order")
            << Sections{section("first", 20, "A", false), section("second", 20, "B", false), section("third", 20, "C", false),
                        section("early", 5, "D", false)}
            << QStringList{"D: early", "A: first", "B: second", "C: third"};
        // Ids do not break ties. With equal orders, b stays ahead of a inside the joined block
        // because it was given first.
        QTest::newRow("equal orders join in the given order")
            << Sections{section("b", 20, "X", true), section("a", 20, "X", true)} << QStringList{"X[c]: b a"};
    }

    void sectionsMakeBlocks()
    {
        QFETCH(Sections, sections);
        QFETCH(QStringList, blocks);
        QList<MenuBarEntry> entries;
        // Grouping is tested without an environment or modules. The null services pointer is
        // harmless to the result, as describe() prints ids and not services.
        for (const ModuleMenuSection &section : sections)
            entries.append({section, nullptr});
        QCOMPARE(describe(MenuBarContentModel::buildBlocks(entries)), blocks);
    }

    void panelHeightFollowsTheScreen_data()
    {
        // An optional column lets the last row stand for having no screen at all, which differs
        // from a screen of height 0.
        QTest::addColumn<std::optional<qreal>>("visibleHeight");
        QTest::addColumn<qreal>("panel");
        QTest::addColumn<qreal>("scroll");
        // The rows expect the visible height less 56, held between 420 and 680, and a scroll
        // height 76 below the panel. Here 600 - 56 = 544 and 544 - 76 = 468.
        QTest::newRow("600") << std::optional<qreal>(600) << 544.0 << 468.0;
        QTest::newRow("very tall") << std::optional<qreal>(2000) << 680.0 << 604.0;
        // 736 - 56 is exactly 680, so the cap and the formula agree. A change to either number
        // breaks this row.
        QTest::newRow("exactly at the cap") << std::optional<qreal>(736) << 680.0 << 604.0;
        // 300 - 56 = 244 lies under the floor, so the panel stays at 420 and may be taller than
        // the visible height.
        QTest::newRow("very short") << std::optional<qreal>(300) << 420.0 << 344.0;
        // 476 - 56 is exactly 420, the other edge of the range.
        QTest::newRow("exactly at the floor") << std::optional<qreal>(476) << 420.0 << 344.0;
        // Without a screen the panel takes the largest height, not the smallest.
        QTest::newRow("no screen") << std::optional<qreal>() << 680.0 << 604.0;
    }

    void panelHeightFollowsTheScreen()
    {
        QFETCH(std::optional<qreal>, visibleHeight);
        QFETCH(qreal, panel);
        QFETCH(qreal, scroll);
        QCOMPARE(MenuBarPanelSize::height(visibleHeight), panel);
        // The scroll height is computed from the panel height after clamping, so the two cannot
        // drift apart at the limits.
        QCOMPARE(MenuBarContentModel::scrollHeightFor(MenuBarPanelSize::height(visibleHeight)), scroll);
    }

    void blocksFollowTheRunningModules()
    {
        CommandCentre centre;
        QCOMPARE(centre.blockTitles(), (QStringList{"Surfaces", "Windows", "Workspaces", "Recent Clipboard"}));
        // A copy of the last block, the one with the highest order (40), so it stays valid when
        // the model rebuilds its blocks below.
        const MenuBarBlock clipboard = centre.model.blocks().last();
        QVERIFY(clipboard.hasMore());
        QCOMPARE(clipboard.moreModule(), QStringLiteral("clipboardHistory"));
        QCOMPARE(clipboard.moreKey(), QStringLiteral("list"));
        const MenuBarEntry entry = clipboard.sections.first();
        QCOMPARE(entry.content(), QUrl(QStringLiteral("qrc:/clipboard.recent")));
        QCOMPARE(entry.services, &centre.services);

        // Created after set-up, so the count covers just the toggle that follows.
        QSignalSpy changed(&centre.model, &MenuBarContentModel::blocksChanged);
        centre.fixture.environment->setModuleEnabled(ModuleID(QStringLiteral("shelf")), false);
        QCOMPARE(changed.count(), 1);
        // The titles do not change, because the section of vesk still holds the "Surfaces" block
        // open. Only its section count drops, from two to one.
        QCOMPARE(centre.blockTitles(), (QStringList{"Surfaces", "Windows", "Workspaces", "Recent Clipboard"}));
        QCOMPARE(centre.model.blocks().first().sections.size(), 1);
        centre.fixture.environment->setEnabledModules({});
        QVERIFY(centre.model.blocks().isEmpty());
    }

    // Open over the catalogue's own modules: a block comes and goes with what it lists.
    void blocksFollowWhatTheModulesList()
    {
        EnvironmentFixture fixture;
        fixture.completeOnboardingBeforeStart();
        fixture.make();
        // No makeModules is assigned here, and workspaces is the one module enabled.
        fixture.environment->setEnabledModules(moduleIDs({"workspaces"}));
        MenuBarContentModel model;
        model.setEnvironment(fixture.environment.get());
        // Reads the blocks anew on each call. QTRY_VERIFY evaluates its expression repeatedly, so
        // a list stored once would never show the change.
        const auto titles = [&model] {
            QStringList list;
            for (const MenuBarBlock &block : model.blocks())
                list << block.title;
            return list;
        };
        QVERIFY(!titles().contains(QStringLiteral("Workspaces")));

        const auto workspace = fixture.environment->packageServices().get<WorkspaceService>().create(QStringLiteral("Morning"), {}, {});
        // The block may appear some event loop turns after the workspace is created. QTRY_VERIFY
        // processes events until the condition holds or its timeout ends.
        QTRY_VERIFY(titles().contains(QStringLiteral("Workspaces")));
        fixture.environment->packageServices().get<WorkspaceService>().remove(workspace);
        QTRY_VERIFY(!titles().contains(QStringLiteral("Workspaces")));
    }

    void routeGoesToPanelsAndBack()
    {
        CommandCentre centre;
        QSignalSpy route(&centre.model, &MenuBarContentModel::routeChanged);
        QVERIFY(!centre.model.showsPanel());

        centre.model.showPanel(QStringLiteral("clipboardHistory"), QStringLiteral("list"));
        QVERIFY(centre.model.showsPanel());
        QCOMPARE(centre.model.panelSource(), QUrl(QStringLiteral("qrc:/clipboard-list")));
        QCOMPARE(centre.model.panelServices(), &centre.services);
        // Asking for the panel already shown must not signal again, so the count stays at 1.
        centre.model.showPanel(QStringLiteral("clipboardHistory"), QStringLiteral("list"));
        QCOMPARE(route.count(), 1);

        // The actions handed to the modules move the same route.
        centre.modules.at(1)->lastActions.back();
        // Index 1 is the clipboardHistory fake, whose panel is open. Its back action closes the
        // panel and adds the second route change.
        QVERIFY(!centre.model.showsPanel());
        centre.modules.at(2)->lastActions.showPanel(ModuleID(QStringLiteral("workspaces")), QStringLiteral("list"));
        QCOMPARE(centre.model.panelSource(), QUrl(QStringLiteral("qrc:/workspaces-list")));
        // Three changes in total: the first panel, back, and the workspaces panel. The repeated
        // showPanel() adds none.
        QCOMPARE(route.count(), 3);
    }

    void panelsTurnStale_data()
    {
        QTest::addColumn<QString>("module");
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("stopFirst");
        QTest::addColumn<bool>("stale");
        // No fake is registered under "calendar", so the lookup fails at the module and not at the
        // key.
        QTest::newRow("no such module") << QStringLiteral("calendar") << QStringLiteral("list") << false << true;
        QTest::newRow("no such key") << QStringLiteral("clipboardHistory") << QStringLiteral("item:gone") << false << true;
        // Panels are looked up among the registered modules, running or not, so stopping a module
        // does not by itself make its panel stale.
        QTest::newRow("a stopped module still answers") << QStringLiteral("clipboardHistory") << QStringLiteral("list") << true
                                                        << false;
    }

    void panelsTurnStale()
    {
        QFETCH(QString, module);
        QFETCH(QString, key);
        QFETCH(bool, stopFirst);
        QFETCH(bool, stale);
        CommandCentre centre;
        // Stopped before showPanel(), so the panel is resolved against a module that is already
        // off.
        if (stopFirst)
            centre.fixture.environment->setModuleEnabled(ModuleID(module), false);
        centre.model.showPanel(module, key);
        // A stale route still counts as showing a panel; it is the empty source that tells the
        // view there is nothing to load.
        QVERIFY(centre.model.showsPanel());
        QCOMPARE(centre.model.panelSource().isEmpty(), stale);
    }

    void panelWhoseItemWentTurnsStaleOnRefresh()
    {
        CommandCentre centre;
        centre.model.showPanel(QStringLiteral("workspaces"), QStringLiteral("list"));
        QSignalSpy route(&centre.model, &MenuBarContentModel::routeChanged);
        // Dropping the panel from the fake is followed by an explicit refresh(), which makes the
        // model look the panel up again.
        centre.modules.at(2)->dropPanel(QStringLiteral("list"));
        centre.model.refresh();
        // The route still names the same panel, yet routeChanged must fire once, since the source
        // behind it has become empty.
        QCOMPARE(route.count(), 1);
        QVERIFY(centre.model.showsPanel());
        QVERIFY(centre.model.panelSource().isEmpty());
    }

    void settingsSelectsTheSectionAndFrontsTheMainWindow_data()
    {
        QTest::addColumn<bool>("mainWindowExists");
        QTest::newRow("main window open") << true;
        QTest::newRow("no main window") << false;
    }

    void settingsSelectsTheSectionAndFrontsTheMainWindow()
    {
        QFETCH(bool, mainWindowExists);
        CommandCentre centre;
        if (mainWindowExists) {
            centre.fixture.windows.add(QStringLiteral("main"));
            // A second window, so that the test can see it closed while "main" is brought to the
            // front.
            centre.fixture.windows.add(QStringLiteral("copy"));
        }
        // Starts on another section, so the check for settings below proves that openSection()
        // made the change.
        centre.fixture.environment->state().setSelectedSection(AppSection::windows);

        centre.model.openSection(QStringLiteral("settings"));
        QCOMPARE(centre.fixture.environment->state().selectedSection(), AppSection::settings);
        // The two paths exclude each other: an existing main window is fronted and nothing is
        // opened, otherwise the action receives "main" exactly once.
        QCOMPARE(centre.opened, mainWindowExists ? QStringList{} : QStringList{QStringLiteral("main")});
        QCOMPARE(centre.fixture.windows.log.contains(QStringLiteral("front:main")), mainWindowExists);
        QCOMPARE(centre.fixture.windows.log.contains(QStringLiteral("close:copy")), mainWindowExists);
        // The route stays where it was.
        QVERIFY(!centre.model.showsPanel());

    }

    void openTaviklyShowsTheLastSection_data()
    {
        QTest::addColumn<bool>("onboardingComplete");
        QTest::newRow("after setup") << true;
        // Opening the main window must give the same result while onboarding is unfinished.
        QTest::newRow("during setup") << false;
    }

    void openTaviklyShowsTheLastSection()
    {
        QFETCH(bool, onboardingComplete);
        CommandCentre centre(onboardingComplete);
        centre.fixture.windows.add(QStringLiteral("main"));
        // Selects a section other than the dashboard, so a reset by openMainWindow() would show up
        // in the comparison below.
        centre.fixture.environment->state().setSelectedSection(AppSection::shelf);
        centre.model.openMainWindow();
        QCOMPARE(centre.fixture.environment->state().selectedSection(), AppSection::shelf);
        QVERIFY(centre.fixture.windows.log.contains(QStringLiteral("front:main")));
        QVERIFY(centre.opened.isEmpty());
    }
};

// The class with Q_OBJECT is defined in a .cpp file, so the moc output has to be included after
// it, at the end.
QTEST_MAIN(MenuBarContentModelTest)
#include "MenuBarContentModelTest.moc"
