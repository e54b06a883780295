// SPDX-License-Identifier: GPL-3.0-or-later
#include "TavikError.h"
#include "WorkspaceDetailModel.h"
#include "WorkspaceListModel.h"
#include "WorkspaceViewsFixture.h"
#include "WorkspacesMenuModel.h"
#include "WorkspacesPageModel.h"

#include <QAbstractItemModelTester>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace
{
// Tests the view models for workspaces: page, editor, entry rows, list and menu. In most tests the
// Page struct joins a page model and an editor model to one set of view services; a record is
// created through the service, selected on the page and then handed to the editor. Edits made in
// the editor are checked on the record and in the service's list, and edits made through the
// service are checked in the models. Messages to the user are read as banner text. The last test
// destroys the services first and checks that the models then do nothing.
WorkspaceEntry entry(WorkspaceEntryKind kind, const QString &name)
{
    return {QUuid::createUuid(), kind, name, QStringLiteral("/tmp/") + name, std::nullopt};
}

// Names run from "file0" upwards, so rows can be told apart. A count of 0 gives an empty list.
QList<WorkspaceEntry> entries(int count)
{
    QList<WorkspaceEntry> list;
    for (int i = 0; i < count; ++i)
        list.append(entry(WorkspaceEntryKind::file, QStringLiteral("file%1").arg(i)));
    return list;
}

// The placements differ only in id and title, as the tests look at how many there are and not at
// where the windows sit.
QList<WindowPlacement> placements(int count)
{
    QList<WindowPlacement> list;
    for (int i = 0; i < count; ++i)
        list.append({QUuid::createUuid(), QStringLiteral("org.example.App.desktop"), QStringLiteral("Window %1").arg(i), 1, {0, 0, 0.5, 0.5}});
    return list;
}

//! The rows of the editor's entries as "<displayName> <kindTitle> <icon>", with " —" when a divider follows.
QStringList entryRows(const WorkspaceEntryListModel &model)
{
    QStringList rows;
    for (int row = 0; row < model.rowCount(); ++row) {
        const QModelIndex index = model.index(row);
        rows << QStringLiteral("%1 %2 %3").arg(index.data(WorkspaceEntryListModel::DisplayNameRole).toString(),
                                               index.data(WorkspaceEntryListModel::KindTitleRole).toString(),
                                               index.data(WorkspaceEntryListModel::IconRole).toString())
                    + (index.data(WorkspaceEntryListModel::HasDividerRole).toBool() ? QStringLiteral(" —") : QString());
    }
    return rows;
}
} // namespace

// The page's and the editor's rules over the services the views take, the store in memory.
class WorkspaceViewModelsTest : public QObject
{
    Q_OBJECT

private:
    // The fixture is declared first, so it is destroyed last and the two models go before the
    // services they use.
    struct Page {
        WorkspaceViewsFixture fixture;
        WorkspacesPageModel page;
        WorkspaceDetailModel detail;

        // Both models get the same services object, so a change made through one reaches the other
        // by way of the shared workspace service.
        Page()
        {
            page.setServices(&fixture.services);
            detail.setServices(&fixture.services);
        }

        WorkspaceService &service() { return fixture.workspaces; }
        [[nodiscard]] QString bannerText() const { return fixture.bannerText(); }

        std::shared_ptr<WorkspaceRecord> add(const QString &name, const QList<WorkspaceEntry> &entries = {},
                                             const QList<WindowPlacement> &placements = {})
        {
            return service().create(name, entries, placements);
        }

