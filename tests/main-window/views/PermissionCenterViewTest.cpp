// SPDX-License-Identifier: GPL-3.0-or-later
#include "AppSection.h"
#include "AppSettings.h"
#include "AppState.h"
#include "AppearanceRows.h"
#include "EnvironmentFixture.h"
#include "FakePermissionAccess.h"
#include "ModuleCatalog.h"
#include "ModuleIDs.h"
#include "OpenWindowAction.h"
#include "PermissionHelp.h"
#include "PermissionService.h"
#include "QmlTesting.h"

#include <QApplication>
#include <QMessageBox>
#include <QQmlContext>
#include <QQuickWindow>
#include <QTest>

// The permission centre page as drawn, over an environment of doubles and a fake permission
// access: its groups, its cards' lines and buttons, and what the buttons do.
class PermissionCenterViewTest : public QObject
{
    Q_OBJECT

private:
    // Everything a page test needs, in one object. Members are destroyed in reverse order of
    // declaration, so the harness and its QML go first, then the environment the page is bound to,
    // and last the fake access that the fixture points at. Keep this order when adding members.
    struct Page {
        FakePermissionAccess access;
        EnvironmentFixture fixture;
        QmlHarness harness;

        // The fake is handed over before make() runs. Once make() has returned,
        // fixture.environment can be dereferenced, which settings() and load() rely on.
        Page()
        {
            fixture.permissionAccess = &access;
            fixture.make();
        }

        AppSettings &settings() { return fixture.environment->settings(); }

        // The context property is set before the QML text is loaded, because that text binds
        // environment to the name testEnvironment. The engine takes no ownership of it; the
        // fixture keeps the object. Tests change settings, fake states and appearance before
        // calling this, so that the page is first drawn with them.
        bool load(QSize size = QSize(900, 1900))
        {
            harness.engine().rootContext()->setContextProperty(QStringLiteral("testEnvironment"), fixture.environment.get());
            return harness.load(QStringLiteral("PermissionCenterView { anchors.fill: parent; environment: testEnvironment }"), size);
        }

        // Searches below the given item, or the whole window when that is null. Names such as
        // "refresh" repeat in each card, so a card lookup that failed would silently widen the
        // search to other cards. Check the card before passing it here.
        [[nodiscard]] QQuickItem *item(const QString &name, QQuickItem *from = nullptr) const
        {
            return findItem(from ? from : harness.window()->contentItem(), name);
        }

        //! The texts of the buttons a card shows, in their order.
        [[nodiscard]] QStringList buttons(QQuickItem *card) const
        {
            QStringList shown;
            // The result follows this list, not the positions on screen. A button that is missing
            // or hidden is skipped, so a card where just "refresh" is visible yields one entry,
            // its text "Refresh".
            for (const char *name : {"primaryAction", "openSettings", "revealApp", "checkAgain", "askAgain", "refresh", "testAccess"}) {
                QQuickItem *button = item(QString::fromLatin1(name), card);
                if (button && button->isVisible())
                    shown << button->property("text").toString();
            }
            return shown;
        }

        //! Saves the page as drawn once its layouts have settled: text that wraps to its width
        //! changes its height, which the layouts take in on the next polish.
        void save(const QString &name)
        {
            // Three frames are drawn and dropped, and the picture is taken after them.
            for (int frame = 0; frame < 3; ++frame)
                (void)harness.grab();
            harness.grabAndSave(name);
        }

        void click(QQuickItem *target) const
        {
            // In a helper, QVERIFY returns from the helper alone: a null target is recorded as a
            // failure, but the calling test runs on to its next line.
            QVERIFY(target);
            // The click goes to the window, so the item's centre is mapped to scene coordinates. A
            // 100 by 30 button whose corner lies at (40, 200) is clicked at (90, 215).
            const QPointF centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
            QTest::mouseClick(harness.window(), Qt::LeftButton, {}, centre.toPoint());
        }
    };

