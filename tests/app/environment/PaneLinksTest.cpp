// SPDX-License-Identifier: GPL-3.0-or-later
#include "AppSettings.h"
#include "AppState.h"
#include "EnvironmentFixture.h"
#include "PermissionService.h"
#include "TrackpadGesturesCardModel.h"
#include "WindowManagerPageModel.h"
#include "WindowViewServices.h"

#include <QTest>

// A link to a permission's pane opens the permissions section of the main window, whichever
// road reaches it, also once onboarding is done.
class PaneLinksTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The test matches "request" and "window page" and takes any other value for the gestures
    // card, so a new road needs its own branch as well as a row.
    void everyPaneLinkEndsOnThePermissionsSection_data()
    {
        QTest::addColumn<QString>("road");
        QTest::newRow("permission request") << QStringLiteral("request");
        QTest::newRow("window page's Open Permissions") << QStringLiteral("window page");
        QTest::newRow("gestures card's Open Permissions") << QStringLiteral("gestures card");
    }

    void everyPaneLinkEndsOnThePermissionsSection()
    {
        QFETCH(QString, road);
        EnvironmentFixture f;
        f.completeOnboardingBeforeStart();
        // With input access denied the gestures card can no longer prompt, which leaves its
        // primary button to open the pane.
        f.permissionSystem.inputAccess = PermissionStatusCode::inputAccessDenied;
        f.windows.add(QStringLiteral("main"));
        AppEnvironment &environment = f.make();
        // Starts on another section, so that ending on permissions can only be the work of the
        // link.
        environment.state().setSelectedSection(AppSection::windows);

        PermissionServiceAccess access(environment.permissions(), {});
        // Declared before the page and the card, which are handed its address, so it outlives them
        // both.
        WindowViewServices services(environment.settings(), environment.state(), access, environment.scheduler(), {});
        if (road == QLatin1String("request")) {
            // Asked before, so the request opens the pane instead of prompting.
            environment.permissions().markRequested(PermissionKind::accessibility);
            environment.permissions().request(PermissionKind::accessibility, [](PermissionRequestResult) {});
        } else if (road == QLatin1String("window page")) {
            WindowManagerPageModel page;
            page.setServices(&services);
            page.openSystemSettings();
        } else {
            TrackpadGesturesCardModel card;
            card.setServices(&services);
            // Confirms that the button is in its link role; with a prompt still possible, pressing
            // it would take another road.
            QVERIFY(!card.canShowInputMonitoringPrompt());
            card.pressPrimaryButton();
        }
        // Lets scheduled work finish before the outcome is read, including anything that would
        // wrongly open a URL later.
        f.scheduler.advance(std::chrono::seconds(10));

        QCOMPARE(environment.state().selectedSection(), AppSection::permissions);
        // Selecting the section is not enough: the main window must also have been brought to the
        // front for the user to see it.
        QVERIFY(f.windows.log.contains(QStringLiteral("front:main")));
        // Nothing left it for the other desktop's settings.
        QVERIFY(f.permissionSystem.openedURLs.isEmpty());
    }
};

QTEST_MAIN(PaneLinksTest)
#include "PaneLinksTest.moc"