        //! Selects \a record on the page and shows it in the editor, as the page view does.
        void show(const std::shared_ptr<WorkspaceRecord> &record)
        {
            page.select(record->id().toString(QUuid::WithoutBraces));
            // Depends on the selection made just before: the editor receives whatever the page has
            // selected at this moment.
            detail.setWorkspaceObject(page.selectedWorkspace());
        }
    };

private Q_SLOTS:
    void renameKeepsBlankAndShowsTrimmed_data();
    void renameKeepsBlankAndShowsTrimmed();
    void nameFollowsItsRecord();
    void placementCount_data();
    void placementCount();
    void entryRowsAndDividers_data();
    void entryRowsAndDividers();
    void addWebsite_data();
    void addWebsite();
    void cancelWebsiteKeepsText();
    void pickers();
    void launchAndRecaptureBanners();
    void createIsDisabledForBlankNames_data();
    void createIsDisabledForBlankNames();
    void createSelectsTheNewRecord_data();
    void createSelectsTheNewRecord();
    void deleteClearsSelection();
    void listRows();
    void servicesGoingFirst();
};

// "stored" is the record's name after the rename and "field" what the editor shows. Blank input
// leaves the record alone and stays in the field as typed, while other input is trimmed in both
// places.
void WorkspaceViewModelsTest::renameKeepsBlankAndShowsTrimmed_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("field");
    QTest::newRow("empty") << "" << "Original" << "";
    QTest::newRow("blank") << " \n\t " << "Original" << " \n\t ";
    QTest::newRow("spaced") << "  Deep Work  " << "Deep Work" << "Deep Work";
    QTest::newRow("same name spaced") << " Original " << "Original" << "Original";
}

void WorkspaceViewModelsTest::renameKeepsBlankAndShowsTrimmed()
{
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    QFETCH(QString, field);
    Page p;
    const auto record = p.add(QStringLiteral("Original"));
    p.show(record);
    QCOMPARE(p.detail.name(), QStringLiteral("Original"));
    // Taken before the rename, to tell whether the record was touched.
    const QDateTime updated = record->updatedAt();

    // Only changes the field's text; rename() is the step that writes it to the record.
    p.detail.setName(typed);
    p.detail.rename();
    QCOMPARE(record->name(), stored);
    QCOMPARE(p.detail.name(), field);
    // Holds only for the row "spaced", where the name really changes. The test uses >= because
    // both times may fall in the same clock tick.
    if (stored == typed.trimmed() && !typed.trimmed().isEmpty() && typed.trimmed() != QLatin1String("Original"))
        QVERIFY(record->updatedAt() >= updated);
    // For the two blank rows the time must be exactly the same, so a rejected name does not count
    // as an edit.
    if (typed.trimmed().isEmpty())
        QCOMPARE(record->updatedAt(), updated);
}

// The name field holds unsaved typing, so it may be overwritten only when the record's name
// changes or another record is shown.
void WorkspaceViewModelsTest::nameFollowsItsRecord()
{
    Page p;
    const auto first = p.add(QStringLiteral("First"));
    const auto second = p.add(QStringLiteral("Second"));
    p.show(first);
    // Set before the switch to the second record, to show later that website text and flag belong
    // to the editor and not to the record.
    p.detail.setWebsite(QStringLiteral("example.org"));
    p.detail.setShowingWebsite(true);

    // Typing changes only the field; an edit that keeps the name keeps the typing.
    p.detail.setName(QStringLiteral("Typing"));
    // Changes the record without changing its name, so the typed text must survive the update.
    p.service().addWebsite(QStringLiteral("example.com"), *first);
    QCOMPARE(p.detail.name(), QStringLiteral("Typing"));
    // A rename from anywhere brings the field up to date.
    p.service().rename(*first, QStringLiteral("Renamed"));
    // The rename wins over the unsaved "Typing" in the field.
    QCOMPARE(p.detail.name(), QStringLiteral("Renamed"));

    // Another record in the same place: its name, the other texts and flags kept.
    p.show(second);
    QCOMPARE(p.detail.name(), QStringLiteral("Second"));
    QCOMPARE(p.detail.website(), QStringLiteral("example.org"));
    QVERIFY(p.detail.showingWebsite());
    QCOMPARE(p.detail.deleteTitle(), QStringLiteral("Delete Second?"));
}

