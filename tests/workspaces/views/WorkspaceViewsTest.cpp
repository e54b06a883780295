// SPDX-License-Identifier: GPL-3.0-or-later
#include "AppearanceRows.h"
#include "QmlTesting.h"
#include "WorkspaceViewsFixture.h"
#include "WorkspacesPageModel.h"

#include <QDir>
#include <QFile>
#include <QQmlContext>
#include <QQuickWindow>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace
{
// Gives each entry a fresh random id, so two entries with the same name and value are still
// separate ones. The last member stays empty.
WorkspaceEntry entry(WorkspaceEntryKind kind, const QString &name, const QString &value)
{
    return {QUuid::createUuid(), kind, name, value, std::nullopt};
}

//! Types \a text (plain characters) into the window's focused item.
void type(QWindow *window, const char *text)
{
    // Stops at the terminating zero. Each character is pressed and released on its own and goes to
    // whichever item has focus, so a test has to focus a field before it types.
    for (const char *c = text; *c; ++c)
        QTest::keyClick(window, *c);
}
} // namespace

// The workspaces page as drawn, over the services the views take: empty, with a list and an
// editor, with nothing selected, and with each of its three dialogs.
class WorkspaceViewsTest : public QObject
{
    Q_OBJECT

private:
    // Everything one test needs, built anew for each data row so no workspace carries over. The
    // fixture is declared before the harness on purpose: members are destroyed in reverse, so the
    // QML goes first, while the services it points to still exist.
    struct Page {
        WorkspaceViewsFixture fixture;
        QmlHarness harness;

        explicit Page(AppearancePreference preference)
        {
            harness.setPreference(preference);
            // Has to come before any load, because the QML snippets below look up testServices by
            // name when they are created. The pointer leads into this very object, so a Page must
            // stay where it was built.
            harness.engine().rootContext()->setContextProperty(QStringLiteral("testServices"), &fixture.services);
        }

        WorkspaceService &service() { return fixture.workspaces; }

        // Draws a single view, named by its QML type, on a plain surface with a margin of 12 on
        // both sides: at a width of 300 the view gets 276. Its height is left to the view. The
        // root is the Rectangle, so the view itself is the root's child.
        bool loadView(const QString &view, QSize size)
        {
            return harness.load(QStringLiteral("Rectangle { color: TToken.surface\n%1 { x: 12; y: 12; width: parent.width - 24; services: testServices } }").arg(view),
                                size)
                != nullptr;
        }

        //! The names on the rows named \a prefix and 0, 1, …, as shown.
        QStringList rowNames(const QString &prefix)
        {
            QStringList names;
            // There is no upper bound: the count ends at the first index that is missing or
            // hidden, so rows after a gap would not be listed.
            for (int i = 0;; ++i) {
                QQuickItem *row = find(prefix + QString::number(i));
                if (!row || !row->isVisible())
                    return names;
                // The label has the same object name in every row, so the search starts from the
                // row and not from the window.
                names << find(QStringLiteral("workspaceMenuRowName"), row)->property("text").toString();
            }
        }

        // Makes the whole page the root item, which model() depends on.
        bool load()
        {
            return harness.load(QStringLiteral("WorkspacesView { anchors.fill: parent; services: testServices }"), QSize(1000, 720))
                != nullptr;
        }

        // Usable only after load(): it reads the root's "model" property and dereferences it
        // unchecked. After loadView() the root is a plain Rectangle without such a property.
        WorkspacesPageModel &model() const { return *harness.root()->property("model").value<WorkspacesPageModel *>(); }

        //! The item named \a objectName, in the page or in a dialog over it, once laid out.
        [[nodiscard]] QQuickItem *find(const QString &objectName, QQuickItem *from = nullptr)
        {
            (void)harness.grab();
            // The grabbed image is dropped; the grab is made for the layout it brings about, so
            // that a change from the step before is in place. Searching from the window's content
            // item instead of the page's root is what reaches the dialogs.
            return findItem(from ? from : harness.window()->contentItem(), objectName);
        }

