// SPDX-License-Identifier: GPL-3.0-or-later
#include "OnboardingModel.h"

#include "AppSettings.h"
#include "AppearanceRows.h"
#include "EnvironmentFixture.h"
#include "FakePermissionAccess.h"
#include "ModuleCatalog.h"
#include "ModuleDescriptor.h"
#include "ModuleIDs.h"
#include "QmlTesting.h"

#include <QQmlContext>
#include <QQmlExpression>
#include <QQuickWindow>
#include <QTest>

using States = QHash<PermissionKind, PermissionState>;
// Loads setup's QML in a real window over a fake permission source and a fixture environment, then
// drives it with clicks, keys or model calls and checks what is visible. Each test builds its own
// View, so nothing carries over between tests or rows. Scheduled work runs when the fixture's
// scheduler is told to run it, so a test has to drain the scheduler after a change before it looks
// at the result. Two of the tests also save pictures of the pages as they go.
Q_DECLARE_METATYPE(States)

// Setup as drawn, over an environment of doubles: the four pages, the footer and its keys.
class OnboardingViewTest : public QObject
{
    Q_OBJECT

private:
    // Members are destroyed in reverse order, so the order here matters: the harness with its QML
    // scene goes first, then the fixture with the environment the scene is bound to, and last the
    // fake permissions the fixture points to.
    struct View {
        FakePermissionAccess permissions;
        EnvironmentFixture fixture;
        QmlHarness harness;

        // Set before `load()` calls `make()`, so the environment is built with the fake as its
        // permission source.
        View() { fixture.permissionAccess = &permissions; }

        // Returns false when the QML does not load. Permission states and stored defaults that
        // should count from the start must be set before this call, while `model()`, `item()` and
        // `click()` need it to have succeeded.
        bool load(AppearancePreference preference = AppearancePreference::light)
        {
            harness.setPreference(preference);
            fixture.make();
            // The context property must exist before the QML below is loaded, because the
            // `environment` binding names it. The fixture keeps ownership and hands over a plain
            // pointer.
            harness.engine().rootContext()->setContextProperty(QStringLiteral("testEnvironment"), fixture.environment.get());
            if (!harness.load(QStringLiteral("OnboardingView { environment: testEnvironment }"), QSize(900, 720)))
                return false;
            // Runs the work that building the environment and the view has queued, so callers
            // start from a settled page.
            fixture.scheduler.runPending();
            return true;
        }
        [[nodiscard]] OnboardingModel &model() const
        {
            return *harness.root()->property("model").value<OnboardingModel *>();
        }
        //! The visible item whose accessible name is \a name.
        [[nodiscard]] QQuickItem *find(const QString &name) const { return findNamed(harness.window()->contentItem(), name); }
        //! The visible item named \a objectName.
        [[nodiscard]] QQuickItem *item(const QString &objectName) const
        {
            QQuickItem *found = findItem(harness.window()->contentItem(), objectName);
            // `isVisible()` also takes the parents into account, so an item on a hidden page
            // counts as absent. That is why `!item(...)` can stand for "not shown" in the tests.
            return found && found->isVisible() ? found : nullptr;
        }
        [[nodiscard]] QString stepLabel() const { return item(QStringLiteral("stepLabel"))->property("text").toString(); }

        // A failed QVERIFY records the failure and leaves this function alone; the calling test
        // goes on with its next line. Passing the result of `find()` or `item()` straight in is
        // fine, as null is caught before it is used.
        void click(QQuickItem *target)
        {
            QVERIFY(target);
            QVERIFY(target->isEnabled());
            // The click needs window coordinates, so the item's centre is mapped to the scene. An
            // unscaled item of 40 by 20 at (100, 50) is clicked at (120, 60).
            const QPointF centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
            QTest::mouseClick(harness.window(), Qt::LeftButton, {}, centre.toPoint());
            fixture.scheduler.runPending();
        }
    };

    // Searches depth first, the parent before its children, and skips a hidden item with
    // everything under it. When several items carry the name, the first one met wins.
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

private Q_SLOTS:
    void pagesAsDrawn_data() { addAppearanceRows(); }