// Only a count of exactly 1 takes the singular; 0 is written as a plural.
void WorkspaceViewModelsTest::placementCount_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("text");
    QTest::newRow("none") << 0 << "0 saved window positions";
    QTest::newRow("one") << 1 << "1 saved window position";
    QTest::newRow("two") << 2 << "2 saved window positions";
}

void WorkspaceViewModelsTest::placementCount()
{
    QFETCH(int, count);
    QFETCH(QString, text);
    Page p;
    // The empty list is the entries argument, so the text can depend only on the placements.
    p.show(p.add(QStringLiteral("Layout"), {}, placements(count)));
    QCOMPARE(p.detail.placementsText(), text);
}

// Every row but the last has a divider, so three rows give true, true, false and a single row
// gives none.
void WorkspaceViewModelsTest::entryRowsAndDividers_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<QList<bool>>("dividers");
    QTest::newRow("none") << 0 << QList<bool>{};
    QTest::newRow("one") << 1 << QList<bool>{false};
    QTest::newRow("three") << 3 << QList<bool>{true, true, false};
}

void WorkspaceViewModelsTest::entryRowsAndDividers()
{
    QFETCH(int, count);
    QFETCH(QList<bool>, dividers);
    Page p;
    WorkspaceEntryListModel &model = *p.detail.entries();
    // Attached while the model is still empty, so filling it, switching records and removing rows
    // are all checked for correct signals.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    p.show(p.add(QStringLiteral("Rows"), entries(count)));
    QList<bool> shown;
    for (int row = 0; row < model.rowCount(); ++row)
        shown.append(model.index(row).data(WorkspaceEntryListModel::HasDividerRole).toBool());
    // Compares the whole list, so a wrong number of rows fails here as well as a wrong divider.
    QCOMPARE(shown, dividers);
    QCOMPARE(model.count(), count);

    // Every kind with its title and symbol, in entry order.
    p.show(p.add(QStringLiteral("Kinds"), {entry(WorkspaceEntryKind::application, QStringLiteral("Editor")),
                                             entry(WorkspaceEntryKind::website, QStringLiteral("example.com")),
                                             entry(WorkspaceEntryKind::file, QStringLiteral("notes.txt")),
                                             entry(WorkspaceEntryKind::folder, QStringLiteral("Projects"))}));
    // The same model now shows another record. The last row has no dash, as nothing follows it.
    QCOMPARE(entryRows(model), (QStringList{"Editor Application app —", "example.com Website globe —", "notes.txt File doc —",
                                            "Projects Folder folder"}));

    // The rows follow the record: a removal moves the last divider, an id reaches its entry.
    const QString website = model.index(1).data(WorkspaceEntryListModel::EntryIdRole).toString();
    // The kind role gives the raw value "website", while the title role gives the wording for
    // people, "Website".
    QCOMPARE(model.index(1).data(WorkspaceEntryListModel::KindRole).toString(), QStringLiteral("website"));
    // Removes by id rather than by row. The website's id was read beforehand, so it stays right
    // whatever the first removal does to the rows.
    p.detail.removeEntry(model.index(3).data(WorkspaceEntryListModel::EntryIdRole).toString());
    p.detail.removeEntry(website);
    // "notes.txt" had a divider as third of four rows and loses it now that it is last.
    QCOMPARE(entryRows(model), (QStringList{"Editor Application app —", "notes.txt File doc"}));
}

// Text without a scheme is accepted and so is http. Another scheme, or a space inside the host, is
// refused.
void WorkspaceViewModelsTest::addWebsite_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("added");
    QTest::newRow("no scheme") << "example.com/docs" << true;
    QTest::newRow("http") << "http://example.com" << true;
    QTest::newRow("other scheme") << "ftp://example.com" << false;
    QTest::newRow("unreadable") << "https://exa mple.com" << false;
}