        // False both for a hidden item and for one that does not exist. A check that something is
        // not shown therefore also holds for a misspelt name, so a name changed in the QML has to
        // be changed here too.
        [[nodiscard]] bool shows(const QString &objectName)
        {
            QQuickItem *item = find(objectName);
            return item && item->isVisible();
        }

        void click(QQuickItem *item)
        {
            // On failure this marks the test as failed but returns only from click(); the caller's
            // next lines still run.
            QVERIFY(item && item->isVisible());
            // The centre is mapped to scene coordinates because the click is sent to the window,
            // not to the item.
            const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
            QTest::mouseClick(harness.window(), Qt::LeftButton, {}, centre.toPoint());
        }
        void click(const QString &objectName) { click(find(objectName)); }

        //! A workspace with one entry of every kind and one saved window.
        std::shared_ptr<WorkspaceRecord> addFullWorkspace()
        {
            // The order of the entries and the counts matter: listWithDetail() expects the rows in
            // this order and a summary of four items and one window.
            return service().create(QStringLiteral("Deep Work"),
                                    {entry(WorkspaceEntryKind::application, QStringLiteral("Text Editor"), QStringLiteral("org.example.Editor.desktop")),
                                     entry(WorkspaceEntryKind::website, QStringLiteral("docs.example.com"), QStringLiteral("https://docs.example.com")),
                                     entry(WorkspaceEntryKind::file, QStringLiteral("plan.md"), QStringLiteral("/home/user/plan.md")),
                                     entry(WorkspaceEntryKind::folder, QStringLiteral("Projects"), QStringLiteral("/home/user/Projects"))},
                                    {{QUuid::createUuid(), QStringLiteral("org.example.Editor.desktop"), QStringLiteral("plan.md"), 1, {0, 0, 0.5, 1}}});
        }
    };

private Q_SLOTS:
    // Qt Test runs a slot ending in _data before the test of the same name, then the test once for
    // each row it added. The tests fetch "preference" from these rows; the two without such a slot
    // run once, in light appearance.
    void emptyPage_data() { addAppearanceRows(); }
    void emptyPage();
    void listWithDetail_data() { addAppearanceRows(); }
    void listWithDetail();
    void applicationEntriesShowTheirIcons();
    void noSelection_data() { addAppearanceRows(); }
    void noSelection();
    void websiteSheet_data() { addAppearanceRows(); }
    void websiteSheet();
    void newWorkspaceSheet_data() { addAppearanceRows(); }
    void newWorkspaceSheet();
    void deleteConfirmation_data() { addAppearanceRows(); }
    void deleteConfirmation();
    void pageThroughTheModule();
    void menuBlock_data() { addAppearanceRows(); }
    void menuBlock();
    void menuPanel_data() { addAppearanceRows(); }
    void menuPanel();
    void menuPanelEmpty_data() { addAppearanceRows(); }
    void menuPanelEmpty();
};

void WorkspaceViewsTest::emptyPage()
{
    QFETCH(AppearancePreference, preference);
    Page page(preference);
    QVERIFY(page.load());
    QVERIFY(page.shows(QStringLiteral("workspacesEmpty")));
    QVERIFY(!page.shows(QStringLiteral("workspacesSplit")));
    // Only the empty state's "New": the bar has none.
    QVERIFY(!page.shows(QStringLiteral("new-workspace")));
    QQuickItem *newButton = page.find(QStringLiteral("new-workspace-empty"));
    QVERIFY(newButton && newButton->isVisible());
    QCOMPARE(accessibleName(newButton), QStringLiteral("New Workspace"));
    // The title is looked up inside this empty state because the "nothing selected" state has a
    // title with the same object name.
    QCOMPARE(findItem(page.find(QStringLiteral("workspacesEmpty")), QStringLiteral("emptyStateTitle"))->property("text").toString(),
             QStringLiteral("No Workspaces"));
    page.harness.grabAndSave(QStringLiteral("WorkspacesEmpty"));
}