    //! The headings of the groups shown, top to bottom.
    static QStringList headings(const Page &page)
    {
        QStringList shown;
        // The order comes from this list, and positions are not compared. A matching result proves
        // which groups show, not how they are stacked.
        for (const char *usage : {"required", "optional", "inactive"}) {
            if (QQuickItem *group = page.item(QStringLiteral("permission-group-") + QLatin1String(usage)); group && group->isVisible())
                shown << QString::fromLatin1(usage);
        }
        return shown;
    }

private Q_SLOTS:
    // Supplies the rows for the "preference" value fetched in the test, which runs once for each
    // of them.
    void switcherAloneWithIconPreviews_data() { addAppearanceRows(); }

    // With the window switcher as the sole module and icons as its previews, accessibility is
    // required, screen recording is optional and the other three kinds are inactive, so all three
    // groups appear.
    void switcherAloneWithIconPreviews()
    {
        QFETCH(AppearancePreference, preference);
        Page page;
        // Set before the page loads, since the test never presses "Refresh" and still expects
        // "Granted".
        page.access.states.insert(PermissionKind::accessibility, PermissionState::granted);
        page.settings().setEnabledModules(moduleIDs({"windowSwitcher"}));
        page.settings().setWindowPreviewKind(WindowPreviewKind::icon);
        page.harness.setPreference(preference);
        QVERIFY(page.load());

        QCOMPARE(headings(page), (QStringList{QStringLiteral("required"), QStringLiteral("optional"), QStringLiteral("inactive")}));
        QVERIFY(page.item(QStringLiteral("permission-card-required-accessibility")));
        QQuickItem *screen = page.item(QStringLiteral("permission-card-optional-screenRecording"));
        QVERIFY(screen);
        // The line has to exist even while hidden, as the lookup result is dereferenced without a
        // check.
        QVERIFY(!page.item(QStringLiteral("noCapability"), screen)->isVisible());
        // The group is part of a card's object name, so finding the card also proves which group
        // holds it.
        for (const char *kind : {"calendar", "camera", "inputMonitoring"}) {
            QQuickItem *card = page.item(QStringLiteral("permission-card-inactive-") + QLatin1String(kind));
            QVERIFY2(card, kind);
            QVERIFY(page.item(QStringLiteral("noCapability"), card)->isVisible());
            // Not used: nothing to request or open, only "Refresh".
            QCOMPARE(page.buttons(card), QStringList{QStringLiteral("Refresh")});
        }
        // Read when shown: granted, with its test.
        QQuickItem *accessibility = page.item(QStringLiteral("permission-card-required-accessibility"));
        QCOMPARE(page.item(QStringLiteral("permission-status-accessibility"), accessibility)->property("title").toString(),
                 QStringLiteral("Granted"));
        QCOMPARE(page.buttons(accessibility), (QStringList{QStringLiteral("Refresh"), QStringLiteral("Test Access")}));
        page.save(QStringLiteral("PermissionCenterSwitcherIcons"));
    }

    void everythingOnWithGesturesAndStillThumbnails_data() { addAppearanceRows(); }

    // The opposite case: with all modules, still thumbnails and gestures on, the five kinds are
    // all required and the other two headings disappear.
    void everythingOnWithGesturesAndStillThumbnails()
    {
        QFETCH(AppearancePreference, preference);
        Page page;
        page.settings().setEnabledModules(QSet<ModuleID>(ModuleCatalog::ids().cbegin(), ModuleCatalog::ids().cend()));
        page.settings().setWindowPreviewKind(WindowPreviewKind::stillThumbnail);
        page.settings().setGestureEnabled(true);
        // A prompt that can still be shown turns the camera's primary action into "Request
        // Access", with "Open Permissions" as a separate button beside it.
        page.access.prompts.insert(PermissionKind::camera, true);
        page.harness.setPreference(preference);
        QVERIFY(page.load(QSize(900, 2000)));

        QCOMPARE(headings(page), QStringList{QStringLiteral("required")});
        for (const char *kind : {"accessibility", "screenRecording", "calendar", "camera", "inputMonitoring"})
            QVERIFY2(page.item(QStringLiteral("permission-card-required-") + QLatin1String(kind)), kind);
        QQuickItem *camera = page.item(QStringLiteral("permission-card-required-camera"));
        QCOMPARE(page.buttons(camera),
                 (QStringList{QStringLiteral("Request Access"), QStringLiteral("Open Permissions"), QStringLiteral("Refresh")}));
        page.save(QStringLiteral("PermissionCenterEverything"));
    }

