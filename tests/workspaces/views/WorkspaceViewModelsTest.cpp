// SPDX-License-Identifier: GPL-3.0-or-later
#include "AppState.h"
#include "EnvironmentFixture.h"
#include "TavikError.h"
#include "WorkspaceDetailModel.h"
#include "WorkspaceListModel.h"
#include "WorkspaceService.h"
#include "WorkspacesPageModel.h"

#include <QAbstractItemModelTester>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace
{
WorkspaceEntry entry(WorkspaceEntryKind kind, const QString &name)
{
    return {QUuid::createUuid(), kind, name, QStringLiteral("/tmp/") + name, std::nullopt};
}

QList<WorkspaceEntry> entries(int count)
{
    QList<WorkspaceEntry> list;
    for (int i = 0; i < count; ++i)
        list.append(entry(WorkspaceEntryKind::file, QStringLiteral("file%1").arg(i)));
    return list;
}

QList<WindowPlacement> placements(int count)
{
    QList<WindowPlacement> list;
    for (int i = 0; i < count; ++i)
        list.append({QUuid::createUuid(), QStringLiteral("org.example.App.desktop"), QStringLiteral("Window %1").arg(i), 1, {0, 0, 0.5, 0.5}});
    return list;
}

//! The banner on screen as text and style, or "" when none.
QString bannerText(const AppEnvironment &environment)
{
    const auto &banner = environment.state().banner();
    return banner ? banner->styleName() + QStringLiteral(": ") + banner->message : QString();
}
} // namespace

// The page's and the editor's rules over an environment of doubles, the store in memory.
class WorkspaceViewModelsTest : public QObject
{
    Q_OBJECT

private:
    struct Page {
        EnvironmentFixture fixture;
        WorkspacesPageModel page;
        WorkspaceDetailModel detail;

        Page()
        {
            fixture.completeOnboardingBeforeStart();
            fixture.make();
            page.setEnvironment(fixture.environment.get());
            detail.setEnvironment(fixture.environment.get());
        }

        WorkspaceService &service() const { return fixture.environment->workspaces(); }
        AppEnvironment &environment() const { return *fixture.environment; }

        std::shared_ptr<WorkspaceRecord> add(const QString &name, const QList<WorkspaceEntry> &entries = {},
                                             const QList<WindowPlacement> &placements = {})
        {
            return service().create(name, entries, placements);
        }

        //! Selects \a record on the page and shows it in the editor, as the page view does.
        void show(const std::shared_ptr<WorkspaceRecord> &record)
        {
            page.select(record->id().toString(QUuid::WithoutBraces));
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
};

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
    const QDateTime updated = record->updatedAt();

    p.detail.setName(typed);
    p.detail.rename();
    QCOMPARE(record->name(), stored);
    QCOMPARE(p.detail.name(), field);
    if (stored == typed.trimmed() && !typed.trimmed().isEmpty() && typed.trimmed() != QLatin1String("Original"))
        QVERIFY(record->updatedAt() >= updated);
    if (typed.trimmed().isEmpty())
        QCOMPARE(record->updatedAt(), updated);
}

void WorkspaceViewModelsTest::nameFollowsItsRecord()
{
    Page p;
    const auto first = p.add(QStringLiteral("First"));
    const auto second = p.add(QStringLiteral("Second"));
    p.show(first);
    p.detail.setWebsite(QStringLiteral("example.org"));
    p.detail.setShowingWebsite(true);

    // Typing changes only the field; an edit that keeps the name keeps the typing.
    p.detail.setName(QStringLiteral("Typing"));
    p.service().addWebsite(QStringLiteral("example.com"), *first);
    QCOMPARE(p.detail.name(), QStringLiteral("Typing"));
    // A rename from anywhere brings the field up to date.
    p.service().rename(*first, QStringLiteral("Renamed"));
    QCOMPARE(p.detail.name(), QStringLiteral("Renamed"));

    // Another record in the same place: its name, the other texts and flags kept.
    p.show(second);
    QCOMPARE(p.detail.name(), QStringLiteral("Second"));
    QCOMPARE(p.detail.website(), QStringLiteral("example.org"));
    QVERIFY(p.detail.showingWebsite());
    QCOMPARE(p.detail.deleteTitle(), QStringLiteral("Delete Second?"));
}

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
    p.show(p.add(QStringLiteral("Layout"), {}, placements(count)));
    QCOMPARE(p.detail.placementsText(), text);
}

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
    p.show(p.add(QStringLiteral("Rows"), entries(count)));
    QList<bool> shown;
    for (const QVariant &row : p.detail.entries())
        shown.append(row.toMap().value(QStringLiteral("hasDivider")).toBool());
    QCOMPARE(shown, dividers);

    // Every kind with its title and symbol, in entry order.
    p.show(p.add(QStringLiteral("Kinds"), {entry(WorkspaceEntryKind::application, QStringLiteral("Editor")),
                                             entry(WorkspaceEntryKind::website, QStringLiteral("example.com")),
                                             entry(WorkspaceEntryKind::file, QStringLiteral("notes.txt")),
                                             entry(WorkspaceEntryKind::folder, QStringLiteral("Projects"))}));
    QStringList rows;
    for (const QVariant &row : p.detail.entries()) {
        const QVariantMap map = row.toMap();
        rows << QStringLiteral("%1 %2 %3").arg(map.value("displayName").toString(), map.value("kindTitle").toString(),
                                               map.value("icon").toString());
    }
    QCOMPARE(rows, (QStringList{"Editor Application app", "example.com Website globe", "notes.txt File doc", "Projects Folder folder"}));
}