    // Walks through all the pages in one view, so each check relies on the clicks before it. A
    // step put in between has to leave the switches as it found them.
    void pagesAsDrawn()
    {
        QFETCH(AppearancePreference, preference);
        View view;
        view.permissions.states.insert(PermissionKind::accessibility, PermissionState::granted);
        QVERIFY(view.load(preference));

        QCOMPARE(view.stepLabel(), QStringLiteral("Step 1 of 4"));
        QVERIFY(!view.find(QStringLiteral("Back")));
        QVERIFY(view.find(QStringLiteral("No telemetry")));
        view.harness.grabAndSave(QStringLiteral("OnboardingWelcome"));

        view.click(view.find(QStringLiteral("Continue")));
        QCOMPARE(view.stepLabel(), QStringLiteral("Step 2 of 4"));
        QVERIFY(view.find(QStringLiteral("Back")));
        QVERIFY(view.item(QStringLiteral("feature-windowManagement")));
        QVERIFY(view.item(QStringLiteral("gesture-enabled")));
        QVERIFY(view.item(QStringLiteral("launch-at-login")));
        // The window switcher is off in the first-start selection, so its thumbnail notice must
        // not show yet.
        QVERIFY(!view.item(QStringLiteral("window-thumbnails")));
        view.harness.grabAndSave(QStringLiteral("OnboardingFeatures"));

        // Choosing the window switcher shows the thumbnail notice; the choice stays in the flow.
        view.click(findItem(view.item(QStringLiteral("feature-windowSwitcher")), QStringLiteral("toggleRowSwitch")));
        QVERIFY(view.model().selectedModules().contains(ModuleID("windowSwitcher")));
        QVERIFY(view.item(QStringLiteral("window-thumbnails")));
        QVERIFY(!view.fixture.environment->settings().hasStoredModuleChoice());
        view.harness.grabAndSave(QStringLiteral("OnboardingFeaturesSwitcher"));
        // Window management off hides the gesture switch.
        view.click(findItem(view.item(QStringLiteral("feature-windowManagement")), QStringLiteral("toggleRowSwitch")));
        QVERIFY(!view.item(QStringLiteral("gesture-enabled")));
        // Turns window management on again, and the next line turns the switcher off. With the
        // switcher left on, screen recording would be asked for as well and the label below could
        // not read "Permission 1 of 1".
        view.click(findItem(view.item(QStringLiteral("feature-windowManagement")), QStringLiteral("toggleRowSwitch")));
        view.click(findItem(view.item(QStringLiteral("feature-windowSwitcher")), QStringLiteral("toggleRowSwitch")));

        view.click(view.find(QStringLiteral("Continue")));
        QCOMPARE(view.model().page(), 2);
        // On a page with permission steps the label counts those steps and not the pages. It
        // returns to "Step 4 of 4" on the next page.
        QCOMPARE(view.stepLabel(), QStringLiteral("Permission 1 of 1"));
        view.harness.grabAndSave(QStringLiteral("OnboardingPermissions"));

        view.click(view.find(QStringLiteral("Continue")));
        QCOMPARE(view.stepLabel(), QStringLiteral("Step 4 of 4"));
        // On the last page the finishing button takes the place of Continue.
        QVERIFY(!view.find(QStringLiteral("Continue")));
        QVERIFY(view.find(QStringLiteral("Start Using Tavikly")));
        QVERIFY(view.find(QStringLiteral("Opens at login")));
        QVERIFY(view.find(QStringLiteral("Clipboard payloads use AES-GCM with a device-only keyring key")));
        view.harness.grabAndSave(QStringLiteral("OnboardingReady"));
    }

    void featurePageOffersSetupsChoiceUntilOneIsMade_data()
    {
        QTest::addColumn<bool>("startedBefore"); // a start that ended before setup was finished
        QTest::newRow("first start") << false;
        QTest::newRow("later start") << true;
    }

