// SPDX-License-Identifier: GPL-3.0-or-later
#include "AppSettings.h"
#include "AppState.h"
#include "EnvironmentFixture.h"
#include "ModuleIDs.h"
#include "PrivateXdgFolders.h"
#include "SettingsViewModel.h"
#include "UpdateService.h"

#include "loginitem/XdgAutostartLoginItem.h"

#include <QFile>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

// The settings view's work over an environment of doubles, with the real autostart entry for
// the login item.
class SettingsViewModelTest : public QObject
{
    Q_OBJECT

private:
    //! An environment whose login item is the user's real autostart entry, in private XDG folders.
    struct Settings {
        // Declared first so that the temporary folder is removed last, after the members that work
        // in it.
        QTemporaryDir home;
        EnvironmentFixture fixture;
        std::unique_ptr<XdgAutostartLoginItem> loginItem;
        // Declared last and so destroyed first, before the environment it was given.
        SettingsViewModel model;

        // The order matters: the XDG folders are redirected before the login item is made, and
        // onboarding is marked as completed before the environment starts.
        Settings()
        {
            // From here the autostart folder lies inside the temporary home, so the tests leave
            // the user's real entry alone.
            PrivateXdgFolders::use(home);
            loginItem = std::make_unique<XdgAutostartLoginItem>();
            fixture.completeOnboardingBeforeStart();
            AppEnvironment::System system = fixture.system();
            // Only the login item is swapped for the real one. The rest of the system is still the
            // fixture's doubles.
            system.loginItem = loginItem.get();
            fixture.environment = std::make_unique<AppEnvironment>(true, fixture.defaults, &fixture.hotKeys, &fixture.gestures, system);
            model.setEnvironment(fixture.environment.get());
            // The QML engine makes this call once it has set an element's properties. A model
            // built in C++ has to be told by hand, after its environment is set.
            model.componentComplete();
        }

        // The fixture holds the environment by pointer, so a const Settings can still hand it out
        // for changes.
        AppEnvironment &environment() const { return *fixture.environment; }
        [[nodiscard]] std::optional<AppBanner> banner() const { return environment().state().banner(); }
    };

    // Pairs the banner's message with its style so that one comparison covers both, and gives
    // nullopt when no banner is shown.
    static std::optional<std::pair<QString, AppBanner::Style>> shown(const Settings &settings)
    {
        const std::optional<AppBanner> banner = settings.banner();
        if (!banner)
            return std::nullopt;
        return std::pair(banner->message, banner->style);
    }

private Q_SLOTS:
    // The switch must end where the autostart entry ended: on when it could be written, and still
    // off, with an error banner, when it could not.
    void launchAtLoginFollowsTheAutostartEntry_data()
    {
        QTest::addColumn<bool>("autostartIsAFile");
        QTest::addColumn<bool>("switchAfter");
        QTest::addColumn<bool>("errorBanner");
        QTest::newRow("accepted") << false << true << false;
        // Tests run as root, so permission bits would stop nothing: a file where the folder goes does.
        QTest::newRow("refused") << true << false << true;
    }

    void launchAtLoginFollowsTheAutostartEntry()
    {
        QFETCH(bool, autostartIsAFile);
        QFETCH(bool, switchAfter);
        QFETCH(bool, errorBanner);
        Settings settings;
        const QString folder = XdgAutostartLoginItem::userAutostartFolder();
        if (autostartIsAFile) {
            // Opening for writing creates an ordinary file under the folder's own path, so the
            // folder cannot be made there and no entry can be written.
            QFile blocker(folder);
            QVERIFY(blocker.open(QIODevice::WriteOnly));
        }
        // Made after the setup, so it counts only the changes that come from the switch.
        QSignalSpy changed(&settings.model, &SettingsViewModel::launchAtLoginChanged);

        settings.model.setLaunchAtLogin(true);
        QCOMPARE(settings.model.launchAtLogin(), switchAfter);
        // A refused change never alters the value, so it sends no signal either.
        QCOMPARE(changed.size(), switchAfter ? 1 : 0);
        QCOMPARE(QFile::exists(settings.loginItem->entryPath()), switchAfter);
        if (errorBanner) {
            // Checked first because the next lines reach into the optional.
            QVERIFY(settings.banner());
            QCOMPARE(settings.banner()->style, AppBanner::Style::error);
            QVERIFY2(!settings.banner()->message.isEmpty(), "the login item's reason is shown");
        } else {
            QCOMPARE(settings.banner(), std::nullopt);
            // Off again: the entry goes.
            settings.model.setLaunchAtLogin(false);
            QVERIFY(!settings.model.launchAtLogin());
            QVERIFY(!QFile::exists(settings.loginItem->entryPath()));
        }
    }

