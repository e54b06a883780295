// SPDX-License-Identifier: GPL-3.0-or-later
#include "AppSettings.h"
#include "AppState.h"
#include "AppearanceRows.h"
#include "EnvironmentFixture.h"
#include "FakeMenuModule.h"
#include "MenuBarContentModel.h"
#include "ModuleIDs.h"
#include "ModuleRegistry.h"
#include "OpenWindowAction.h"
#include "QmlTesting.h"
#include "WindowViewServices.h"

#include <QFile>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQuickWindow>
#include <QTemporaryDir>
#include "TaviklyQmlPlugins.h"

#include <QAccessible>
#include <QSignalSpy>
#include <QTest>

//! Counts the clicks a test page takes.
class ClickCounter : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int clicks MEMBER clicks NOTIFY clicksChanged)
public:
    // QML writes the field through the property. As a MEMBER property with a NOTIFY signal, a
    // write that changes the value also emits clicksChanged.
    int clicks = 0;
Q_SIGNALS:
    void clicksChanged();
};

// The main window's content and the menu-bar command centre as drawn, over an environment of
// doubles: the sidebar, module pages, the banner, setup, and the command centre's blocks and panels.
class MainWindowViewsTest : public QObject
{
    Q_OBJECT

private:
    //! Module views written for the test, loaded from files as the module's own would be.
    struct TestViews {
        // The folder and its files are deleted with this object, so the tests declare it before
        // the Window that loads from it: locals are destroyed in reverse order.
        QTemporaryDir folder;

        // Puts the imports in front of the body, so a view's text starts at its root item. Returns
        // an empty URL when the file cannot be opened. The file is flushed and closed as the
        // function returns, before anything can load it.
        QUrl write(const QString &name, const QString &body)
        {
            QFile file(folder.filePath(name));
            if (!file.open(QIODevice::WriteOnly))
                return {};
            file.write("import QtQuick\nimport QtQuick.Layouts\n" TAVIK_QML_IMPORTS);
            file.write(body.toUtf8());
            return QUrl::fromLocalFile(file.fileName());
        }
    };

    // The harness comes last and is destroyed first, while the environment and the action its QML
    // refers to still exist.
    struct Window {
        EnvironmentFixture fixture;
        QStringList opened;
        // Records the id asked for instead of opening a window. The lambda holds this Window's
        // address, so the object has to stay where it was made.
        OpenWindowAction openWindow{[this](const QString &id) { opened << id; }};
        QmlHarness harness;

        AppEnvironment &environment() const { return *fixture.environment; }

        //! Names the environment and the open-window action for the QML the test makes.
        void publish()
        {
            // These two names are the ones the contentView and commandCentre snippets bind to.
            // Publishing is separate from load() because contentMakesItsPageOnce builds its
            // component itself.
            harness.engine().rootContext()->setContextProperty(QStringLiteral("testEnvironment"), fixture.environment.get());
            harness.engine().rootContext()->setContextProperty(QStringLiteral("testOpenWindow"), &openWindow);
        }

        bool load(const QString &qml, QSize size)
        {
            publish();
            return harness.load(qml, size) != nullptr;
        }

        //! The visible item whose accessible name is \a name, searched through the item tree.
        [[nodiscard]] QQuickItem *find(const QString &name, QQuickItem *from = nullptr) const
        {
            // A null result means absent or hidden, without telling which. As with the search
            // below it, the start item itself can be the match.
            return findNamed(from ? from : harness.window()->contentItem(), name);
        }

        void click(QQuickItem *item) const
        {
            // A null check is enough for items from find(), which returns visible ones. On failure
            // it returns from this helper, and the calling test goes on.
            QVERIFY(item);
            const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
            QTest::mouseClick(harness.window(), Qt::LeftButton, {}, centre.toPoint());
        }
    };

    // Searches depth first and returns the first match in child order, a parent before its
    // children. A hidden item ends the search of its branch, so a page that has been swapped out
    // but not yet destroyed is not found.
    static QQuickItem *findNamed(QQuickItem *item, const QString &name)
    {
        if (!item || !item->isVisible())
            return nullptr;
        if (accessibleName(item) == name)
            return item;
        for (QQuickItem *child : item->childItems()) {
            if (QQuickItem *found = findNamed(child, name))
                return found;
        }
        return nullptr;
    }

