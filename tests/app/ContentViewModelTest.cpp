// SPDX-License-Identifier: GPL-3.0-or-later
#include "ContentViewModel.h"

#include "AppSettings.h"
#include "AppState.h"
#include "AppearanceController.h"
#include "EnvironmentFixture.h"
#include "MediaService.h"
#include "FakeDesktopAppearance.h"
#include "ModuleCatalog.h"
#include "ModuleIDs.h"
#include "ModuleRegistry.h"
#include "OpenWindowAction.h"
#include "PermissionService.h"

#include <QSignalSpy>
#include <QTest>

// What the main window's root view does for the application once it appears.
class ContentViewModelTest : public QObject
{
    Q_OBJECT

private:
    // The view model with the window action it is given; ids of windows asked for collect in
    // opened. The action captures this, so a View must stay where it was built. The model is
    // declared last and therefore destroyed first, while the action it points to still exists.
    struct View {
        QStringList opened;
        OpenWindowAction openWindow{[this](const QString &id) { opened.append(id); }};
        ContentViewModel model;

        // Goes through the steps of the QML engine: classBegin(), the properties, then
        // componentComplete(), which is where the model appears. Deferred work waits until the
        // test drives the fixture's scheduler.
        void appear(AppEnvironment &environment)
        {
            model.classBegin();
            model.setEnvironment(&environment);
            model.setOpenWindow(&openWindow);
            model.componentComplete();
        }
    };

private Q_SLOTS:
    void appearWorkRunsInItsOrder()
    {
        // Completed onboarding and any arguments have to be in the fixture before make(), which
        // builds the environment from them.
        EnvironmentFixture fixture;
        fixture.completeOnboardingBeforeStart();
        AppEnvironment &environment = fixture.make();
        fixture.windows.add(QStringLiteral("main"));
        fixture.windows.add(QStringLiteral("copy"));
        // Drops what adding the windows may have logged, so the log holds just what the view
        // causes.
        fixture.windows.log.clear();

        FakeDesktopAppearance desktop;
        AppearanceController appearance(desktop);
        QStringList journal;
        // Each read of the preference leaves a journal entry, which makes applying the appearance
        // visible. Setting the provider already applies it once, hence the clearing below.
        appearance.setPreferenceProvider([&journal] {
            journal << QStringLiteral("appearance");
            return AppearancePreference::system;
        });
        journal.clear();

        View view;
        view.model.setAppearance(&appearance);
        // A renewed refresh token stands in the journal for the refresh of the modules.
        connect(&environment.state(), &AppState::permissionRefreshTokenChanged, &view.model,
                [&] { journal << QStringLiteral("modules refreshed"); });
        // Looks at the window log at the moment of the signal, so the entry tells whether the copy
        // was closed by then. The plain "minimum size" expected below means that the closing comes
        // after it.
        connect(&view.model, &ContentViewModel::minimumSizeRequested, &view.model, [&] {
            journal << (fixture.windows.log.contains(QStringLiteral("close:copy")) ? QStringLiteral("minimum size, copy closed")
                                                                                    : QStringLiteral("minimum size"));
        });
        view.appear(environment);
        // The appearance at once; the rest in one task that yields once.
        QCOMPARE(journal, QStringList{QStringLiteral("appearance")});
        QVERIFY(fixture.windows.log.isEmpty());
        // Runs the deferred task; until here no window has been touched.
        fixture.scheduler.runPending();
        QCOMPARE(journal, (QStringList{QStringLiteral("appearance"), QStringLiteral("modules refreshed"), QStringLiteral("minimum size")}));
        // The presenter's window stays, the other one closes, and neither is brought forward.
        QCOMPARE(fixture.windows.log, QStringList{QStringLiteral("close:copy")});
    }

