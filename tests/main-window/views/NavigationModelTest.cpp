// SPDX-License-Identifier: GPL-3.0-or-later
#include "NavigationModel.h"

#include "AppState.h"
#include "EnvironmentFixture.h"
#include "ModuleIDs.h"
#include "ModuleRegistry.h"
#include "TToken.h"
#include "WindowViewServices.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

// The main window's sidebar sections and the page of the selected one.
class NavigationModelTest : public QObject
{
    Q_OBJECT

private:
    // Turns sections into their titles so that a failed comparison prints names. The order is
    // kept, as the tests check it too.
    static QStringList titles(const QList<AppSection> &sections)
    {
        QStringList result;
        for (AppSection section : sections)
            result << NavigationModel::title(section);
        return result;
    }

    // Returned as a set so that a row can subtract modules from it, as "window management off"
    // does.
    static QSet<ModuleID> allModules() { return QSet<ModuleID>(ModuleCatalog::ids().cbegin(), ModuleCatalog::ids().cend()); }

private Q_SLOTS:
    void visibleSectionsFollowTheRunningModules_data()
    {
        QTest::addColumn<QSet<ModuleID>>("running");
        QTest::addColumn<QStringList>("titles");

        // These three belong to no module, so they appear in each row's expectation, with the
        // module sections between Dashboard and Permissions.
        const QStringList always{"Dashboard", "Permissions", "Settings"};
        QTest::newRow("nothing running") << QSet<ModuleID>() << always;
        // The running modules come as an unordered set, so the order of the titles must come from
        // the model's own fixed order.
        QTest::newRow("clipboard and shelf") << moduleIDs({"clipboardHistory", "shelf"})
                                             << QStringList{"Dashboard", "Clipboard", "Shelf", "Permissions", "Settings"};
        QTest::newRow("window management off")
            << (allModules() - moduleIDs({"windowManagement"}))
            << QStringList{"Dashboard", "Clipboard", "Workspaces", "Shelf", "Permissions", "Settings"};
        QTest::newRow("everything") << allModules()
                                    << QStringList{"Dashboard", "Window Manager", "Clipboard", "Workspaces", "Shelf", "Permissions", "Settings"};
        // These modules may run without having a sidebar entry, so the result equals that of
        // nothing running.
        QTest::newRow("only modules without a section") << moduleIDs({"windowSwitcher", "vesk", "media"}) << always;
        // An id that matches no section, here "shelves" and not "shelf", is ignored without adding
        // a row.
        QTest::newRow("an unknown id") << moduleIDs({"shelves"}) << always;
    }

    void visibleSectionsFollowTheRunningModules()
    {
        QFETCH(QSet<ModuleID>, running);
        QFETCH(QStringList, titles);
        // The qualified name is needed because the fetched variable titles hides the static
        // function of the same name.
        QCOMPARE(NavigationModelTest::titles(NavigationModel::visibleSections(running)), titles);
    }

    void sectionHueFallsBackToGraphite_data()
    {
        QTest::addColumn<AppSection>("section");
        QTest::addColumn<bool>("catalogueKnowsTheModule");
        QTest::addColumn<QString>("hue");

        // Reads the expected hue from the catalogue, so changing a module's hue there needs no
        // edit here. Both the descriptor and its hue are dereferenced unchecked, so pass just ids
        // that the catalogue lists with a hue.
        const auto moduleHue = [](const char *id) { return ModuleCatalog::descriptor(ModuleID(QLatin1String(id)))->hue->id; };
        QTest::newRow("dashboard") << AppSection::dashboard << true << THue::blue().id;
        QTest::newRow("permissions") << AppSection::permissions << true << THue::graphite().id;
        QTest::newRow("settings") << AppSection::settings << true << THue::graphite().id;
        QTest::newRow("windows: its module's") << AppSection::windows << true << moduleHue("windowManagement");
        QTest::newRow("clipboard: its module's") << AppSection::clipboard << true << moduleHue("clipboardHistory");
        QTest::newRow("profiles: its module's") << AppSection::workspaces << true << moduleHue("workspaces");
        QTest::newRow("shelf: its module's") << AppSection::shelf << true << moduleHue("shelf");
        // The same section as the row above, but the lookup finds nothing, so graphite replaces
        // the module's hue.
        QTest::newRow("module unknown") << AppSection::shelf << false << THue::graphite().id;
        // The dashboard's blue is its own, so a failing lookup must not turn it graphite.
        QTest::newRow("dashboard needs no module") << AppSection::dashboard << false << THue::blue().id;
    }

    void sectionHueFallsBackToGraphite()
    {
        QFETCH(AppSection, section);
        QFETCH(bool, catalogueKnowsTheModule);
        QFETCH(QString, hue);
        // The lookup is passed in, which lets a row simulate a catalogue without the module: with
        // false, it returns null for whatever id is asked.
        const NavigationModel::DescriptorLookup lookup = [catalogueKnowsTheModule](const ModuleID &id) {
            return catalogueKnowsTheModule ? ModuleCatalog::descriptor(id) : nullptr;
        };
        QCOMPARE(NavigationModel::hue(section, lookup).id, hue);
    }

