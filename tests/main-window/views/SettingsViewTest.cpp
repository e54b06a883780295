// SPDX-License-Identifier: GPL-3.0-or-later
#include "AppSettings.h"
#include "AppState.h"
#include "AppearanceRows.h"
#include "EnvironmentFixture.h"
#include "QmlTesting.h"

#include <QQmlContext>
#include <QQuickWindow>
#include <QTest>

// The settings form as drawn over an environment of doubles: its sections in order, the module
// sections between "Features" and "Advanced", and its controls reaching the settings.
class SettingsViewTest : public QObject
{
    Q_OBJECT

private:
    // The fixture comes before the harness, so the drawn form is destroyed before the environment
    // it is bound to.
    struct Form {
        EnvironmentFixture fixture;
        QmlHarness harness;

        AppEnvironment &environment() const { return *fixture.environment; }

        // Prepares the environment completely before any QML is loaded, and returns false when the
        // form cannot be loaded.
        bool load(const QStringList &modules, QSize size = QSize(720, 680))
        {
            fixture.completeOnboardingBeforeStart();
            fixture.make();
            environment().setEnabledModuleNames(modules);
            // The form names testEnvironment in a binding, so the property must exist before the
            // load below evaluates it.
            harness.engine().rootContext()->setContextProperty(QStringLiteral("testEnvironment"), fixture.environment.get());
            if (!harness.load(QStringLiteral("TavikSettingsView { anchors.fill: parent; environment: testEnvironment }"), size))
                return false;
            // Runs the tasks queued so far, so that a test starts with a settled form.
            fixture.scheduler.runPending();
            return true;
        }

        [[nodiscard]] QQuickItem *find(const QString &objectName) const { return findItem(harness.root(), objectName); }

        // Clicks the middle of an item through the window, as a user would. The point must lie
        // inside the window, so tests that click load a form 1500 high.
        void click(QQuickItem *item) const
        {
            QVERIFY(item);
            const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
            QTest::mouseClick(harness.window(), Qt::LeftButton, {}, centre.toPoint());
        }

        [[nodiscard]] qreal top(const QString &objectName) const
        {
            QQuickItem *item = find(objectName);
            return item ? item->mapToScene({0, 0}).y() : -1;
        }
    };

    //! The form's section headers and module sections, top to bottom, by objectName.
    static QStringList order(const Form &form)
    {
        QList<QQuickItem *> items;
        // A std::function held by name lets the lambda call itself for the children. An invisible
        // item is left out together with everything inside it.
        std::function<void(QQuickItem *)> collect = [&](QQuickItem *item) {
            if (!item || !item->isVisible())
                return;
            if (item->objectName().startsWith(QLatin1String("section-")) || item->objectName().startsWith(QLatin1String("settings-section-")))
                items << item;
            for (QQuickItem *child : item->childItems())
                collect(child);
        };
        collect(form.harness.root());
        // The items were found in tree order, which need not be the order on screen, so they are
        // sorted by their height in the scene.
        std::sort(items.begin(), items.end(), [](QQuickItem *a, QQuickItem *b) { return a->mapToScene({0, 0}).y() < b->mapToScene({0, 0}).y(); });
        QStringList names;
        for (QQuickItem *item : items)
            names << item->objectName();
        return names;
    }

private Q_SLOTS:
    void formWithWindowManagement_data() { addAppearanceRows(); }

    // Runs once for each appearance row, checks the whole order of the form and saves a picture of
    // it at two sizes.
    void formWithWindowManagement()
    {
        QFETCH(AppearancePreference, preference);
        Form form;
        // Set before the load, so the form is drawn in this appearance from the start.
        form.harness.setPreference(preference);
        // Tall enough to show the whole form at once.
        QVERIFY(form.load({QStringLiteral("windowManagement")}, QSize(720, 1500)));
        QCOMPARE(order(form), (QStringList{"section-General", "section-Features", "settings-section-windowManagement",
                                           "section-Advanced", "section-Privacy and Scope", "section-About"}));
        // The search begins at the section itself, so a slider elsewhere in the form would not
        // pass.
        QVERIFY2(findItem(form.find(QStringLiteral("settings-section-windowManagement")), QStringLiteral("windowGapSlider")),
                 "the module's own settings are hosted");
        QCOMPARE(accessibleName(form.find(QStringLiteral("version"))->childItems().last()), QStringLiteral("Version 1.2.0 (42)"));
        form.harness.grabAndSave(QStringLiteral("SettingsForm"));

        // The window's own size shows the top of the form.
        form.harness.window()->resize(720, 680);
        // The root item is resized by hand along with the window, so that the form is laid out for
        // the smaller size before it is grabbed.
        form.harness.root()->setSize(QSizeF(720, 680));
        form.harness.grabAndSave(QStringLiteral("SettingsWindow"));
    }