    // Showing the view again repeats both the minimum size request and the section asked for on
    // the command line, the latter 500 ms after the show.
    void appearWorkRunsOnEveryShow()
    {
        EnvironmentFixture fixture;
        fixture.completeOnboardingBeforeStart();
        fixture.arguments << QStringLiteral("--open-section=settings");
        AppEnvironment &environment = fixture.make();
        fixture.windows.add(QStringLiteral("main"));

        View view;
        // Counts the requests: one for the first show, none while hidden, a second for the next
        // show.
        QSignalSpy minimum(&view.model, &ContentViewModel::minimumSizeRequested);
        view.appear(environment);
        fixture.scheduler.advance(std::chrono::milliseconds(500));
        QCOMPARE(environment.state().selectedSection(), AppSection::settings);
        QCOMPARE(minimum.count(), 1);

        // Hidden and shown again, as the scene does when the window closes and opens.
        environment.state().setSelectedSection(AppSection::permissions);
        // A full second while hidden, twice the delay of the section, must change nothing.
        view.model.setShown(false);
        fixture.scheduler.advance(std::chrono::seconds(1));
        QCOMPARE(minimum.count(), 1);
        QCOMPARE(environment.state().selectedSection(), AppSection::permissions);
        view.model.setShown(true);
        // One millisecond before the delay ends, the minimum size has been requested again but the
        // section is still the one chosen above. The last millisecond makes it 500 and switches to
        // settings.
        fixture.scheduler.advance(std::chrono::milliseconds(499));
        QCOMPARE(minimum.count(), 2);
        QCOMPARE(environment.state().selectedSection(), AppSection::permissions);
        fixture.scheduler.advance(std::chrono::milliseconds(1));
        QCOMPARE(environment.state().selectedSection(), AppSection::settings);
    }

    // The expected number is the total over two activations: 2 means one refresh for each, 0 means
    // none. Media is refreshed when onboarding is complete and the media module enabled; either
    // one missing gives 0.
    void everyActivationRenewsTheTokenAndMaybeRefreshesMedia_data()
    {
        QTest::addColumn<bool>("onboardingComplete");
        QTest::addColumn<QSet<ModuleID>>("modules");
        QTest::addColumn<int>("mediaRefreshes");
        QTest::newRow("set up, media running") << true << moduleIDs({"vesk", "media"}) << 2;
        QTest::newRow("set up, media off") << true << moduleIDs({"vesk"}) << 0;
        QTest::newRow("during setup, media enabled") << false << moduleIDs({"vesk", "media"}) << 0;
    }

    void everyActivationRenewsTheTokenAndMaybeRefreshesMedia()
    {
        QFETCH(bool, onboardingComplete);
        QFETCH(QSet<ModuleID>, modules);
        QFETCH(int, mediaRefreshes);
        EnvironmentFixture fixture;
        if (onboardingComplete)
            fixture.completeOnboardingBeforeStart();
        AppEnvironment &environment = fixture.make();
        environment.setEnabledModules(modules);
        View view;
        view.appear(environment);
        // Lets the work of appearing finish first, so that its token renewal is not taken for one
        // caused by an activation.
        fixture.scheduler.runPending();

        // Each refresh publishes once, synchronously; the scheduled ones wait for the clock.
        int refreshes = 0;
        MediaService &media = environment.packageServices().get<MediaService>();
        // Installed after the view has appeared, so refreshes from before are not counted.
        media.onSnapshotUpdated = [&refreshes](const std::optional<MediaSessionSnapshot> &) { ++refreshes; };
        QUuid token = environment.state().permissionRefreshToken();
        for (int i = 0; i < 2; ++i) {
            // The signal is emitted by hand, which spares the test a real window gaining focus.
            // Each token is compared with the one just before it, so the second activation must
            // renew it again.
            Q_EMIT qApp->applicationStateChanged(Qt::ApplicationActive);
            QVERIFY(environment.state().permissionRefreshToken() != token);
            token = environment.state().permissionRefreshToken();
        }
        // Going inactive is no activation.
        Q_EMIT qApp->applicationStateChanged(Qt::ApplicationInactive);
        QCOMPARE(environment.state().permissionRefreshToken(), token);
        QCOMPARE(refreshes, mediaRefreshes);
    }

    void onboardingIsPresentedWithTheViewsOpenWindowAction_data()
    {
        QTest::addColumn<bool>("onboardingComplete");
        QTest::newRow("onboarding to do") << false;
        QTest::newRow("onboarding complete") << true;
    }

    // No window is added to the fixture, so onboarding still to do has to ask for "main" through
    // the view's action. The scheduler is not run: the presentation happens during appear()
    // itself.
    void onboardingIsPresentedWithTheViewsOpenWindowAction()
    {
        QFETCH(bool, onboardingComplete);
        EnvironmentFixture fixture;
        if (onboardingComplete)
            fixture.completeOnboardingBeforeStart();
        AppEnvironment &environment = fixture.make();
        fixture.windows.log.clear();

        View view;
        view.appear(environment);
        // No main window exists, so the presentation opens one through the view's action.
        QCOMPARE(view.opened, onboardingComplete ? QStringList{} : QStringList{QStringLiteral("main")});
        // Bringing the application forward belongs to presenting onboarding; once that is
        // complete, nothing is activated.
        QCOMPARE(fixture.windows.log.contains(QStringLiteral("activate")), !onboardingComplete);
        QCOMPARE(view.model.minimumSize(),
                 onboardingComplete ? ContentViewModel::minimumSizeAfterOnboarding : ContentViewModel::minimumSizeDuringOnboarding);
    }