// Takes one page through selecting, removing and renaming. The steps build on each other: the row
// checks need all four entries, so they come before the removal.
void WorkspaceViewsTest::listWithDetail()
{
    QFETCH(AppearancePreference, preference);
    Page page(preference);
    // Created before "Morning", so with the newest first it lands in row 1 and not in row 0.
    const auto full = page.addFullWorkspace();
    page.service().create(QStringLiteral("Morning"), {}, {});
    QVERIFY(page.load());
    QVERIFY(page.shows(QStringLiteral("new-workspace")));

    // Newest first; the row selects its record.
    QQuickItem *fullRow = page.find(QStringLiteral("workspace-row-1"));
    QCOMPARE(accessibleName(fullRow), QStringLiteral("Deep Work"));
    QCOMPARE(page.find(QStringLiteral("workspaceRowSummary"), fullRow)->property("text").toString(), QStringLiteral("4 items \u00B7 1 windows"));
    page.click(fullRow);
    // The model gives the id without braces, so the record's id is formatted the same way.
    QCOMPARE(page.model().selectedID(), full->id().toString(QUuid::WithoutBraces));
    QVERIFY(page.shows(QStringLiteral("workspaceDetail")));
    QVERIFY(!page.shows(QStringLiteral("workspacesNoSelection")));

    QQuickItem *name = page.find(QStringLiteral("workspace-name"));
    QCOMPARE(name->property("text").toString(), QStringLiteral("Deep Work"));
    // Fields and buttons in the editor carry their object name as accessible name, unlike the list
    // row above, which carries the workspace's name.
    QCOMPARE(accessibleName(name), QStringLiteral("workspace-name"));
    QCOMPARE(accessibleName(page.find(QStringLiteral("add-website"))), QStringLiteral("add-website"));
    QCOMPARE(page.find(QStringLiteral("workspacePlacements"))->property("text").toString(), QStringLiteral("1 saved window position"));
    QStringList rows;
    for (int i = 0; i < 4; ++i) {
        QQuickItem *row = page.find(QStringLiteral("workspace-entry-%1").arg(i));
        QVERIFY(row);
        // Folds a row into one string, "name/kind", with a dash added when its divider is visible.
        // One comparison then covers order, text and dividers, and shows that the last row has no
        // divider.
        rows << page.find(QStringLiteral("workspaceEntryName"), row)->property("text").toString() + u'/'
                + page.find(QStringLiteral("workspaceEntryKind"), row)->property("text").toString()
                + (page.find(QStringLiteral("workspaceEntryDivider"), row)->isVisible() ? QStringLiteral(" —") : QString());
    }
    QCOMPARE(rows, (QStringList{"Text Editor/Application —", "docs.example.com/Website —", "plan.md/File —", "Projects/Folder"}));
    page.harness.grabAndSave(QStringLiteral("WorkspacesDetail"));

    // Remove drops the entry.
    page.click(page.find(QStringLiteral("workspace-entry-remove"), page.find(QStringLiteral("workspace-entry-0"))));
    // The record is shared with the service, so the removal shows here directly. The rows are
    // numbered anew as 0 to 2, which is why row 3 is the one that must be gone.
    QCOMPARE(full->entries().size(), 3);
    QVERIFY(!page.find(QStringLiteral("workspace-entry-3")));

    // Return in the name field renames.
    page.click(name);
    // The click lands in the middle of the field and may put the cursor inside the text; End makes
    // sure the typing is appended.
    QTest::keyClick(page.harness.window(), Qt::Key_End);
    // The spaces are deliberate: the field then holds "Deep Work 2 " with a trailing space, and
    // both the record and the field must end up with "Deep Work 2".
    type(page.harness.window(), " 2 ");
    QTest::keyClick(page.harness.window(), Qt::Key_Return);
    QCOMPARE(full->name(), QStringLiteral("Deep Work 2"));
    QCOMPARE(name->property("text").toString(), QStringLiteral("Deep Work 2"));
}