// Success and failure differ in what the editor keeps: an added address clears and closes the
// input, a refused one leaves both as they were.
void WorkspaceViewModelsTest::addWebsite()
{
    QFETCH(QString, typed);
    QFETCH(bool, added);
    Page p;
    const auto record = p.add(QStringLiteral("Web"));
    p.show(record);
    p.detail.setShowingWebsite(true);
    p.detail.setWebsite(typed);
    p.detail.addWebsite();

    QCOMPARE(record->entries().size(), added ? 1 : 0);
    if (added) {
        QCOMPARE(record->entries().constFirst().kind, WorkspaceEntryKind::website);
        // The prefix fits http and https alike. For "example.com/docs" it shows that a scheme was
        // put in front.
        QVERIFY(record->entries().constFirst().value.startsWith(QLatin1String("http")));
        QCOMPARE(p.detail.website(), QString());
        QVERIFY(!p.detail.showingWebsite());
        // Adding is silent; only a refusal sets a banner.
        QCOMPARE(p.bannerText(), QString());
    } else {
        // The refused text stays in the open input, so it can be corrected without typing it
        // again.
        QCOMPARE(p.detail.website(), typed);
        QVERIFY(p.detail.showingWebsite());
        QCOMPARE(p.bannerText(), QStringLiteral("error: ") + TavikError::invalidURL().message());
    }
}

// Cancelling only hides the input. Text typed before is there when it opens again, unlike the
// sheet for a new workspace, which starts empty.
void WorkspaceViewModelsTest::cancelWebsiteKeepsText()
{
    Page p;
    p.show(p.add(QStringLiteral("Web")));
    p.detail.setShowingWebsite(true);
    p.detail.setWebsite(QStringLiteral("example.com"));
    p.detail.cancelWebsite();
    QVERIFY(!p.detail.showingWebsite());
    p.detail.setShowingWebsite(true);
    QCOMPARE(p.detail.website(), QStringLiteral("example.com"));
}

// The pickers are functions that return a URL or nothing, so the test can stand in for the
// dialogs.
void WorkspaceViewModelsTest::pickers()
{
    Page p;
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString desktopFile = folder.filePath(QStringLiteral("org.example.Editor.desktop"));
    QFile file(desktopFile);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // A real desktop entry on disk, since the application's display name is expected to come from
    // its Name key. The file is closed next, so the content is written before anything reads it.
    file.write("[Desktop Entry]\nType=Application\nName=Editor\nExec=true\n");
    file.close();
    const auto record = p.add(QStringLiteral("Picked"));
    p.show(record);

    // Cancelling either picker does nothing.
    int asked = 0;
    p.detail.setApplicationPicker([&asked]() -> std::optional<QUrl> { ++asked; return std::nullopt; });
    p.detail.setFileOrFolderPicker([&asked]() -> std::optional<QUrl> { ++asked; return std::nullopt; });
    p.detail.addApplication();
    p.detail.addFileOrFolder();
    // Shows that both pickers were really asked. Without the count, a model that never called them
    // would pass the empty check too.
    QCOMPARE(asked, 2);
    QVERIFY(record->entries().isEmpty());

    // The lambdas hold references to local variables, so they may be called only while this test
    // runs.
    p.detail.setApplicationPicker([&]() -> std::optional<QUrl> { return QUrl::fromLocalFile(desktopFile); });
    p.detail.setFileOrFolderPicker([&]() -> std::optional<QUrl> { return QUrl::fromLocalFile(folder.path()); });
    p.detail.addApplication();
    p.detail.addFileOrFolder();
    QStringList kinds;
    for (const WorkspaceEntry &added : record->entries())
        kinds << rawValue(added.kind) + u' ' + added.displayName;
    // The folder is recognised as such from its path, and its last path component becomes the
    // display name.
    QCOMPARE(kinds, (QStringList{QStringLiteral("application Editor"), QStringLiteral("folder ") + QDir(folder.path()).dirName()}));
    // The editor's rows have followed the record, without the workspace being shown again.
    QCOMPARE(p.detail.entries()->count(), 2);
}