    // The model keeps a copy of the login item's state and renews it in a task each time the view
    // is shown. In between the copy may be out of date.
    void mirrorIsReadEachTimeTheViewIsShown()
    {
        Settings settings;
        QQuickWindow window;
        // The item sits in a window that is not open yet, so the view does not count as shown
        // until window.show().
        QQuickItem view(window.contentItem());
        settings.model.setView(&view);
        // Registered directly on the login item, past the model, so the model can learn of it only
        // by reading.
        settings.loginItem->registerItem();
        settings.fixture.scheduler.runPending();
        QVERIFY2(!settings.model.launchAtLogin(), "nothing is read before the view is shown");

        window.show();
        QVERIFY(settings.model.isShown());
        QVERIFY2(!settings.model.launchAtLogin(), "read in a task, not at once");
        settings.fixture.scheduler.runPending();
        QVERIFY(settings.model.launchAtLogin());

        // Changed elsewhere while the view was away: the next show reads it again.
        view.setVisible(false);
        settings.loginItem->unregisterItem();
        settings.fixture.scheduler.runPending();
        // The entry is gone but the hidden view has not read again, so the old value stands.
        QVERIFY(settings.model.launchAtLogin());
        view.setVisible(true);
        settings.fixture.scheduler.runPending();
        QVERIFY(!settings.model.launchAtLogin());
    }

    // A missing short version falls back to 1.0, and a missing build leaves out the parentheses.
    // With only build 42 the text is therefore "1.0 (42)".
    void versionText_data()
    {
        QTest::addColumn<std::optional<QString>>("shortVersion");
        QTest::addColumn<std::optional<QString>>("build");
        QTest::addColumn<QString>("text");
        const std::optional<QString> none;
        QTest::newRow("both") << std::optional<QString>("1.2.0") << std::optional<QString>("42") << "1.2.0 (42)";
        QTest::newRow("short only") << std::optional<QString>("1.2.0") << none << "1.2.0";
        QTest::newRow("build only") << none << std::optional<QString>("42") << "1.0 (42)";
        QTest::newRow("none") << none << none << "1.0";
    }

    // Tries the static function first, then the same values by way of the environment's identity.
    void versionText()
    {
        QFETCH(std::optional<QString>, shortVersion);
        QFETCH(std::optional<QString>, build);
        QFETCH(QString, text);
        QCOMPARE(SettingsViewModel::versionText(shortVersion, build), text);

        Settings settings;
        // The identity changes after the model was set up, so the text must be made when it is
        // asked for and not kept from the start.
        settings.fixture.identity.version = shortVersion;
        settings.fixture.identity.build = build;
        QCOMPARE(settings.model.versionText(), text);
    }

    // The order counts as well as the words, and the values keep the lower-case form.
    void appearanceChoicesAreTheCasesCapitalised()
    {
        QStringList titles;
        QStringList values;
        for (const AppearanceChoice &choice : SettingsViewModel::appearanceChoices()) {
            titles << choice.title;
            values << choice.value;
        }
        QCOMPARE(titles, (QStringList{"System", "Light", "Dark"}));
        QCOMPARE(values, (QStringList{"system", "light", "dark"}));
    }

    // Running setup again has to clear the stored flag and also bring the main window forward, so
    // both are checked.
    void runSetupAgainClearsTheFlagAndPresentsOnboarding()
    {
        Settings settings;
        // The window double is told of a main window, which can then be brought to the front.
        settings.fixture.windows.add(QStringLiteral("main"));
        QVERIFY(settings.environment().settings().didCompleteOnboarding());
        // Drops what the setup logged, so the entries found below come from runSetupAgain().
        settings.fixture.windows.log.clear();

        settings.model.runSetupAgain();
        QVERIFY(!settings.environment().settings().didCompleteOnboarding());
        QVERIFY2(settings.fixture.windows.log.contains(QStringLiteral("activate")), qPrintable(settings.fixture.windows.log.join(' ')));
        QVERIFY2(settings.fixture.windows.log.contains(QStringLiteral("front:main")), qPrintable(settings.fixture.windows.log.join(' ')));
    }