void WorkspaceViewModelsTest::addWebsite_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("added");
    QTest::newRow("no scheme") << "example.com/docs" << true;
    QTest::newRow("http") << "http://example.com" << true;
    QTest::newRow("other scheme") << "ftp://example.com" << false;
    QTest::newRow("unreadable") << "https://exa mple.com" << false;
}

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
        QVERIFY(record->entries().constFirst().value.startsWith(QLatin1String("http")));
        QCOMPARE(p.detail.website(), QString());
        QVERIFY(!p.detail.showingWebsite());
        QCOMPARE(bannerText(p.environment()), QString());
    } else {
        QCOMPARE(p.detail.website(), typed);
        QVERIFY(p.detail.showingWebsite());
        QCOMPARE(bannerText(p.environment()), QStringLiteral("error: ") + TavikError::invalidURL().message());
    }
}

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

void WorkspaceViewModelsTest::pickers()
{
    Page p;
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString desktopFile = folder.filePath(QStringLiteral("org.example.Editor.desktop"));
    QFile file(desktopFile);
    QVERIFY(file.open(QIODevice::WriteOnly));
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
    QCOMPARE(asked, 2);
    QVERIFY(record->entries().isEmpty());

    p.detail.setApplicationPicker([&]() -> std::optional<QUrl> { return QUrl::fromLocalFile(desktopFile); });
    p.detail.setFileOrFolderPicker([&]() -> std::optional<QUrl> { return QUrl::fromLocalFile(folder.path()); });
    p.detail.addApplication();
    p.detail.addFileOrFolder();
    QStringList kinds;
    for (const WorkspaceEntry &added : record->entries())
        kinds << rawValue(added.kind) + u' ' + added.displayName;
    QCOMPARE(kinds, (QStringList{QStringLiteral("application Editor"), QStringLiteral("folder ") + QDir(folder.path()).dirName()}));
    QCOMPARE(p.detail.entries().size(), 2);
}

void WorkspaceViewModelsTest::launchAndRecaptureBanners()
{
    Page p;
    const auto record = p.add(QStringLiteral("Focus"));
    p.show(record);

    // Nothing to open or place: the launch ends at once, with the success banner.
    p.detail.launch();
    QCOMPARE(bannerText(p.environment()), QStringLiteral("success: Launched Focus"));
    QVERIFY(!p.detail.isLaunching());

    // No window of its applications on screen: the layout is emptied, and that is a success.
    record->setPlacements(placements(1));
    p.detail.recaptureLayout();
    QCOMPARE(bannerText(p.environment()), QStringLiteral("success: Updated Focus window layout"));
    QCOMPARE(p.detail.placementsText(), QStringLiteral("0 saved window positions"));

    // Windows that cannot be read keep the layout and say so.
    record->setPlacements(placements(2));
    p.fixture.accessibility.trusted = false;
    p.detail.recaptureLayout();
    QCOMPARE(bannerText(p.environment()),
             QStringLiteral("error: ") + TavikError::workspaceFailure(QStringLiteral("Window positions could not be read.")).message());
    QCOMPARE(record->placements().size(), 2);
}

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
    p.page.setNewCaptureCurrent(false);
    p.page.setNewName(name);
    QCOMPARE(p.page.canCreate(), enabled);

    p.page.createFromSheet();
    QCOMPARE(p.service().workspaces().size(), enabled ? 1 : 0);
    QCOMPARE(p.page.showingNewWorkspace(), !enabled);
    if (enabled) {
        // Passed on as typed: the service trims it.
        QCOMPARE(p.service().workspaces().constFirst()->name(), name.trimmed());
        QCOMPARE(p.page.newName(), name);
    }

    // Opening the sheet again starts it afresh.
    p.page.setShowingNewWorkspace(false);
    p.page.setShowingNewWorkspace(true);
    QCOMPARE(p.page.newName(), QString());
    QVERIFY(p.page.newCaptureCurrent());
}

