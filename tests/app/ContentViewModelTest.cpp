// SPDX-License-Identifier: GPL-3.0-or-later
#include "ContentViewModel.h"

#include "AppSettings.h"
#include "AppState.h"
#include "AppearanceController.h"
#include "EnvironmentFixture.h"
#include "FakeDesktopAppearance.h"
#include "OpenWindowAction.h"
#include "PermissionService.h"

#include <QSignalSpy>
#include <QTest>

// What the main window's root view does for the application once it appears.
class ContentViewModelTest : public QObject
{
    Q_OBJECT

private:
    struct View {
        QStringList opened;
        OpenWindowAction openWindow{[this](const QString &id) { opened.append(id); }};
        ContentViewModel model;

        void appear(AppEnvironment &environment)
        {
            model.classBegin();
            model.setEnvironment(&environment);
            model.setOpenWindow(&openWindow);
            model.componentComplete();
        }
    };

private Q_SLOTS:
    void onboardingIsPresentedWithTheViewsOpenWindowAction_data()
    {
        QTest::addColumn<bool>("onboardingComplete");
        QTest::newRow("onboarding to do") << false;
        QTest::newRow("onboarding complete") << true;
    }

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
        QCOMPARE(fixture.windows.log.contains(QStringLiteral("activate")), !onboardingComplete);
        QCOMPARE(view.model.minimumSize(),
                 onboardingComplete ? ContentViewModel::minimumSizeAfterOnboarding : ContentViewModel::minimumSizeDuringOnboarding);
    }

    void appearsOnceItIsCompleteWithItsEnvironment()
    {
        EnvironmentFixture fixture;
        AppEnvironment &environment = fixture.make();
        View view;
        view.model.classBegin();
        view.model.setOpenWindow(&view.openWindow);
        view.model.setEnvironment(&environment);
        QVERIFY(view.opened.isEmpty());
        view.model.componentComplete();
        QCOMPARE(view.opened.size(), 1);
        // Appearing happens once per view.
        view.model.setEnvironment(nullptr);
        view.model.setEnvironment(&environment);
        QCOMPARE(view.opened.size(), 1);
    }

    void minimumSizeFollowsOnboarding()
    {
        EnvironmentFixture fixture;
        AppEnvironment &environment = fixture.make();
        View view;
        view.appear(environment);
        QSignalSpy changed(&view.model, &ContentViewModel::minimumSizeChanged);
        environment.settings().setDidCompleteOnboarding(true);
        QCOMPARE(changed.count(), 1);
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
            View view;
            view.appear(environment);
            for (PermissionKind kind : {PermissionKind::accessibility, PermissionKind::calendar, PermissionKind::accessibility}) {
                Q_EMIT environment.permissions().permissionRefreshRequested(kind);
                QVERIFY(environment.state().permissionRefreshToken() != token);
                token = environment.state().permissionRefreshToken();
            }
        }
        // A view that is gone no longer renews it.
        Q_EMIT environment.permissions().permissionRefreshRequested(PermissionKind::accessibility);
        QCOMPARE(environment.state().permissionRefreshToken(), token);
    }

    void appearanceIsAppliedAgainOnAppearingAndOnEveryChange()
    {
        EnvironmentFixture fixture;
        fixture.completeOnboardingBeforeStart();
        AppEnvironment &environment = fixture.make();
        FakeDesktopAppearance desktop;
        AppearanceController appearance(desktop);
        AppearanceController::setShared(&appearance);
        // The provider reads a preference the controller has not been told about.
        AppearancePreference stored = AppearancePreference::dark;
        appearance.setPreferenceProvider([&stored] { return stored; });
        stored = AppearancePreference::light;
        QVERIFY(appearance.isDark());

        View view;
        view.appear(environment);
        QVERIFY(!appearance.isDark());

        // A change of the setting is applied as it happens.
        appearance.setPreferenceProvider([&environment] { return environment.settings().appearance(); });
        environment.settings().setAppearance(AppearancePreference::light);
        QVERIFY(!appearance.isDark());
        environment.settings().setAppearance(AppearancePreference::dark);
        QVERIFY(appearance.isDark());
        AppearanceController::setShared(nullptr);
    }
};

QTEST_MAIN(ContentViewModelTest)
#include "ContentViewModelTest.moc"