// An application entry shows its desktop entry's icon; one whose entry is not installed, or has
// no icon, shows the kind's symbol, as the other kinds do.
void WorkspaceViewsTest::applicationEntriesShowTheirIcons()
{
    QTemporaryDir data;
    QVERIFY(data.isValid());
    const QByteArray before = qgetenv("XDG_DATA_HOME");
    // Set up before the variable is changed, since a failing QVERIFY returns early and the tests
    // after this one share the environment. Declared after the directory, it also runs before the
    // directory is deleted.
    const auto restore = qScopeGuard([&] { qputenv("XDG_DATA_HOME", before); });
    qputenv("XDG_DATA_HOME", data.path().toUtf8());
    QVERIFY(QDir(data.path()).mkpath(QStringLiteral("applications")));
    QImage picture(32, 32, QImage::Format_ARGB32);
    // One opaque colour all over, so scaling the icon does not change the pixel read at its centre
    // later on.
    picture.fill(0xffd02020);
    const QString icon = data.filePath(QStringLiteral("editor.png"));
    QVERIFY(picture.save(icon, "PNG"));
    // Writes a minimal desktop entry and reports whether that worked. The icon line is appended as
    // it is, so an empty one gives an entry without an Icon key. The file is closed when the
    // lambda returns.
    const auto install = [&](const QString &id, const QByteArray &iconLine) {
        QFile file(data.filePath(QStringLiteral("applications/") + id));
        return file.open(QIODevice::WriteOnly) && file.write("[Desktop Entry]\nType=Application\nName=App\nExec=true\n" + iconLine) > 0;
    };
    // The icon is given as an absolute path, so the result does not depend on an installed icon
    // theme.
    QVERIFY(install(QStringLiteral("org.example.Editor.desktop"), "Icon=" + icon.toUtf8() + "\n"));
    QVERIFY(install(QStringLiteral("org.example.Plain.desktop"), {}));

    Page page(AppearancePreference::light);
    // One entry per case: installed with an icon, installed without one, not installed, and a kind
    // that is no application.
    page.service().create(QStringLiteral("Apps"),
                          {entry(WorkspaceEntryKind::application, QStringLiteral("Editor"), QStringLiteral("org.example.Editor.desktop")),
                           entry(WorkspaceEntryKind::application, QStringLiteral("Plain"), QStringLiteral("org.example.Plain.desktop")),
                           entry(WorkspaceEntryKind::application, QStringLiteral("Gone"), QStringLiteral("org.example.Gone.desktop")),
                           entry(WorkspaceEntryKind::website, QStringLiteral("example.com"), QStringLiteral("https://example.com"))},
                          {});
    QVERIFY(page.load());
    page.click(QStringLiteral("workspace-row-0"));

    QStringList shown;
    for (int i = 0; i < 4; ++i) {
        QQuickItem *row = page.find(QStringLiteral("workspace-entry-%1").arg(i));
        QVERIFY(row);
        QQuickItem *appIcon = page.find(QStringLiteral("workspaceEntryAppIcon"), row);
        QQuickItem *symbol = page.find(QStringLiteral("workspaceEntrySymbol"), row);
        QVERIFY(appIcon && symbol);
        // Works as an exclusive or: exactly one of the two is visible, never both and never
        // neither.
        QVERIFY(appIcon->isVisible() != symbol->isVisible());
        shown << (appIcon->isVisible() ? QStringLiteral("icon") : symbol->property("systemImage").toString());
    }
    QCOMPARE(shown, (QStringList{"icon", "app", "app", "globe"}));

    // The icon's own pixels are on screen.
    QQuickItem *appIcon = page.find(QStringLiteral("workspaceEntryAppIcon"), page.find(QStringLiteral("workspace-entry-0")));
    const QImage frame = page.harness.grab();
    // The grabbed image is in device pixels while item positions are not. At a ratio of 2, a
    // centre at (100, 50) is read from pixel (200, 100).
    const qreal ratio = frame.devicePixelRatio();
    const QPointF centre = appIcon->mapToScene(QPointF(appIcon->width() / 2, appIcon->height() / 2));
    // The expected colour is the fill 0xffd02020 without its alpha byte, which QColor ignores when
    // made from a pixel value.
    QCOMPARE(QColor(frame.pixel((centre * ratio).toPoint())), QColor(0xd0, 0x20, 0x20));
}