void WorkspaceViewModelsTest::createSelectsTheNewRecord_data()
{
    QTest::addColumn<bool>("capture");
    QTest::newRow("capture on") << true;
    QTest::newRow("capture off") << false;
}

void WorkspaceViewModelsTest::createSelectsTheNewRecord()
{
    QFETCH(bool, capture);
    Page p;
    p.fixture.workspace.running = {FakeSystemWorkspace::regular(4242, QStringLiteral("org.example.Editor.desktop"), QStringLiteral("Editor"))};
    p.add(QStringLiteral("Older"));
    QSignalSpy selection(&p.page, &WorkspacesPageModel::selectionChanged);

    p.page.setShowingNewWorkspace(true);
    p.page.setNewName(QStringLiteral("Morning"));
    p.page.setNewCaptureCurrent(capture);
    p.page.createFromSheet();

    const std::shared_ptr<WorkspaceRecord> selected = p.page.selectedRecord();
    QVERIFY(selected);
    QCOMPARE(selected->name(), QStringLiteral("Morning"));
    QCOMPARE(p.page.selectedID(), selected->id().toString(QUuid::WithoutBraces));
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
    QObject::connect(&p.detail, &WorkspaceDetailModel::didDelete, &p.page, &WorkspacesPageModel::didDelete);
    p.show(first);

    // Dismissing the confirmation keeps it.
    p.detail.setConfirmDelete(true);
    p.detail.setConfirmDelete(false);
    QCOMPARE(p.service().workspaces().size(), 2);

    p.detail.setConfirmDelete(true);
    p.detail.deleteWorkspace();
    QVERIFY(!p.detail.confirmDelete());
    QCOMPARE(p.service().workspaces().size(), 1);
    QCOMPARE(p.page.selectedID(), QString());
    QVERIFY(!p.page.selectedWorkspace());
    QVERIFY(!p.page.isEmpty());

    // The last one: the page is empty again.
    p.show(second);
    p.detail.deleteWorkspace();
    QVERIFY(p.page.isEmpty());
    QVERIFY(!p.page.selectedWorkspace());
    // Gone from the store too.
    p.service().reload();
    QVERIFY(p.service().workspaces().isEmpty());
}

void WorkspaceViewModelsTest::listRows()
{
    Page p;
    WorkspaceListModel &list = *p.page.workspaces();
    QAbstractItemModelTester tester(&list, QAbstractItemModelTester::FailureReportingMode::QtTest);
    const auto record = p.add(QStringLiteral("Studio"), entries(1), placements(1));
    p.add(QStringLiteral("Newer"));
    QCOMPARE(list.rowCount(), 2);
    QCOMPARE(list.index(0).data(WorkspaceListModel::NameRole).toString(), QStringLiteral("Newer"));
    QCOMPARE(list.index(1).data(WorkspaceListModel::SummaryRole).toString(), QStringLiteral("1 items \u00B7 1 windows"));
    QCOMPARE(list.index(0).data(WorkspaceListModel::SummaryRole).toString(), QStringLiteral("0 items \u00B7 0 windows"));

    // A record that changes shows its change, wherever the service's order puts it.
    p.service().rename(*record, QStringLiteral("Studio B"));
    QCOMPARE(list.index(list.indexOf(record->id().toString()), 0).data(WorkspaceListModel::NameRole).toString(), QStringLiteral("Studio B"));
    // Selecting an id no record has shows no selection.
    p.page.select(QUuid::createUuid().toString());
    QCOMPARE(p.page.selectedIndex(), -1);
    QVERIFY(!p.page.selectedWorkspace());
}

QTEST_MAIN(WorkspaceViewModelsTest)
#include "WorkspaceViewModelsTest.moc"