// Covers the three outcomes a user can see: a launch with nothing to do, a layout captured as
// empty, and a layout that could not be read.
void WorkspaceViewModelsTest::launchAndRecaptureBanners()
{
    Page p;
    const auto record = p.add(QStringLiteral("Focus"));
    p.show(record);

    // Nothing to open or place: the launch ends at once, with the success banner.
    p.detail.launch();
    QCOMPARE(p.bannerText(), QStringLiteral("success: Launched Focus"));
    // With no entries and no placements the launch is over before launch() returns, so the
    // launching flag is already down.
    QVERIFY(!p.detail.isLaunching());

    // No window of its applications on screen: the layout is emptied, and that is a success.
    record->setPlacements(placements(1));
    p.detail.recaptureLayout();
    QCOMPARE(p.bannerText(), QStringLiteral("success: Updated Focus window layout"));
    // The placement set just before has been replaced by the empty capture, so the text goes from
    // one to 0.
    QCOMPARE(p.detail.placementsText(), QStringLiteral("0 saved window positions"));

    // Windows that cannot be read keep the layout and say so.
    record->setPlacements(placements(2));
    // Makes the fixture report windows as unreadable. That is a different case from finding none,
    // which has just cleared the layout.
    p.fixture.windowsReadable = false;
    p.detail.recaptureLayout();
    QCOMPARE(p.bannerText(),
             QStringLiteral("error: ") + TavikError::workspaceFailure(QStringLiteral("Window positions could not be read.")).message());
    // Both placements remain: a failed reading must not be stored as an empty layout.
    QCOMPARE(record->placements().size(), 2);
}

// A name counts as blank when nothing but white space is in it, line breaks and tabs included. One
// letter is enough.
void WorkspaceViewModelsTest::createIsDisabledForBlankNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("empty") << "" << false;
    QTest::newRow("spaces") << "   " << false;
    QTest::newRow("line breaks") << "\n \t\n" << false;
    QTest::newRow("one letter") << "a" << true;
    QTest::newRow("surrounded") << "  Deep Work \n" << true;
}

void WorkspaceViewModelsTest::createIsDisabledForBlankNames()
{
    QFETCH(QString, name);
    QFETCH(bool, enabled);
    Page p;
    p.page.setShowingNewWorkspace(true);
    // Capture is turned off so that the new workspace takes nothing from the desktop. It also
    // gives the check at the end a value that must be reset.
    p.page.setNewCaptureCurrent(false);
    p.page.setNewName(name);
    QCOMPARE(p.page.canCreate(), enabled);

    // Called for blank names as well: creating has to refuse by itself, not rely on a disabled
    // button.
    p.page.createFromSheet();
    QCOMPARE(p.service().workspaces().size(), enabled ? 1 : 0);
    // The sheet closes only after a successful creation and stays open for a blank name.
    QCOMPARE(p.page.showingNewWorkspace(), !enabled);
    if (enabled) {
        // Passed on as typed: the service trims it.
        QCOMPARE(p.service().workspaces().constFirst()->name(), name.trimmed());
        // Creating does not clear the field. That happens when the sheet is next opened.
        QCOMPARE(p.page.newName(), name);
    }

    // Opening the sheet again starts it afresh.
    p.page.setShowingNewWorkspace(false);
    // For blank names the sheet is still open here, so it had to be closed first to make this a
    // real opening.
    p.page.setShowingNewWorkspace(true);
    QCOMPARE(p.page.newName(), QString());
    // Capture is on again although it was turned off above, so the earlier choice is not carried
    // over.
    QVERIFY(p.page.newCaptureCurrent());
}