    void featurePageOffersSetupsChoiceUntilOneIsMade()
    {
        QFETCH(bool, startedBefore);
        View view;
        view.permissions.states.insert(PermissionKind::accessibility, PermissionState::granted);
        if (startedBefore) {
            // Plays an earlier start: an environment is made, its queued work runs, and it is
            // destroyed without setup being finished. `load()` then makes a second one from the
            // same fixture, and neither start may count as a stored choice of modules.
            view.fixture.make();
            view.fixture.scheduler.runPending();
            view.fixture.environment.reset();
        }
        QVERIFY(view.load());
        QVERIFY(!view.fixture.environment->settings().hasStoredModuleChoice());
        view.click(view.find(QStringLiteral("Continue")));

        // The switches as drawn: a module's row shows only while what it needs is on.
        QStringList on;
        for (const ModuleID &id : ModuleCatalog::ids()) {
            QQuickItem *row = view.item(QStringLiteral("feature-") + id.rawValue);
            // `item()` gives null for a row that is not shown, so a hidden module is left out even
            // if it is part of the selection.
            QQuickItem *toggle = row ? findItem(row, QStringLiteral("toggleRowSwitch")) : nullptr;
            if (toggle && toggle->property("checked").toBool())
                on.append(id.rawValue);
        }
        // Sorted by id because this test is about which switches are on, not where they stand. New
        // ids in the expected list have to go in alphabetical order.
        on.sort();
        QCOMPARE(on, (QStringList{"clipboardHistory", "media", "shelf", "vesk", "windowManagement"}));
    }

    void permissionPageAsDrawn_data()
    {
        QTest::addColumn<AppearancePreference>("preference");
        QTest::addColumn<QSet<ModuleID>>("modules");
        QTest::addColumn<bool>("gestures");
        // The `States` alias is also what lets Q_DECLARE_METATYPE take this type: the comma in the
        // bare QHash type would be read as a separator between macro arguments.
        QTest::addColumn<States>("states");
        // Visible items by objectName, and those that must not show.
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QStringList>("hidden");
        // The title expected on the state pill. An empty one skips the check, as used by the rows
        // where no permission step is shown.
        QTest::addColumn<QString>("pill");
        using K = PermissionKind;
        using S = PermissionState;
        for (const auto &[name, preference] : {std::pair("light", AppearancePreference::light), std::pair("dark", AppearancePreference::dark)}) {
            // Tags each case with the appearance, for example "OnboardingNoSteps-dark". The return
            // type has to be written as a reference, since a deduced one would ask for a copy of
            // the QTestData that the `<<` chain fills.
            const auto row = [&](const char *what) -> QTestData & { return QTest::newRow(qPrintable(QStringLiteral("%1-%2").arg(QLatin1String(what), QLatin1String(name)))); };
            row("OnboardingNoStepsClipboard") << preference << moduleIDs({"clipboardHistory", "shelf"}) << false << States{}
                                              << QStringList{"noPermissionsNeeded", "clipboardNote"} << QStringList{"permissionStep"} << QString();
            row("OnboardingNoSteps") << preference << moduleIDs({"shelf"}) << false << States{}
                                     << QStringList{"noPermissionsNeeded"} << QStringList{"clipboardNote", "permissionStep"} << QString();
            row("OnboardingStepGranted") << preference << moduleIDs({"windowManagement"}) << false << States{{K::accessibility, S::granted}}
                                         << QStringList{"permissionStep", "stepPurpose", "stepNeededFor"}
                                         << QStringList{"stepActions", "stepMessage", "stepDiagnostic", "noPermissionsNeeded"} << "Granted";
            // Accessibility is granted, yet the pill must say "Denied": the page opens on input
            // monitoring, the step that is still open. The gesture switch is what adds that step
            // to window management.
            row("OnboardingStepInputMonitoringDenied")
                << preference << moduleIDs({"windowManagement"}) << true
                << States{{K::accessibility, S::granted}, {K::inputMonitoring, S::denied}}
                << QStringList{"stepActions", "stepMessage", "stepDiagnostic"} << QStringList() << "Denied";
            row("OnboardingStepRequiresRelaunch") << preference << moduleIDs({"windowManagement"}) << false
                                                  << States{{K::accessibility, S::requiresRelaunch}}
                                                  << QStringList{"stepMessage", "stepDiagnostic"} << QStringList{"stepActions"} << "Enabled — reopen";
            // Calendar has no state in the fake and still gets a dot. The pill belongs to screen
            // recording, the second step, because the first is already granted.
            row("OnboardingThreeSteps") << preference << moduleIDs({"windowSwitcher", "vesk", "calendar"}) << false
                                        << States{{K::accessibility, S::granted}, {K::screenRecording, S::denied}}
                                        << QStringList{"stepDot-accessibility", "stepDot-screenRecording", "stepDot-calendar", "stepActions"}
                                        << QStringList() << "Denied";
        }
    }