    // Workspaces has no section of its own, so Advanced must come directly after Features, one
    // index further on.
    void onlyWorkspacesLeaveNothingBetweenFeaturesAndAdvanced()
    {
        Form form;
        QVERIFY(form.load({QStringLiteral("workspaces")}, QSize(720, 1500)));
        const QStringList sections = order(form);
        QCOMPARE(sections.indexOf(QStringLiteral("section-Advanced")), sections.indexOf(QStringLiteral("section-Features")) + 1);
    }

    void switchingAModuleOffRemovesItsSection()
    {
        Form form;
        QVERIFY(form.load({QStringLiteral("windowManagement")}, QSize(720, 1500)));
        QVERIFY(form.find(QStringLiteral("settings-section-windowManagement")));
        // The feature row holds the switch as an inner item, so the click goes to the switch and
        // not to the middle of the row.
        form.click(findItem(form.find(QStringLiteral("settings-feature-windowManagement")), QStringLiteral("toggleRowSwitch")));
        QVERIFY(!form.environment().settings().enabledModules().contains(ModuleID("windowManagement")));
        // The setting changes with the click, but the section's item may leave only after further
        // events, so this check is repeated for a while.
        QTRY_VERIFY(!form.find(QStringLiteral("settings-section-windowManagement")));
    }

    // Clicks each control in one form and looks for the effect in the settings or in the double
    // behind it.
    void controlsWriteTheSettings()
    {
        Form form;
        QVERIFY(form.load({QStringLiteral("workspaces")}, QSize(720, 1500)));

        // Appearance: three checkable buttons, the setting's one checked.
        QVERIFY(form.find(QStringLiteral("appearance-system"))->property("checked").toBool());
        form.click(form.find(QStringLiteral("appearance-dark")));
        QCOMPARE(form.environment().settings().appearance(), AppearancePreference::dark);
        QVERIFY(form.find(QStringLiteral("appearance-dark"))->property("checked").toBool());
        QVERIFY(!form.find(QStringLiteral("appearance-system"))->property("checked").toBool());
        // Clicking a checkable button that is already on would normally switch it off. Here one
        // choice must remain.
        form.click(form.find(QStringLiteral("appearance-dark")));
        QVERIFY2(form.find(QStringLiteral("appearance-dark"))->property("checked").toBool(), "a second click keeps the choice");

        // Launch at login: on through the login item, off again.
        QQuickItem *login = form.find(QStringLiteral("launch-at-login"));
        QCOMPARE(accessibleName(login), QStringLiteral("Launch Tavikly at login"));
        form.click(login);
        QCOMPARE(form.fixture.loginItem.registerCalls, 1);
        QVERIFY(login->property("checked").toBool());
        // The switch is on at this point. The login item is made to refuse and to report that it
        // is not registered, so the first click switches off, and the second tries to switch on
        // and is refused.
        form.fixture.loginItem.registerFailure = QStringLiteral("The autostart folder cannot be written.");
        form.fixture.loginItem.currentStatus = LoginItem::Status::notRegistered;
        form.click(login);
        form.click(login);
        QVERIFY2(!login->property("checked").toBool(), "a refused change leaves the switch at the real state");
        QCOMPARE(form.environment().state().banner()->message, QStringLiteral("The autostart folder cannot be written."));

        form.click(form.find(QStringLiteral("allowExternalURLCommands")));
        QVERIFY(form.environment().settings().allowExternalURLCommands());

        form.click(form.find(QStringLiteral("checkForUpdates")));
        QCOMPARE(form.fixture.updater->userChecks, 1);

        // The form was loaded with onboarding completed, so the flag being off shows that the
        // button cleared it.
        form.click(form.find(QStringLiteral("runSetupAgain")));
        QVERIFY(!form.environment().settings().didCompleteOnboarding());
    }
};

// Starts a GUI application, as the form is drawn in a window and clicked with a simulated mouse.
QTEST_MAIN(SettingsViewTest)
#include "SettingsViewTest.moc"