void WorkspaceViewModelsTest::createSelectsTheNewRecord_data()
{
    QTest::addColumn<bool>("capture");
    QTest::newRow("capture on") << true;
    QTest::newRow("capture off") << false;
}

// Creating must move the selection to the new record, whether or not the desktop is captured.
void WorkspaceViewModelsTest::createSelectsTheNewRecord()
{
    QFETCH(bool, capture);
    Page p;
    // Gives the desktop double one running application, so a capture has something to find.
    p.fixture.desktop.running = {FakeSystemWorkspace::regular(4242, QStringLiteral("org.example.Editor.desktop"), QStringLiteral("Editor"))};
    p.add(QStringLiteral("Older"));
    // Attached after "Older" exists, so only signals from the creation are counted.
    QSignalSpy selection(&p.page, &WorkspacesPageModel::selectionChanged);

    p.page.setShowingNewWorkspace(true);
    p.page.setNewName(QStringLiteral("Morning"));
    p.page.setNewCaptureCurrent(capture);
    p.page.createFromSheet();

    const std::shared_ptr<WorkspaceRecord> selected = p.page.selectedRecord();
    QVERIFY(selected);
    QCOMPARE(selected->name(), QStringLiteral("Morning"));
    QCOMPARE(p.page.selectedID(), selected->id().toString(QUuid::WithoutBraces));
    // New records come first, so "Morning" stands at 0 and "Older" moves to 1.
    QCOMPARE(p.page.selectedIndex(), 0);
    QVERIFY(!selection.isEmpty());
    // Captured: the running application is its entry.
    QCOMPARE(selected->entries().size(), capture ? 1 : 0);
}

void WorkspaceViewModelsTest::deleteClearsSelection()
{
    Page p;
    const auto first = p.add(QStringLiteral("First"));
    const auto second = p.add(QStringLiteral("Second"));
    // Page does not join its two models, so the test makes the link by which the editor's deletion
    // reaches the page.
    QObject::connect(&p.detail, &WorkspaceDetailModel::didDelete, &p.page, &WorkspacesPageModel::didDelete);
    p.show(first);

    // Dismissing the confirmation keeps it.
    p.detail.setConfirmDelete(true);
    // The flag only stands for the open question. Lowering it deletes nothing; deleteWorkspace()
    // does that.
    p.detail.setConfirmDelete(false);
    QCOMPARE(p.service().workspaces().size(), 2);

    p.detail.setConfirmDelete(true);
    p.detail.deleteWorkspace();
    // Deleting also lowers the flag, so the question does not remain for the next workspace.
    QVERIFY(!p.detail.confirmDelete());
    QCOMPARE(p.service().workspaces().size(), 1);
    QCOMPARE(p.page.selectedID(), QString());
    QVERIFY(!p.page.selectedWorkspace());
    // One workspace remains. An empty selection and an empty page are different states.
    QVERIFY(!p.page.isEmpty());

    // The last one: the page is empty again.
    p.show(second);
    // Works without the flag being raised: the question is for the view to ask, and this call does
    // not check it.
    p.detail.deleteWorkspace();
    QVERIFY(p.page.isEmpty());
    QVERIFY(!p.page.selectedWorkspace());
    // Gone from the store too.
    p.service().reload();
    // The reload reads the list from the store again, so a record removed only from memory would
    // come back here.
    QVERIFY(p.service().workspaces().isEmpty());
}