    void permissionPageAsDrawn()
    {
        QFETCH(AppearancePreference, preference);
        QFETCH(QSet<ModuleID>, modules);
        QFETCH(bool, gestures);
        QFETCH(States, states);
        QFETCH(QStringList, shown);
        QFETCH(QStringList, hidden);
        QFETCH(QString, pill);
        View view;
        view.permissions.states = states;
        // Written before `load()`, so the environment starts with the gesture setting in place.
        view.fixture.defaults.setBoolean(QStringLiteral("windowGestures.enabled.v1"), gestures);
        QVERIFY(view.load(preference));
        // The modules go in through the model, then two moves forward lead from page 0 to page 2.
        // The scheduler is drained before the page is looked at.
        view.model().setSelectedModules(modules);
        view.model().goForward();
        view.model().goForward();
        view.fixture.scheduler.runPending();
        QCOMPARE(view.model().page(), 2);
        for (const QString &name : std::as_const(shown))
            QVERIFY2(view.item(name), qPrintable(name));
        for (const QString &name : std::as_const(hidden))
            QVERIFY2(!view.item(name), qPrintable(name));
        if (!pill.isEmpty())
            QCOMPARE(view.item(QStringLiteral("stepState"))->property("title").toString(), pill);
        // Names the picture after the tag up to its first hyphen: "OnboardingNoSteps-dark" gives
        // "OnboardingNoSteps". A case name must therefore have no hyphen of its own.
        view.harness.grabAndSave(QString::fromLatin1(QTest::currentDataTag()).section(QLatin1Char('-'), 0, 0));
    }

    void threeStepDotsShowProgress()
    {
        View view;
        view.permissions.states = {{PermissionKind::accessibility, PermissionState::granted}, {PermissionKind::screenRecording, PermissionState::denied}};
        QVERIFY(view.load());
        view.model().setSelectedModules(moduleIDs({"windowSwitcher", "vesk", "calendar"}));
        view.model().goForward();
        view.model().goForward();
        view.fixture.scheduler.runPending();
        // The granted first step is passed over, so the page opens on the second of three.
        QCOMPARE(view.stepLabel(), QStringLiteral("Permission 2 of 3"));
        const auto dot = [&](const char *kind) {
            return view.item(QStringLiteral("stepDot-") + QLatin1String(kind))->property("color").value<QColor>();
        };
        QQuickItem *first = view.item(QStringLiteral("stepDot-accessibility"));
        // Evaluates the expression in the QML context of a dot, where the theme names resolve as
        // they do for the view. The expected colours follow the theme and are not fixed values.
        const auto colour = [&](const char *expression) {
            return QQmlExpression(qmlContext(first), first, QLatin1String(expression)).evaluate().value<QColor>();
        };
        // Granted, current, after the current one.
        QCOMPARE(dot("accessibility"), colour("TColor.permissionAccent"));
        QCOMPARE(dot("screenRecording"), colour("HueEnvironment.hue.fill"));
        // Compares the opacity alone, with a tolerance for rounding in the stored colour. If the
        // secondary text had an alpha of 0.6, the dot would have to be within 0.01 of 0.21.
        QVERIFY(qAbs(dot("calendar").alphaF() - colour("TToken.textSecondary").alphaF() * 0.35) < 0.01);
    }