// A workspace exists but none is clicked or selected, so this also shows that loading the page
// does not select one by itself.
void WorkspaceViewsTest::noSelection()
{
    QFETCH(AppearancePreference, preference);
    Page page(preference);
    page.addFullWorkspace();
    QVERIFY(page.load());
    QVERIFY(page.shows(QStringLiteral("workspacesNoSelection")));
    QVERIFY(!page.shows(QStringLiteral("workspaceDetail")));
    QCOMPARE(findItem(page.find(QStringLiteral("workspacesNoSelection")), QStringLiteral("emptyStateTitle"))->property("text").toString(),
             QStringLiteral("Select a workspace"));
    page.harness.grabAndSave(QStringLiteral("WorkspacesNoSelection"));
}

void WorkspaceViewsTest::websiteSheet()
{
    QFETCH(AppearancePreference, preference);
    Page page(preference);
    const auto record = page.service().create(QStringLiteral("Reading"), {}, {});
    QVERIFY(page.load());
    // This passes the id with braces, though the model reports it without them; select() is
    // expected to take this form.
    page.model().select(record->id().toString());
    QVERIFY(page.shows(QStringLiteral("workspaceNoEntries")));

    page.click(QStringLiteral("add-website"));
    QVERIFY(page.shows(QStringLiteral("websiteSheet")));
    QQuickItem *url = page.find(QStringLiteral("website-url"));
    QCOMPARE(accessibleName(url), QStringLiteral("website-url"));
    // Focus may arrive only after the sheet has opened, so this waits for it. Keys typed earlier
    // could go to another item.
    QTRY_VERIFY(url->hasActiveFocus());
    type(page.harness.window(), "example.com");
    page.harness.grabAndSave(QStringLiteral("WorkspacesWebsiteSheet"));

    page.click(QStringLiteral("website-add"));
    // Closing may take a few turns of the event loop, so the check is retried until it holds or
    // times out.
    QTRY_VERIFY(!page.shows(QStringLiteral("websiteSheet")));
    QCOMPARE(record->entries().size(), 1);
    QCOMPARE(record->entries().constFirst().value, QStringLiteral("https://example.com"));
    QCOMPARE(page.find(QStringLiteral("workspaceEntryName"), page.find(QStringLiteral("workspace-entry-0")))->property("text").toString(),
             QStringLiteral("example.com"));
}