    static void collectRows(QQuickItem *item, QList<QQuickItem *> &rows)
    {
        if (!item || !item->isVisible())
            return;
        // The role is an attached property, so it is read through QQmlProperty, which needs the
        // item's context to resolve the name "Accessible". A matching row does not end the search:
        // its children are visited too.
        if (QQmlProperty(item, QStringLiteral("Accessible.role"), qmlContext(item)).read().toInt() == QAccessible::ListItem)
            rows.append(item);
        for (QQuickItem *child : item->childItems())
            collectRows(child, rows);
    }

    //! The sidebar's rows, top to bottom, as "title" or "title (selected)".
    static QStringList sidebar(const Window &window)
    {
        QList<QQuickItem *> rows;
        collectRows(window.harness.window()->contentItem(), rows);
        // The item tree gives child order, which need not be the order on screen, so the rows are
        // sorted by their top edge in the scene.
        std::sort(rows.begin(), rows.end(), [](QQuickItem *a, QQuickItem *b) { return a->mapToScene({0, 0}).y() < b->mapToScene({0, 0}).y(); });
        QStringList lines;
        for (QQuickItem *row : rows) {
            const bool selected = QQmlProperty(row, QStringLiteral("Accessible.selected"), qmlContext(row)).read().toBool();
            lines << accessibleName(row) + (selected ? QStringLiteral(" (selected)") : QString());
        }
        return lines;
    }

    // Names the objects that publish() sets, so publish() has to run before this is made.
    static const inline QString contentView = QStringLiteral("ContentView { environment: testEnvironment; openWindow: testOpenWindow }");
    // The view sits inside a page, so it is not the root item; centreModel() finds it by this
    // object name. The panel height matches the 544 pixel tall windows the tests load it in.
    static const inline QString commandCentre = page(QStringLiteral(
        "MenuBarContentView { objectName: \"commandCentre\"; anchors.fill: parent; environment: testEnvironment;"
        " openWindow: testOpenWindow; panelHeight: 544 }"));