    void readyPageSumsUpTheChoices_data()
    {
        QTest::addColumn<QSet<ModuleID>>("selection");
        QTest::addColumn<bool>("launchAtLogin");
        QTest::addColumn<QStringList>("rows");
        // An empty `selection` means that the test leaves setup's own first-start choice alone.
        QTest::newRow("first start")
            << QSet<ModuleID>() << true
            << QStringList{"#windowManagement", "#clipboardHistory", "#shelf", "#vesk", "#media", "Opens at login",
                           "Clipboard payloads use AES-GCM with a device-only keyring key"};
        // The id `none` is a marker that makes the set non-empty. The test then clears the
        // selection and does not pass this id on.
        QTest::newRow("nothing chosen, not at login")
            << moduleIDs({"none"}) << false << QStringList{"Core Tavikly surfaces only", "Starts only when you open it"};
    }

    void readyPageSumsUpTheChoices()
    {
        QFETCH(QSet<ModuleID>, selection);
        QFETCH(bool, launchAtLogin);
        QFETCH(QStringList, rows);
        View view;
        QVERIFY(view.load());
        if (!selection.isEmpty())
            view.model().setSelectedModules({});
        view.model().setLaunchAtLogin(launchAtLogin);
        for (int page = 0; page < 3; ++page)
            view.model().goForward();
        view.fixture.scheduler.runPending();
        QCOMPARE(view.model().page(), 3);

        QList<QQuickItem *> shown;
        // A std::function because the lambda calls itself for the children. A hidden item ends the
        // descent, so nothing under it is collected.
        const std::function<void(QQuickItem *)> collect = [&](QQuickItem *item) {
            if (!item->isVisible())
                return;
            // `Accessible.role` is an attached property, so it is read through QQmlProperty with
            // the item's own context. The name prefix keeps out other static texts, and
            // `readySummary` itself does not match it.
            if (QQmlProperty(item, QStringLiteral("Accessible.role"), qmlContext(item)).read().toInt() == QAccessible::StaticText
                && item->objectName().startsWith(QStringLiteral("summary")))
                shown << item;
            for (QQuickItem *child : item->childItems())
                collect(child);
        };
        collect(view.item(QStringLiteral("readySummary")));
        // Orders the rows by their top edge in the scene, because the order of child items need
        // not be the order seen on the page.
        std::sort(shown.begin(), shown.end(), [](QQuickItem *a, QQuickItem *b) { return a->mapToScene({0, 0}).y() < b->mapToScene({0, 0}).y(); });
        QStringList titles;
        for (QQuickItem *row : shown)
            titles << accessibleName(row);
        // "#id" stands for the module's title as the catalogue gives it.
        for (QString &row : rows) {
            // For "#shelf", `mid(1)` gives the id "shelf", which is replaced by its title. An id
            // behind a `#` must exist in the catalogue, as the descriptor is used directly.
            if (row.startsWith(QLatin1Char('#')))
                row = ModuleCatalog::descriptor(ModuleID(row.mid(1)))->title;
        }
        QCOMPARE(titles, rows);
    }

    void returnFinishesOnlyOnTheLastPage()
    {
        View view;
        QVERIFY(view.load());
        // Key presses depend on focus, so the window has to be active before the first one is
        // sent.
        view.harness.window()->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(view.harness.window()));
        // On pages 0 to 2 Return must leave the page as it is, and the click on Continue then
        // moves on. After the third round the last page is showing.
        for (int page = 0; page < 3; ++page) {
            QTest::keyClick(view.harness.window(), Qt::Key_Return);
            view.fixture.scheduler.runPending();
            QCOMPARE(view.model().page(), page);
            view.click(view.find(QStringLiteral("Continue")));
        }
        QVERIFY(!view.fixture.environment->settings().didCompleteOnboarding());
        QTest::keyClick(view.harness.window(), Qt::Key_Return);
        // Nothing is drained between the key press and this check, so Return must mark setup as
        // completed at once.
        QVERIFY(view.fixture.environment->settings().didCompleteOnboarding());
    }
};

// Unlike a guiless main, this one creates a GUI application, which the QML windows need.
QTEST_MAIN(OnboardingViewTest)
#include "OnboardingViewTest.moc"