    void inputMonitoringDeniedWithoutPrompt_data() { addAppearanceRows(); }

    // Window management with gestures on makes input monitoring required. It is denied and no
    // prompt is set for it, so the primary action itself reads "Open Permissions" and the separate
    // settings button stays hidden.
    void inputMonitoringDeniedWithoutPrompt()
    {
        QFETCH(AppearancePreference, preference);
        Page page;
        page.settings().setEnabledModules(moduleIDs({"windowManagement"}));
        page.settings().setGestureEnabled(true);
        page.access.states.insert(PermissionKind::inputMonitoring, PermissionState::denied);
        page.harness.setPreference(preference);
        QVERIFY(page.load(QSize(900, 1500)));

        QQuickItem *card = page.item(QStringLiteral("permission-card-required-inputMonitoring"));
        QVERIFY(card);
        QQuickItem *pill = page.item(QStringLiteral("permission-status-inputMonitoring"), card);
        QVERIFY(pill);
        QCOMPARE(pill->property("title").toString(), QStringLiteral("Denied"));
        // The accessible name is the pill's object name, while the state it shows is read from its
        // title.
        QCOMPARE(accessibleName(pill), QStringLiteral("permission-status-inputMonitoring"));
        QCOMPARE(page.buttons(card), (QStringList{QStringLiteral("Open Permissions"), QStringLiteral("Show App in File Manager"),
                                                  QStringLiteral("Refresh")}));
        QVERIFY(page.item(QStringLiteral("stateMessage"), card)->isVisible());
        QVERIFY(page.item(QStringLiteral("buildSummary"), card)->isVisible());
        QCOMPARE(page.item(QStringLiteral("buildSummary"), card)->property("text").toString(), page.access.buildSummary);
        page.save(QStringLiteral("PermissionCenterInputMonitoringDenied"));

        // Real mouse clicks, checked through what the fake recorded: one reveal, then one opening
        // of the settings for this kind.
        page.click(page.item(QStringLiteral("revealApp"), card));
        QCOMPARE(page.access.reveals, 1);
        page.click(page.item(QStringLiteral("primaryAction"), card));
        QCOMPARE(page.access.openedSettings, QList<PermissionKind>{PermissionKind::inputMonitoring});
        // The banner names the permission as the user sees it, "Touchpad Gestures", not by its
        // kind.
        QCOMPARE(page.fixture.environment->state().banner()->message, QStringLiteral("Showed how Touchpad Gestures is granted on this desktop."));
    }

    void paneLinksOpenThisPageInTheMainWindow()
    {
        // The road a user takes from any "Open Permissions": the real permission service
        // over a scripted desktop, the main window past setup on its dashboard.
        EnvironmentFixture fixture;
        // This and the denied calendar status are set before make(), so the environment starts
        // past setup with the consent already declined.
        fixture.completeOnboardingBeforeStart();
        fixture.permissionSystem.calendarStatus = PermissionStatusCode::calendarDenied;
        AppEnvironment &environment = fixture.make();
        environment.settings().setEnabledModules(moduleIDs({"vesk", "calendar"}));
        QStringList opened;
        OpenWindowAction openWindow([&opened](const QString &id) { opened << id; });
        QmlHarness harness;
        harness.engine().rootContext()->setContextProperty(QStringLiteral("testEnvironment"), &environment);
        harness.engine().rootContext()->setContextProperty(QStringLiteral("testOpenWindow"), &openWindow);
        QVERIFY(harness.load(QStringLiteral("ContentView { environment: testEnvironment; openWindow: testOpenWindow }"), QSize(1100, 1400)));
        // The card must be absent at first, or finding it later would not prove that the link
        // changed the page.
        QVERIFY(!findItem(harness.window()->contentItem(), QStringLiteral("permission-card-required-calendar")));

        environment.permissions().openSystemSettings(PermissionKind::calendar);
        // Polls until the card appears, because the page may be created only after events are
        // processed. The macro hands back no pointer, so the card is looked up again below.
        QTRY_VERIFY(findItem(harness.window()->contentItem(), QStringLiteral("permission-card-required-calendar")));
        QQuickItem *card = findItem(harness.window()->contentItem(), QStringLiteral("permission-card-required-calendar"));
        QCOMPARE(findItem(card, QStringLiteral("permission-status-calendar"))->property("title").toString(), QStringLiteral("Denied"));
        // The consent was declined: the card offers the way back.
        QQuickItem *askAgain = findItem(card, QStringLiteral("askAgain"));
        QVERIFY(askAgain && askAgain->isVisible());
        QCOMPARE(findItem(card, QStringLiteral("helpText"))->property("text").toString(),
                 PermissionHelp::whatGrantsItHere(PermissionKind::calendar));
    }