    //! Fake modules for the command centre: the five menu blocks, one panel that exists, one that does not.
    static void addMenuModules(Window &window, TestViews &views)
    {
        // The views set Accessible.name from their text because find() goes by accessible name.
        const QUrl shelf = views.write(QStringLiteral("ShelfSection.qml"), QStringLiteral("TButton { text: \"Open Shelf\"; Accessible.name: text }"));
        // Taller than the shelf's, so the compact row shows how it aligns them.
        const QUrl notch = views.write(QStringLiteral("NotchSection.qml"), QStringLiteral(R"(
ColumnLayout {
    spacing: 2
    TButton { text: "Show Notch"; Accessible.name: text }
    Text { text: "On the primary screen"; color: TColor.textSecondary; font: SystemTextStyle.caption }
})"));
        const QUrl windows = views.write(QStringLiteral("WindowsSection.qml"),
                                         QStringLiteral("Text { text: \"Left Half\"; color: TToken.textPrimary; font: SystemTextStyle.body;"
                                                        " Accessible.name: text }"));
        const QUrl workspaces = views.write(QStringLiteral("WorkspacesSection.qml"),
                                            QStringLiteral("Text { text: \"Morning\"; color: TToken.textPrimary; font: SystemTextStyle.body;"
                                                           " Accessible.name: text }"));
        // The two signals are how a section asks to move on: the first button asks for a panel by
        // module and key, the second for a section of the main window. Tests below click both.
        const QUrl clipboard = views.write(QStringLiteral("ClipboardSection.qml"), QStringLiteral(R"(
ColumnLayout {
    id: root
    signal showPanel(string module, string key)
    signal openSection(string section)
    TButton { text: "First item"; Accessible.name: text; onClicked: root.showPanel("clipboardHistory", "item:1") }
    TButton { text: "Clipboard page"; Accessible.name: text; onClicked: root.openSection("clipboard") }
})"));
        // The panel passes itself to the chrome as "actions", so the back control can reach its
        // back() signal. The filling item at the end takes the spare height and keeps the text at
        // the top.
        const QUrl panel = views.write(QStringLiteral("ClipboardPanel.qml"), QStringLiteral(R"(
ColumnLayout {
    id: root
    signal back()
    spacing: 12
    MenuBarPanelChrome { Layout.fillWidth: true; title: "Recent Clipboard"; actions: root }
    Text { text: "Copied text"; color: TToken.textPrimary; font: SystemTextStyle.body; Accessible.name: text }
    Item { Layout.fillHeight: true }
})"));
        // The onboarding state and the module factory have to be in place before make(), which
        // builds the environment from them.
        window.fixture.completeOnboardingBeforeStart();
        // Captures by value, since the factory holds the URLs beyond the locals of this function.
        window.fixture.makeModules = [=] {
            // Without "more" a section gets no "More" button; with it, the pair gives the module
            // and the key of the panel the button opens.
            const auto section = [](const char *id, int order, const char *title, bool compact, const QUrl &content,
                                    std::optional<std::pair<ModuleID, QString>> more = std::nullopt) {
                return ModuleMenuSection{QLatin1String(id), order, QLatin1String(title), compact, std::move(more), content};
            };
            std::vector<std::unique_ptr<TavikModule>> made;
            // The modules are added with orders 20, 40, 30, 10 and 11, so the sequence on screen
            // has to come from the order numbers and not from the order of adding.
            made.emplace_back(new FakeMenuModule(QStringLiteral("windowManagement"), {section("windows.shortcuts", 20, "Windows", false, windows)}));
            // Both keys lead to the same panel file, so the page alone cannot tell which was
            // opened; a test reads the model's key for that.
            made.emplace_back(new FakeMenuModule(
                QStringLiteral("clipboardHistory"),
                {section("clipboard.recent", 40, "Recent Clipboard", false, clipboard, std::pair(ModuleID("clipboardHistory"), QStringLiteral("list")))},
                {{QStringLiteral("list"), panel}, {QStringLiteral("item:1"), panel}}));
            // The section points to a "list" panel, but the module offers none. This is what
            // brings up the message for a panel that is no longer available.
            made.emplace_back(new FakeMenuModule(
                QStringLiteral("workspaces"),
                {section("workspaces.recent", 30, "Workspaces", false, workspaces, std::pair(ModuleID("workspaces"), QStringLiteral("list")))}));
            // The shelf and the notch share the title "Surfaces" and are both compact, so they
            // stand side by side under one header.
            made.emplace_back(new FakeMenuModule(QStringLiteral("shelf"), {section("shelf.open", 10, "Surfaces", true, shelf)}));
            made.emplace_back(new FakeMenuModule(QStringLiteral("vesk"), {section("notch.show", 11, "Surfaces", true, notch)}));
            return made;
        };
        window.fixture.make();
        window.environment().setEnabledModules(moduleIDs({"windowManagement", "clipboardHistory", "workspaces", "shelf", "vesk"}));
    }

    // An item's own opacity says nothing about a fading parent, so the values up to the root are
    // multiplied: an item at 1 inside a page at 0.5 gives 0.5. A null item gives 1.
    static qreal effectiveOpacity(QQuickItem *item)
    {
        qreal opacity = 1;
        for (; item; item = item->parentItem())
            opacity *= item->opacity();
        return opacity;
    }

    //! Waits until the route's swap has settled on the home page or on a panel: the page shown
    //! in place and opaque, the other one gone.
    static bool settled(const Window &window, bool onPanel)
    {
        // Each page is known by one control: the panel by its back button, the home page by the
        // button that opens the main window.
        const QString shown = onPanel ? QStringLiteral("Back") : QStringLiteral("Open Tavikly");
        const QString gone = onPanel ? QStringLiteral("Open Tavikly") : QStringLiteral("Back");
        return QTest::qWaitFor([&] {
            QQuickItem *anchor = window.find(shown);
            // At rest the control's left edge is exactly 12 from the window's edge. The exact
            // comparison fails while the page still slides, the opacity test while it fades, and
            // the last one while the other page is still visible. On a timeout the wait gives
            // false.
            return anchor && anchor->mapToScene({0, 0}).x() == 12 && effectiveOpacity(anchor) == 1 && !window.find(gone);
        });
    }

    [[nodiscard]] static MenuBarContentModel *centreModel(const Window &window)
    {
        // Works for pages loaded from commandCentre, whose object name is looked up here; the
        // result is used without a null check, so load() must have succeeded.
        return findItem(window.harness.root(), QStringLiteral("commandCentre"))->property("model").value<MenuBarContentModel *>();
    }

private Q_SLOTS:
    void sidebarListsTheRunningModulesSections_data() { addAppearanceRows(); }

    void sidebarListsTheRunningModulesSections()
    {
        QFETCH(AppearancePreference, preference);
        Window window;
        window.harness.setPreference(preference);
        window.fixture.completeOnboardingBeforeStart();
        window.fixture.make();
        window.environment().setEnabledModules(moduleIDs({"clipboardHistory", "shelf"}));
        QVERIFY(window.load(contentView, QSize(1100, 720)));
        // Runs the work waiting on the fixture's scheduler, so the checks below see the content
        // after it.
        window.fixture.scheduler.runPending();

        // Two running modules give two rows between the fixed ones: Dashboard above, Permissions
        // and Settings below. Modules that are not enabled have no row.
        QCOMPARE(sidebar(window), (QStringList{"Dashboard (selected)", "Clipboard", "Shelf", "Permissions", "Settings"}));
        window.click(window.find(QStringLiteral("Shelf")));
        QCOMPARE(window.environment().state().selectedSection(), AppSection::shelf);
        QCOMPARE(sidebar(window), (QStringList{"Dashboard", "Clipboard", "Shelf (selected)", "Permissions", "Settings"}));

        // "Settings" shows the settings page inside the main window.
        window.click(window.find(QStringLiteral("Settings")));
        QCOMPARE(window.environment().state().selectedSection(), AppSection::settings);
        QVERIFY(findItem(window.harness.root(), QStringLiteral("settingsFeatures")));
        window.harness.grabAndSave(QStringLiteral("MainWindowSettings"));
        // Goes back to a module's page, so the second picture shows the sidebar with a module
        // selected and not the settings again.
        window.click(window.find(QStringLiteral("Shelf")));
        window.harness.grabAndSave(QStringLiteral("MainWindowSidebar"));
    }

    void stoppedModulesSectionShowsItsPageWithoutASelectedRow_data() { addAppearanceRows(); }

    void stoppedModulesSectionShowsItsPageWithoutASelectedRow()
    {
        QFETCH(AppearancePreference, preference);
        Window window;
        window.harness.setPreference(preference);
        window.fixture.completeOnboardingBeforeStart();
        window.fixture.make();
        window.environment().setEnabledModules(moduleIDs({"clipboardHistory"}));
        QVERIFY(window.load(contentView, QSize(1100, 720)));
        window.fixture.scheduler.runPending();

        // As "--open-section=windows" does while window management is off.
        window.environment().state().setSelectedSection(AppSection::windows);
        // The section is accepted although its module is off, and with no row for it no line
        // carries "(selected)".
        QCOMPARE(sidebar(window), (QStringList{"Dashboard", "Clipboard", "Permissions", "Settings"}));
        QQuickItem *page = findItem(window.harness.root(), QStringLiteral("windowManagerActionGrid"));
        QVERIFY(page && page->isVisible());
        window.harness.grabAndSave(QStringLiteral("MainWindowStoppedModulePage"));

        // The next module refresh returns to the dashboard.
        window.environment().refreshModules();
        // The refresh drops a section whose module is not running, so both the selection and the
        // page change.
        QCOMPARE(sidebar(window).first(), QStringLiteral("Dashboard (selected)"));
        QVERIFY(!findItem(window.harness.root(), QStringLiteral("windowManagerActionGrid")));
    }

    void clicksPassThroughTheBanner()
    {
        TestViews views;
        ClickCounter counter;
        // The module hands its services object, here the counter, to the page's "services"
        // property. The mouse area fills the page, so a click that reaches it anywhere is counted.
        const QUrl page = views.write(QStringLiteral("CountingPage.qml"), QStringLiteral(R"(
Item {
    property QtObject services
    MouseArea { anchors.fill: parent; onClicked: parent.services.clicks = parent.services.clicks + 1 }
})"));
        Window window;
        window.fixture.completeOnboardingBeforeStart();
        // Captures by reference: the page URL and the counter are declared before the window and
        // so outlive it.
        window.fixture.makeModules = [&] {
            auto module = std::make_unique<FakeMenuModule>(QStringLiteral("windowManagement"), QList<ModuleMenuSection>{},
                                                           QMap<QString, QUrl>{}, &counter);
            module->page = page;
            std::vector<std::unique_ptr<TavikModule>> made;
            made.push_back(std::move(module));
            return made;
        };
        window.fixture.make();
        window.environment().setEnabledModules(moduleIDs({"windowManagement"}));
        // Chosen before loading, so the counting page is shown from the start.
        window.environment().state().setSelectedSection(AppSection::windows);
        QVERIFY(window.load(contentView, QSize(1100, 720)));
        window.fixture.scheduler.runPending();

        window.environment().state().showBanner(QStringLiteral("Snapping Left Half…"), AppBanner::Style::information);
        QQuickItem *banner = findItem(window.harness.root(), QStringLiteral("banner"));
        QVERIFY(banner);
        // In from the top edge, 12 below it, centred over the window.
        QTRY_COMPARE(banner->y(), 12.0);
        // The banner fades in as it slides, so both values are waited for before its position is
        // measured and clicked.
        QTRY_COMPARE(banner->opacity(), 1.0);
        // The window is 1100 wide, so the banner's middle belongs at 550.
        QCOMPARE(banner->mapToScene({banner->width() / 2, 0}).x(), 550.0);
        // The click lands in the middle of the banner. The count of 1 shows the page beneath
        // received it, and the next check that the click did not dismiss the banner.
        window.click(banner);
        QCOMPARE(counter.clicks, 1);
        QVERIFY(window.environment().state().banner());
        window.harness.grabAndSave(QStringLiteral("MainWindowBanner"));

        // Gone after its time, out through the top edge.
        window.fixture.scheduler.advance(AppState::defaultBannerLifetime);
        QTRY_VERIFY(!banner->isVisible());
        QVERIFY(banner->y() < 0);
    }

    // The start-up conflict report: its banner stays, its action opens the page of the first
    // failed chord, its close button dismisses it, both pressed as a screen reader does.
    void theConflictBannerOpensThePageOfTheChords()
    {
        Window window;
        window.fixture.completeOnboardingBeforeStart();
        window.fixture.make();
        window.environment().setEnabledModules(moduleIDs({"windowManagement"}));
        QVERIFY(window.load(contentView, QSize(1100, 720)));
        window.fixture.scheduler.runPending();
        // Fixes the starting point, so that the move to the windows section further down can be
        // put down to the banner's action.
        QCOMPARE(window.environment().state().selectedSection(), AppSection::dashboard);

        // The conflicts are stored as action names. The report turns them into the chords shown in
        // the message: leftHalf becomes Ctrl+Alt+Left.
        window.environment().settings().setShortcutConflicts({"leftHalf", "rightHalf"});
        window.environment().reportShortcutConflicts();
        QQuickItem *banner = findItem(window.harness.root(), QStringLiteral("banner"));
        QTRY_COMPARE(banner->opacity(), 1.0);
        QCOMPARE(banner->property("message").toString(), QStringLiteral("Ctrl+Alt+Left and Ctrl+Alt+Right are used by another app."));
        // A minute on the scheduler shows that this banner has no time limit, unlike the one in
        // the test above.
        window.fixture.scheduler.advance(std::chrono::minutes(1));
        QVERIFY(window.environment().state().banner());

        // Goes through the accessibility interface instead of the mouse, so the button must offer
        // a press action. A failed check in here leaves the lambda, not the test.
        const auto press = [](QQuickItem *button) {
            QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(button);
            QVERIFY(accessible && accessible->actionInterface());
            accessible->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        };
        QQuickItem *action = findItem(banner, QStringLiteral("bannerAction"));
        QVERIFY(action && action->isVisible());
        QCOMPARE(QAccessible::queryAccessibleInterface(action)->text(QAccessible::Name), QStringLiteral("Change Shortcuts…"));
        press(action);
        QCOMPARE(window.environment().state().selectedSection(), AppSection::windows);
        // The action changes the page but leaves the banner up; taking it down is left to the
        // close button.
        QVERIFY(window.environment().state().banner());

        QQuickItem *close = findItem(banner, QStringLiteral("bannerClose"));
        QVERIFY(close && close->isVisible());
        QCOMPARE(QAccessible::queryAccessibleInterface(close)->text(QAccessible::Name), QStringLiteral("Dismiss"));
        press(close);
        QVERIFY(!window.environment().state().banner());
    }

    void aModulePageThatCannotBeMadeLeavesThePageEmpty()
    {
        TestViews views;
        // Item has no property named "nonsense", so the file is written correctly but making a
        // component from it fails.
        const QUrl broken = views.write(QStringLiteral("BrokenPage.qml"), QStringLiteral("Item { nonsense: 1 }"));
        Window window;
        window.fixture.completeOnboardingBeforeStart();
        window.fixture.makeModules = [&] {
            auto module = std::make_unique<FakeMenuModule>(QStringLiteral("windowManagement"), QList<ModuleMenuSection>{});
            module->page = broken;
            std::vector<std::unique_ptr<TavikModule>> made;
            made.push_back(std::move(module));
            return made;
        };
        window.fixture.make();
        window.environment().state().setSelectedSection(AppSection::windows);
        // Has to be set before load(), during which the warning is given. It also works as a
        // check: the test fails if no such message arrives.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("The module view .*BrokenPage.qml could not be made")));
        QVERIFY(window.load(contentView, QSize(1100, 720)));
        // The sidebar still works around it.
        window.click(window.find(QStringLiteral("Settings")));
        QCOMPARE(window.environment().state().selectedSection(), AppSection::settings);
    }

    void setupShowsStartUsingUntilCompleted()
    {
        Window window;
        // Onboarding is not completed beforehand here, so the window starts in setup.
        window.fixture.make();
        // The size lies between the two minimums: above the 760 by 640 of setup, below the 1020 by
        // 680 of the main window. Finishing setup must therefore make the window grow.
        QVERIFY(window.load(contentView, QSize(800, 650)));
        window.fixture.scheduler.runPending();
        QCOMPARE(window.harness.window()->minimumSize(), QSize(760, 640));
        QVERIFY(sidebar(window).isEmpty());
        window.harness.grabAndSave(QStringLiteral("MainWindowSetup"));

        // The last page's button comes after the three others.
        QVERIFY(!window.find(QStringLiteral("Start Using Tavikly")));
        // Setup has four steps, so three clicks lead from the first to the last. The scheduler is
        // run after each one so the next page is ready for its click.
        for (int page = 0; page < 3; ++page) {
            window.click(window.find(QStringLiteral("Continue")));
            window.fixture.scheduler.runPending();
        }
        window.click(window.find(QStringLiteral("Start Using Tavikly")));
        QVERIFY(window.environment().settings().didCompleteOnboarding());
        QCOMPARE(sidebar(window).first(), QStringLiteral("Dashboard (selected)"));
        QVERIFY(!window.find(QStringLiteral("Start Using Tavikly")));
        // The window grows to the new minimum.
        QCOMPARE(window.harness.window()->minimumSize(), QSize(1020, 680));
        // The new minimum is set at once, but the window system may apply the resize later, so the
        // size is waited for.
        QTRY_VERIFY(window.harness.window()->width() >= 1020 && window.harness.window()->height() >= 680);

        // "Run Setup Again" clears the flag: a new setup starts on the welcome page.
        window.environment().settings().setDidCompleteOnboarding(false);
        window.fixture.scheduler.runPending();
        QVERIFY(sidebar(window).isEmpty());
        // Setup starts afresh instead of on the last step reached before: the step label says 1,
        // and there is no way back from it.
        QVERIFY(window.find(QStringLiteral("Step 1 of 4")));
        QVERIFY(!window.find(QStringLiteral("Back")));
    }

    void contentMakesItsPageOnce_data()
    {
        QTest::addColumn<bool>("setupComplete");
        QTest::addColumn<QString>("page");
        QTest::newRow("setup complete") << true << QStringLiteral("MainNavigationView.qml");
        QTest::newRow("setup to do") << false << QStringLiteral("OnboardingView.qml");
    }

    // The page's loads are counted from before the content's bindings run: a page made and then
    // replaced while the window is made costs the start its whole making.
    void contentMakesItsPageOnce()
    {
        QFETCH(bool, setupComplete);
        QFETCH(QString, page);
        Window window;
        if (setupComplete)
            window.fixture.completeOnboardingBeforeStart();
        window.fixture.make();
        // The context names are published without load(), because the test has to step in halfway
        // through making the content.
        window.publish();
        QQmlEngine &engine = window.harness.engine();
        QQmlComponent component(&engine);
        component.setData((QStringLiteral("import QtQuick\n") + QLatin1String(tavikQmlImports) + contentView).toUtf8(),
                          QUrl(QStringLiteral("qrc:/qt/qml/Tavikly/test/Content.qml")));
        // beginCreate() makes the objects but leaves their bindings until completeCreate(). The
        // spy is attached in between, so even a load caused by the first binding is counted. The
        // caller owns the result; it is declared after the window, so it is destroyed before the
        // engine.
        std::unique_ptr<QObject> content(component.beginCreate(engine.rootContext()));
        QVERIFY2(content, qPrintable(component.errorString()));
        auto *presentation = content->findChild<QObject *>(QStringLiteral("presentation"));
        QVERIFY(presentation);
        // The signal is named as a string because the object is known here just as a QObject.
        QSignalSpy loads(presentation, SIGNAL(loaded()));
        component.completeCreate();

        // A count of 0 would mean no page was made, and 2 that one was made and then replaced.
        QCOMPARE(loads.count(), 1);
        QCOMPARE(presentation->property("source").toUrl().fileName(), page);
    }

    void commandCentreShowsTheBlocksAndPanels_data() { addAppearanceRows(); }

    void commandCentreShowsTheBlocksAndPanels()
    {
        QFETCH(AppearancePreference, preference);
        TestViews views;
        Window window;
        window.harness.setPreference(preference);
        addMenuModules(window, views);
        QVERIFY(window.load(commandCentre, QSize(300, 544)));
        // Positions are measured below, so the page has to be at rest first.
        QVERIFY(settled(window, false));

        // Headers top to bottom, compact sections side by side, two "More" buttons.
        QStringList headers;
        for (const char *title : {"Surfaces", "Windows", "Workspaces", "Recent Clipboard"})
            headers << QString::number(window.find(QLatin1String(title))->mapToScene({0, 0}).y());
        // The positions are kept as text but compared as numbers: as text, "100" would come before
        // "20".
        QVERIFY(std::is_sorted(headers.begin(), headers.end(), [](const QString &a, const QString &b) { return a.toDouble() < b.toDouble(); }));
        QQuickItem *openShelf = window.find(QStringLiteral("Open Shelf"));
        // The button's parent is the column with the button and its caption, so the whole section
        // is measured and not just its button.
        QQuickItem *showNotch = window.find(QStringLiteral("Show Notch"))->parentItem();
        // Centred on one another, to the pixel the layout rounds to.
        QVERIFY(qAbs(openShelf->mapToScene({0, openShelf->height() / 2}).y() - showNotch->mapToScene({0, showNotch->height() / 2}).y()) <= 0.5);
        // The sections must differ in height, or their centres would match even if they were
        // aligned by their tops.
        QVERIFY(openShelf->height() < showNotch->height());
        QVERIFY(showNotch->mapToScene({0, 0}).x() >= openShelf->mapToScene({openShelf->width(), 0}).x() + 8);
        window.harness.grabAndSave(QStringLiteral("CommandCentre"));

        // "More" of Recent Clipboard opens its list panel; its back control returns.
        QQuickItem *more = window.find(QStringLiteral("More"), window.find(QStringLiteral("Recent Clipboard"))->parentItem());
        // There are two "More" buttons with the same name, so this one was searched for under the
        // parent of its own header.
        window.click(more);
        QVERIFY(settled(window, true));
        QVERIFY(window.find(QStringLiteral("Copied text")));
        window.harness.grabAndSave(QStringLiteral("CommandCentrePanel"));
        window.click(window.find(QStringLiteral("Back")));
        QVERIFY(settled(window, false));

        // A section's own showPanel goes to its panel too.
        window.click(window.find(QStringLiteral("First item")));
        QVERIFY(settled(window, true));
        // The same panel file serves "list" and "item:1"; the key shows that the section's request
        // was passed on as it was made.
        QCOMPARE(centreModel(window)->panelKey(), QStringLiteral("item:1"));
        window.click(window.find(QStringLiteral("Back")));
        QVERIFY(settled(window, false));

        // Workspaces' panel does not exist: the stale panel, with a way back.
        more = window.find(QStringLiteral("More"), window.find(QStringLiteral("Workspaces"))->parentItem());
        window.click(more);
        QVERIFY(settled(window, true));
        QQuickItem *stale = nullptr;
        // This text is searched for by its "text" property, and waited for, since the page may be
        // in place before its message is found.
        QVERIFY(QTest::qWaitFor([&] {
            stale = findTextItem(window.harness.window()->contentItem(), QStringLiteral("This panel is no longer available."));
            return stale != nullptr;
        }));
        window.harness.grabAndSave(QStringLiteral("CommandCentreStalePanel"));
        // A screen reader reads what it says.
        QAccessibleInterface *staleText = QAccessible::queryAccessibleInterface(stale);
        QCOMPARE(staleText->role(), QAccessible::StaticText);
        QCOMPARE(staleText->text(QAccessible::Name), QStringLiteral("This panel is no longer available."));
        window.click(window.find(QStringLiteral("Back")));
        // It leaves as any panel does, rather than vanishing at once.
        QVERIFY(findTextItem(window.harness.window()->contentItem(), QStringLiteral("This panel is no longer available.")));
        // Once the swap has settled, the old panel must be gone from view, which the next check
        // confirms by its text.
        QVERIFY(settled(window, false));
        QVERIFY(!findTextItem(window.harness.window()->contentItem(), QStringLiteral("This panel is no longer available.")));
    }

    void commandCentreFooterOpensTheMainWindow()
    {
        TestViews views;
        Window window;
        addMenuModules(window, views);
        // Starts on a section other than the two asked for below, so each change of section comes
        // from a click.
        window.environment().state().setSelectedSection(AppSection::shelf);
        QVERIFY(window.load(commandCentre, QSize(300, 544)));
        QVERIFY(settled(window, false));

        // No main window yet: "Settings" opens one on the settings page.
        window.click(window.find(QStringLiteral("Settings")));
        // Compares the whole list, so a second request or a different id would fail as well.
        QCOMPARE(window.opened, QStringList{QStringLiteral("main")});
        QCOMPARE(window.environment().state().selectedSection(), AppSection::settings);
        // A section's own link fronts the window the same way.
        window.fixture.windows.add(QStringLiteral("main"));
        // The window double now lists "main", so the link has a window to bring to the front; the
        // log entry shows that it did.
        window.click(window.find(QStringLiteral("Clipboard page")));
        QCOMPARE(window.environment().state().selectedSection(), AppSection::clipboard);
        QVERIFY(window.fixture.windows.log.contains(QStringLiteral("front:main")));
        // "Open Tavikly" reuses it.
        window.click(window.find(QStringLiteral("Open Tavikly")));
        // The size is still 1 from the first click, so neither later click asked for a new window.
        QCOMPARE(window.opened.size(), 1);
    }

private:
    // Like findNamed(), but goes by the "text" property, so it also finds items without an
    // accessible name. An item without that property reads as an empty string, so the text
    // searched for must not be empty. It is declared outside the slots section, so the test runner
    // does not take it for a test.
    static QQuickItem *findTextItem(QQuickItem *item, const QString &text)
    {
        if (!item || !item->isVisible())
            return nullptr;
        if (item->property("text").toString() == text)
            return item;
        for (QQuickItem *child : item->childItems()) {
            if (QQuickItem *found = findTextItem(child, text))
                return found;
        }
        return nullptr;
    }
};

// Supplies main(), which runs the private slots as tests. The moc file included below is needed
// for both Q_OBJECT classes defined in this source file.
QTEST_MAIN(MainWindowViewsTest)
#include "MainWindowViewsTest.moc"