    // Onboarding is not complete here, so an appearance asks for a window and the size of opened
    // counts appearances.
    void appearsOnceItIsCompleteWithItsEnvironment()
    {
        EnvironmentFixture fixture;
        AppEnvironment &environment = fixture.make();
        View view;
        view.model.classBegin();
        view.model.setOpenWindow(&view.openWindow);
        view.model.setEnvironment(&environment);
        // Having both the environment and the action is not enough; the model waits for
        // componentComplete().
        QVERIFY(view.opened.isEmpty());
        view.model.componentComplete();
        QCOMPARE(view.opened.size(), 1);
        // Appearing happens once per view.
        view.model.setEnvironment(nullptr);
        // Taking the environment away and giving it back does not make the view appear a second
        // time.
        view.model.setEnvironment(&environment);
        QCOMPARE(view.opened.size(), 1);
    }

    void minimumSizeFollowsOnboarding()
    {
        EnvironmentFixture fixture;
        AppEnvironment &environment = fixture.make();
        View view;
        view.appear(environment);
        // Watches from after the appearance, so the one signal expected below comes from the
        // changed setting.
        QSignalSpy changed(&view.model, &ContentViewModel::minimumSizeChanged);
        environment.settings().setDidCompleteOnboarding(true);
        QCOMPARE(changed.count(), 1);
        // Written as numbers, unlike the constants compared in the onboarding test, so a change of
        // either size is noticed here.
        QCOMPARE(view.model.minimumSize(), QSizeF(1020, 680));
        environment.settings().setDidCompleteOnboarding(false);
        QCOMPARE(view.model.minimumSize(), QSizeF(760, 640));
    }

    void everyPermissionRefreshRenewsTheToken()
    {
        EnvironmentFixture fixture;
        fixture.completeOnboardingBeforeStart();
        AppEnvironment &environment = fixture.make();
        QUuid token = environment.state().permissionRefreshToken();
        {
            // The inner scope destroys the view while the environment lives on, which the last
            // check needs.
            View view;
            view.appear(environment);
            // Accessibility comes twice to show that a kind asked for before renews the token
            // again. The scheduler is not run, so the refresh deferred by appearing cannot account
            // for a new token.
            for (PermissionKind kind : {PermissionKind::accessibility, PermissionKind::calendar, PermissionKind::accessibility}) {
                Q_EMIT environment.permissions().permissionRefreshRequested(kind);
                QVERIFY(environment.state().permissionRefreshToken() != token);
                token = environment.state().permissionRefreshToken();
            }
        }
        // A view that is gone no longer renews it.
        Q_EMIT environment.permissions().permissionRefreshRequested(PermissionKind::accessibility);
        // The renewal came from the view's connection, which ended with the view, so the token
        // stays as the loop left it.
        QCOMPARE(environment.state().permissionRefreshToken(), token);
    }

    void appearanceIsAppliedAgainOnAppearingAndOnEveryChange()
    {
        EnvironmentFixture fixture;
        fixture.completeOnboardingBeforeStart();
        AppEnvironment &environment = fixture.make();
        FakeDesktopAppearance desktop;
        AppearanceController appearance(desktop);
        // The provider reads a preference the controller has not been told about.
        AppearancePreference stored = AppearancePreference::dark;
        // Applies the preference at once, while it is still dark. Changing the variable afterwards
        // tells the controller nothing, so it stays dark until the view appears and has the
        // provider read again.
        appearance.setPreferenceProvider([&stored] { return stored; });
        stored = AppearancePreference::light;
        QVERIFY(appearance.isDark());

        View view;
        view.model.setAppearance(&appearance);
        view.appear(environment);
        // Now light, without any change having been announced: appearing alone applied the
        // preference.
        QVERIFY(!appearance.isDark());

        // A change of the setting is applied as it happens.
        appearance.setPreferenceProvider([&environment] { return environment.settings().appearance(); });
        // From here the provider reads the setting itself. Going to light and then to dark must
        // show in isDark() right after each call, with no new appearance of the view and no
        // scheduler run.
        environment.settings().setAppearance(AppearancePreference::light);
        QVERIFY(!appearance.isDark());
        environment.settings().setAppearance(AppearancePreference::dark);
        QVERIFY(appearance.isDark());
    }
};

// The tests emit applicationStateChanged on qApp, a signal of QGuiApplication, so a core
// application would not be enough.
QTEST_MAIN(ContentViewModelTest)
#include "ContentViewModelTest.moc"