void WorkspaceViewsTest::newWorkspaceSheet()
{
    QFETCH(AppearancePreference, preference);
    Page page(preference);
    // The bar's "New" button is missing while the list is empty, so one workspace has to exist
    // before it can be clicked.
    page.service().create(QStringLiteral("Older"), {}, {});
    QVERIFY(page.load());

    page.click(QStringLiteral("new-workspace"));
    QVERIFY(page.shows(QStringLiteral("newWorkspaceSheet")));
    QQuickItem *create = page.find(QStringLiteral("new-workspace-create"));
    // No name has been typed yet, so creating is disabled. The same item is checked again after
    // typing.
    QVERIFY(!create->isEnabled());
    QQuickItem *name = page.find(QStringLiteral("new-workspace-name"));
    QCOMPARE(accessibleName(name), QStringLiteral("new-workspace-name"));
    QTRY_VERIFY(name->hasActiveFocus());
    type(page.harness.window(), "Evening");
    QVERIFY(create->isEnabled());
    QVERIFY(page.find(QStringLiteral("new-workspace-capture"))->property("isOn").toBool());
    page.harness.grabAndSave(QStringLiteral("WorkspacesNewSheet"));

    // Capture off, then "Create": the new record is selected and shown.
    page.click(QStringLiteral("new-workspace-capture"));
    // Read from the model, not from the switch, to show that the click got through to the state
    // behind it.
    QVERIFY(!page.model().newCaptureCurrent());
    page.click(create);
    QTRY_VERIFY(!page.shows(QStringLiteral("newWorkspaceSheet")));
    QCOMPARE(page.service().workspaces().size(), 2);
    // Nothing in the list was clicked, so the selection can only come from creating the workspace.
    QCOMPARE(page.model().selectedRecord()->name(), QStringLiteral("Evening"));
    QVERIFY(page.shows(QStringLiteral("workspaceDetail")));
    QCOMPARE(page.find(QStringLiteral("workspace-name"))->property("text").toString(), QStringLiteral("Evening"));
}

void WorkspaceViewsTest::deleteConfirmation()
{
    QFETCH(AppearancePreference, preference);
    Page page(preference);
    const auto record = page.addFullWorkspace();
    QVERIFY(page.load());
    page.model().select(record->id().toString());

    // Cancel keeps it.
    page.click(QStringLiteral("workspace-delete"));
    QVERIFY(page.shows(QStringLiteral("deleteConfirmation")));
    QCOMPARE(page.find(QStringLiteral("deleteConfirmationTitle"))->property("text").toString(), QStringLiteral("Delete Deep Work?"));
    page.harness.grabAndSave(QStringLiteral("WorkspacesDeleteConfirmation"));
    page.click(QStringLiteral("delete-workspace-cancel"));
    // Waits until the dialog is gone, so that the next click on the delete button does not land on
    // a dialog still closing.
    QTRY_VERIFY(!page.shows(QStringLiteral("deleteConfirmation")));
    QCOMPARE(page.service().workspaces().size(), 1);

    page.click(QStringLiteral("workspace-delete"));
    page.click(QStringLiteral("delete-workspace-confirm"));
    QTRY_VERIFY(!page.shows(QStringLiteral("deleteConfirmation")));
    QVERIFY(page.service().workspaces().isEmpty());
    QVERIFY(page.shows(QStringLiteral("workspacesEmpty")));
    // The selection is cleared along with the record, so the model does not keep the id of a
    // deleted workspace.
    QCOMPARE(page.model().selectedID(), QString());
}

void WorkspaceViewsTest::pageThroughTheModule()
{
    // The module's page URL in a view host, as the main window shows it.
    Page page(AppearancePreference::light);
    // Loads the page by its resource URL instead of its type name, so a moved or unregistered QML
    // file fails here even when the other tests pass.
    QVERIFY(page.harness.load(QStringLiteral("ModuleViewHost { anchors.fill: parent; services: testServices\n"
                                             "source: \"qrc:/qt/qml/Tavikly/Workspaces/views/WorkspacesView.qml\" }"),
                              QSize(1000, 720)));
    // The root is the host here, and the page it created is in its "item" property; model() would
    // not work on this root.
    QQuickItem *view = page.harness.root()->property("item").value<QQuickItem *>();
    QVERIFY(view);
    QCOMPARE(view->property("title").toString(), QStringLiteral("Workspaces"));
    QVERIFY(page.shows(QStringLiteral("workspacesEmpty")));
}