// Checks the page's own list model, from filling it to a rename and a selection that matches
// nothing.
void WorkspaceViewModelsTest::listRows()
{
    Page p;
    WorkspaceListModel &list = *p.page.workspaces();
    QAbstractItemModelTester tester(&list, QAbstractItemModelTester::FailureReportingMode::QtTest);
    const auto record = p.add(QStringLiteral("Studio"), entries(1), placements(1));
    p.add(QStringLiteral("Newer"));
    QCOMPARE(list.rowCount(), 2);
    QCOMPARE(list.index(0).data(WorkspaceListModel::NameRole).toString(), QStringLiteral("Newer"));
    // The row for "Studio" is 1, since "Newer" was added after it. Its single entry and single
    // placement are still written with plural words.
    QCOMPARE(list.index(1).data(WorkspaceListModel::SummaryRole).toString(), QStringLiteral("1 items \u00B7 1 windows"));
    QCOMPARE(list.index(0).data(WorkspaceListModel::SummaryRole).toString(), QStringLiteral("0 items \u00B7 0 windows"));

    // A record that changes shows its change, wherever the service's order puts it.
    p.service().rename(*record, QStringLiteral("Studio B"));
    // Finds the row by id because a rename may move it. The id is given with braces here, so the
    // lookup has to accept that form too.
    QCOMPARE(list.index(list.indexOf(record->id().toString()), 0).data(WorkspaceListModel::NameRole).toString(), QStringLiteral("Studio B"));
    // Selecting an id no record has shows no selection.
    p.page.select(QUuid::createUuid().toString());
    // An unknown id is not an error: the index is -1 and no workspace is handed out.
    QCOMPARE(p.page.selectedIndex(), -1);
    QVERIFY(!p.page.selectedWorkspace());
}

void WorkspaceViewModelsTest::servicesGoingFirst()
{
    // The views' services may go before the models made over them: every model then has none
    // and does nothing.
    WorkspaceViewsFixture fixture;
    const auto record = fixture.workspaces.create(QStringLiteral("Kept"), {entry(WorkspaceEntryKind::file, QStringLiteral("notes.txt"))}, {});
    // A second services object over the fixture's parts, owned here so that it can be destroyed
    // while the workspace service and the state live on.
    auto services = std::make_unique<WorkspaceViewServices>(fixture.workspaces, fixture.state, fixture.desktop);
    WorkspacesPageModel page;
    WorkspaceDetailModel detail;
    WorkspacesMenuModel menu;
    page.setServices(services.get());
    detail.setServices(services.get());
    menu.setServices(services.get());
    // Also selects with the braced form of the id, where Page uses the one without braces.
    page.select(record->id().toString());
    detail.setWorkspaceObject(page.selectedWorkspace());
    // Shows that the models were really connected, so the silence that follows comes from losing
    // the services.
    QCOMPARE(menu.count(), 1);

    services.reset();
    // The models must report null now and not keep a pointer to the destroyed object.
    QVERIFY(!page.services());
    QVERIFY(!detail.services());
    QVERIFY(!menu.services());
    QVERIFY(!page.selectedWorkspace());
    // From here on each action is called once. None may crash or reach the workspace service,
    // which is still alive and would show the change.
    page.create(QStringLiteral("New"), false);
    detail.setName(QStringLiteral("Renamed"));
    detail.rename();
    detail.launch();
    detail.setWebsite(QStringLiteral("example.com"));
    detail.addWebsite();
    // Uses the id of an entry that exists, so nothing but the lost services can explain why it
    // stays.
    detail.removeEntry(record->entries().constFirst().id.toString());
    detail.recaptureLayout();
    detail.deleteWorkspace();
    menu.launch(record->id().toString());
    QVERIFY(!detail.isLaunching());
    // Neither the creation nor the deletion went through: two workspaces would mean the first did,
    // none that the second did.
    QCOMPARE(fixture.workspaces.workspaces().size(), 1);
    QCOMPARE(record->name(), QStringLiteral("Kept"));
    QCOMPARE(record->entries().size(), 1);
    // The models do not report the lost services to the user either, so no banner is set.
    QCOMPARE(fixture.bannerText(), QString());
}

// Supplies main() for the slots above. The generated .moc file has to be included here, as the
// class with Q_OBJECT has no header.
QTEST_MAIN(WorkspaceViewModelsTest)
#include "WorkspaceViewModelsTest.moc"