    void paneLinksShowAMessageBoxWhileSetupShows()
    {
        EnvironmentFixture fixture;
        AppEnvironment &environment = fixture.make();
        // Guards the premise: the fixture was made without completing onboarding, which is what
        // sends the link to a message box instead of the page.
        QVERIFY(!environment.settings().didCompleteOnboarding());
        environment.permissions().openSystemSettings(PermissionKind::screenRecording);
        QMessageBox *box = nullptr;
        // Works because openSystemSettings() returns while the box is still open; a call that
        // blocked would never reach this search.
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (auto *candidate = qobject_cast<QMessageBox *>(widget); candidate && candidate->isVisible())
                box = candidate;
        }
        QVERIFY(box);
        QCOMPARE(box->text(), PermissionHelp::whatGrantsItHere(PermissionKind::screenRecording));
        // The selected section must not have moved to the permissions page behind the box.
        QVERIFY(environment.state().selectedSection() != AppSection::permissions);
        // A box left open would remain a visible top-level widget for the tests that follow.
        box->close();
    }

    // Follows the details through their states: closed at first, opened by a click to show the
    // time, then the diagnostic shown by "Test Access" and hidden again by "Refresh".
    void technicalDetailsShowTheDiagnosticAndTheTime()
    {
        Page page;
        page.settings().setEnabledModules(moduleIDs({"windowManagement"}));
        page.access.states.insert(PermissionKind::accessibility, PermissionState::granted);
        // The fake's prepared outcome for accessibility, whose text the card is expected to show
        // after "Test Access".
        page.access.diagnoses.insert(PermissionKind::accessibility, {PermissionKind::accessibility, PermissionState::granted,
                                                                     QDateTime::currentDateTime(), QStringLiteral("Focused app identified.")});
        QVERIFY(page.load(QSize(900, 1500)));
        QQuickItem *card = page.item(QStringLiteral("permission-card-required-accessibility"));
        QVERIFY(card);
        QQuickItem *checked = page.item(QStringLiteral("checkedAt"), card);
        QVERIFY(!checked->isVisible());
        page.click(page.item(QStringLiteral("technicalDetails"), card));
        QVERIFY(checked->isVisible());
        // Just the prefix is compared, since the time after it differs from run to run.
        QVERIFY(accessibleName(checked).startsWith(QStringLiteral("Checked ")));
        QVERIFY(!page.item(QStringLiteral("diagnostic"), card)->isVisible());

        page.click(page.item(QStringLiteral("testAccess"), card));
        QVERIFY(page.item(QStringLiteral("diagnostic"), card)->isVisible());
        QCOMPARE(accessibleName(page.item(QStringLiteral("diagnostic"), card)), QStringLiteral("Focused app identified."));
        page.click(page.item(QStringLiteral("refresh"), card));
        QVERIFY(!page.item(QStringLiteral("diagnostic"), card)->isVisible());
    }
};

// The generated main creates the application object before any test runs; the message box test
// needs it to be a QApplication, as QMessageBox is a widget.
QTEST_MAIN(PermissionCenterViewTest)
#include "PermissionCenterViewTest.moc"