void WorkspaceViewsTest::menuBlock()
{
    QFETCH(AppearancePreference, preference);
    Page page(preference);
    for (const char *name : {"One", "Two", "Three", "Four", "Five"})
        page.service().create(QString::fromLatin1(name), {}, {});
    QVERIFY(page.loadView(QStringLiteral("WorkspacesMenuRecent"), QSize(300, 140)));
    // Five exist, but the block lists only the newest three.
    QCOMPARE(page.rowNames(QStringLiteral("workspaces-recent-")), (QStringList{"Five", "Four", "Three"}));
    page.harness.grabAndSave(QStringLiteral("WorkspacesMenuRecent"));

    // A row launches its workspace, with the banner.
    page.click(QStringLiteral("workspaces-recent-1"));
    // Rows count from 0, so row 1 is the second newest, "Four". The text is the banner's style
    // name and message, joined by the fixture.
    QCOMPARE(page.fixture.bannerText(), QStringLiteral("success: Launched Four"));
}

void WorkspaceViewsTest::menuPanel()
{
    QFETCH(AppearancePreference, preference);
    Page page(preference);
    for (const char *name : {"One", "Two", "Three", "Four", "Five"})
        page.service().create(QString::fromLatin1(name), {}, {});
    QVERIFY(page.loadView(QStringLiteral("WorkspacesMenuPanel"), QSize(300, 420)));
    // The panel is the first child of the Rectangle that loadView() wraps around it. The item
    // itself is needed below, because the signals are its own.
    QQuickItem *panel = page.harness.root()->childItems().constFirst();
    QCOMPARE(page.rowNames(QStringLiteral("workspaces-panel-")), (QStringList{"Five", "Four", "Three", "Two", "One"}));
    QVERIFY(!page.shows(QStringLiteral("workspacesPanelEmpty")));
    QQuickItem *scroll = page.find(QStringLiteral("workspacesPanelScroll"));
    // Five rows need less than the limit of 280, so the list is only as tall as its content.
    QVERIFY(scroll->height() < 280);
    page.harness.grabAndSave(QStringLiteral("WorkspacesMenuPanel"));

    // "Open Workspaces" and back go out through the panel's signals.
    QSignalSpy open(panel, SIGNAL(openSection(QString)));
    QSignalSpy back(panel, SIGNAL(back()));
    page.click(QStringLiteral("workspacesPanelOpen"));
    QCOMPARE(open.size(), 1);
    QCOMPARE(open.constFirst().constFirst().toString(), QStringLiteral("workspaces"));
    page.click(QStringLiteral("panelBackButton"));
    QCOMPARE(back.size(), 1);

    // Past 280 the list scrolls.
    for (int i = 0; i < 10; ++i)
        page.service().create(QStringLiteral("More %1").arg(i), {}, {});
    // The ten workspaces are added while the panel is on screen, so it has to follow the service
    // without being reloaded. With fifteen rows the height stops at exactly 280, and the content
    // is taller than that.
    QTRY_COMPARE(scroll->height(), 280.0);
    QVERIFY(scroll->property("contentHeight").toReal() > 280);
    page.harness.grabAndSave(QStringLiteral("WorkspacesMenuPanelScrolling"));
}

void WorkspaceViewsTest::menuPanelEmpty()
{
    QFETCH(AppearancePreference, preference);
    Page page(preference);
    QVERIFY(page.loadView(QStringLiteral("WorkspacesMenuPanel"), QSize(300, 200)));
    QVERIFY(page.shows(QStringLiteral("workspacesPanelEmpty")));
    QVERIFY(!page.shows(QStringLiteral("workspacesPanelScroll")));
    // The way to the full page stays available even when there is nothing to list.
    QVERIFY(page.shows(QStringLiteral("workspacesPanelOpen")));
    page.harness.grabAndSave(QStringLiteral("WorkspacesMenuPanelEmpty"));
}

// Supplies main(), with the application object the windows need. The generated include after it is
// required because a class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(WorkspaceViewsTest)
#include "WorkspaceViewsTest.moc"