    void rowsAndSelectionFollowTheEnvironment()
    {
        EnvironmentFixture fixture;
        fixture.completeOnboardingBeforeStart();
        AppEnvironment &environment = fixture.make();
        environment.setEnabledModules(moduleIDs({"clipboardHistory", "shelf", "windowManagement"}));

        NavigationModel model;
        // Attached while the model is still empty, so the tester also checks the signals sent when
        // setEnvironment() fills the rows and when the shelf row goes later.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setEnvironment(&environment);
        // Three fixed sections plus one for each of the three enabled modules: Dashboard, Window
        // Manager, Clipboard, Shelf, Permissions, Settings.
        QCOMPARE(model.rowCount(), 6);
        // Row 1 is the first module section. SectionRole gives the id "windows" that select()
        // style calls use, while TitleRole gives the text to display.
        QCOMPARE(model.data(model.index(1), NavigationModel::SectionRole).toString(), QStringLiteral("windows"));
        QCOMPARE(model.data(model.index(1), NavigationModel::TitleRole).toString(), QStringLiteral("Window Manager"));
        QCOMPARE(model.data(model.index(1), NavigationModel::SystemImageRole).toString(), QStringLiteral("rectangle.3.group"));
        QCOMPARE(model.data(model.index(1), NavigationModel::HueRole).toString(), NavigationModel::hue(AppSection::windows).id);
        QCOMPARE(model.currentIndex(), 0);

        QSignalSpy selections(&environment.state(), &AppState::selectedSectionChanged);
        model.select(QStringLiteral("shelf"));
        // Shelf is at index 3 because Workspaces is not enabled; with it running, the index would
        // be 4.
        QCOMPARE(model.currentIndex(), 3);
        model.select(QStringLiteral("shelf"));
        // Selection goes by the exact section id. "Shelf" is the title, so it is ignored, and
        // selecting the current section again sends no signal either. The count therefore stays at
        // 1.
        model.select(QStringLiteral("Shelf"));
        QCOMPARE(selections.count(), 1);

        // Turning the shelf off hides its row, and the module refresh selects the dashboard.
        environment.setModuleEnabled(ModuleID(QStringLiteral("shelf")), false);
        // Six rows less the shelf leaves five.
        QCOMPARE(model.rowCount(), 5);
        QCOMPARE(environment.state().selectedSection(), AppSection::dashboard);
        QCOMPARE(model.currentIndex(), 0);
    }

    void stoppedModulesSectionStillShowsItsPage()
    {
        EnvironmentFixture fixture;
        fixture.completeOnboardingBeforeStart();
        AppEnvironment &environment = fixture.make();
        environment.setEnabledModules(moduleIDs({"clipboardHistory"}));

        NavigationModel model;
        model.setEnvironment(&environment);
        // Created after setEnvironment(), so the count at the end covers just the change of
        // section.
        QSignalSpy detail(&model, &NavigationModel::detailChanged);
        // As a launch option can: the section of a module that does not run.
        environment.state().setSelectedSection(AppSection::windows);
        // The windows section has no row while its module is off, so no row is current. The
        // selected section itself stays as set.
        QCOMPARE(model.currentIndex(), -1);
        // The detail page follows the selected section and not the visible rows, which is why it
        // resolves despite the index of -1.
        QCOMPARE(model.detailPage(), QStringLiteral("module"));
        QCOMPARE(model.detailSource(), QUrl(QStringLiteral("qrc:/qt/qml/Tavikly/Windows/views/WindowManagerView.qml")));
        // Compares addresses: the page must get the very object held by the environment's package
        // services, not another instance.
        QCOMPARE(model.detailServices(), &environment.packageServices().get<WindowViewServices>());
        QCOMPARE(model.detailHue(), NavigationModel::hue(AppSection::windows).id);
        // One change of section must give one signal, although page, source, services and hue all
        // follow from it.
        QCOMPARE(detail.count(), 1);
    }

    void detailOfEachSection_data()
    {
        QTest::addColumn<AppSection>("section");
        QTest::addColumn<QString>("page");
        QTest::newRow("dashboard") << AppSection::dashboard << QStringLiteral("dashboard");
        QTest::newRow("permissions") << AppSection::permissions << QStringLiteral("permissions");
        QTest::newRow("settings") << AppSection::settings << QStringLiteral("settings");
        QTest::newRow("a module page") << AppSection::windows << QStringLiteral("module");
        QTest::newRow("another module page") << AppSection::clipboard << QStringLiteral("module");
        QTest::newRow("the shelf's page") << AppSection::shelf << QStringLiteral("module");
    }

    void detailOfEachSection()
    {
        QFETCH(AppSection, section);
        QFETCH(QString, page);
        EnvironmentFixture fixture;
        fixture.completeOnboardingBeforeStart();
        // No modules are enabled explicitly, as the page of a section does not depend on its
        // module running.
        AppEnvironment &environment = fixture.make();
        NavigationModel model;
        model.setEnvironment(&environment);
        environment.state().setSelectedSection(section);
        QCOMPARE(model.detailPage(), page);
        // Just pages of kind "module" carry a source URL; dashboard, permissions and settings must
        // leave it empty.
        QCOMPARE(model.detailSource().isEmpty(), page != QLatin1String("module"));
        // The hue is the section's, also where the dashboard stands in for a missing page.
        QCOMPARE(model.detailHue(), NavigationModel::hue(section).id);
    }
};

// QTEST_MAIN supplies main() and runs the private slots, calling a slot's _data function first to
// get its rows.
QTEST_MAIN(NavigationModelTest)
#include "NavigationModelTest.moc"