    // Workspaces adds no section of its own, whether it runs alone or beside window management.
    void moduleSectionsFollowTheRunningModules_data()
    {
        QTest::addColumn<QStringList>("enabled");
        QTest::addColumn<QStringList>("sections");
        QTest::newRow("only workspaces") << QStringList{"workspaces"} << QStringList{};
        QTest::newRow("window management") << QStringList{"windowManagement"} << QStringList{"windowManagement"};
        QTest::newRow("window management and workspaces") << QStringList{"windowManagement", "workspaces"}
                                                         << QStringList{"windowManagement"};
    }

    void moduleSectionsFollowTheRunningModules()
    {
        QFETCH(QStringList, enabled);
        QFETCH(QStringList, sections);
        Settings settings;
        // The modules are set on an environment that is already running, after the model was
        // attached, so the sections must follow a live change.
        settings.environment().setEnabledModuleNames(enabled);
        QStringList modules;
        for (const ModuleSection &section : settings.model.moduleSections()) {
            modules << section.module;
            QVERIFY(section.source.isValid());
            QVERIFY2(section.services, "window management's views take its services");
        }
        QCOMPARE(modules, sections);

        // Switched off, its section leaves at once.
        QSignalSpy changed(&settings.model, &SettingsViewModel::moduleSectionsChanged);
        settings.environment().setEnabledModuleNames({});
        QVERIFY(settings.model.moduleSections().isEmpty());
        // With workspaces alone the list is empty before and after, so there is no change to
        // announce. In the other rows one section leaves and one signal is sent.
        QCOMPARE(changed.size(), sections.isEmpty() ? 0 : 1);
    }

    // Each outcome must end in a banner. Finding nothing is information like finding an update,
    // and only a failed check is an error.
    void updateCheckAlwaysAnswers_data()
    {
        QTest::addColumn<QString>("outcome");
        QTest::addColumn<QString>("message");
        QTest::addColumn<AppBanner::Style>("style");
        QTest::newRow("found") << "found" << "Update available: 1.3.0 (build 43)" << AppBanner::Style::information;
        QTest::newRow("not found") << "not found" << "Tavikly is up to date." << AppBanner::Style::information;
        QTest::newRow("failed") << "failed" << "The update feed could not be read: Host not found"
                                << AppBanner::Style::error;
    }

    // A check the user asked for stays pending until the updater answers, and each of the three
    // answers both shows a banner and ends the wait.
    void updateCheckAlwaysAnswers()
    {
        QFETCH(QString, outcome);
        QFETCH(QString, message);
        QFETCH(AppBanner::Style, style);
        Settings settings;
        FakeUpdater &updater = *settings.fixture.updater;

        settings.model.checkForUpdates();
        // The request must reach the updater as a user check, since background outcomes show no
        // banner.
        QCOMPARE(updater.userChecks, 1);
        QCOMPARE(updater.backgroundChecks, 0);
        QVERIFY(settings.environment().updates().isUserCheckPending());
        // The build comes before the version in find(), while the banner names them the other way
        // round. In the failed row the expected message is also the reason handed in, so it must
        // be shown unchanged.
        if (outcome == QLatin1String("found"))
            updater.find(QStringLiteral("43"), QStringLiteral("1.3.0"));
        else if (outcome == QLatin1String("not found"))
            Q_EMIT updater.updateNotFound();
        else
            Q_EMIT updater.checkFailed(message);
        QCOMPARE(shown(settings), std::optional(std::pair(message, style)));
        QVERIFY(!settings.environment().updates().isUserCheckPending());
    }

    // The same two signals as above, but with no user check pending, so no banner may appear.
    void backgroundOutcomesStayQuiet()
    {
        Settings settings;
        Q_EMIT settings.fixture.updater->updateNotFound();
        Q_EMIT settings.fixture.updater->checkFailed(QStringLiteral("offline"));
        QCOMPARE(settings.banner(), std::nullopt);
    }
};

// Starts a GUI application, which the QQuickWindow in one of the tests needs.
QTEST_MAIN(SettingsViewModelTest)
#include "SettingsViewModelTest.moc"
