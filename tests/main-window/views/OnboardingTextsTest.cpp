// SPDX-License-Identifier: GPL-3.0-or-later
#include "OnboardingTexts.h"

#include "ModuleCatalog.h"
#include "ModuleDescriptor.h"
#include "ModuleIDs.h"

#include <QTest>

// Checks the pure functions that give setup its wording and its small choices, without a window or
// an environment. Qt Test runs a `_data` slot before the slot of the same name and then calls that
// slot once per row, with QFETCH reading the columns by name. The expected texts are spelled out
// in full, so a change of wording in the product needs the same change here. The rows share
// nothing, so they can be added or moved freely.
Q_DECLARE_METATYPE(PermissionKind)
Q_DECLARE_METATYPE(PermissionState)

// The pure rules behind setup's pages: the ready page's module list and what a permission step
// says and offers.
class OnboardingTextsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The expected rows are raw module ids. Two leading spaces mark a module that has required
    // modules of its own, so `"  media"` stands for media drawn under vesk.
    void summaryListsWhatWouldRun_data()
    {
        QTest::addColumn<QSet<ModuleID>>("selection");
        QTest::addColumn<QStringList>("rows");
        QTest::newRow("first-start selection")
            << ModuleCatalog::onboardingSelection()
            << QStringList{"windowManagement", "clipboardHistory", "shelf", "vesk", "  media"};
        QTest::newRow("nothing") << QSet<ModuleID>() << QStringList();
        // Resolving drops a module whose parent is not chosen.
        QTest::newRow("media alone") << moduleIDs({"media"}) << QStringList();
        // The selection is a set and carries no order, so the order of the result has to come from
        // the function. Calendar and cameraMirror stay because vesk is chosen too, and `unknown`
        // gives no row.
        QTest::newRow("dependents under their parent, in catalogue order")
            << moduleIDs({"cameraMirror", "vesk", "calendar", "workspaces", "unknown"})
            << QStringList{"workspaces", "vesk", "  calendar", "  cameraMirror"};
    }

    void summaryListsWhatWouldRun()
    {
        QFETCH(QSet<ModuleID>, selection);
        QFETCH(QStringList, rows);
        QStringList listed;
        // `+` binds tighter than `<<`, so the indent and the id are joined into one entry before
        // it is appended.
        for (const ModuleDescriptor *descriptor : Onboarding::summaryModules(selection))
            listed << (descriptor->requiredModules.isEmpty() ? QString() : QStringLiteral("  ")) + descriptor->id.rawValue;
        QCOMPARE(listed, rows);
    }

    // An empty `message` means that no message at all is expected, and `isRelaunchHint` is then
    // not compared. The rows pair states with kinds where more than one rule could apply, which
    // fixes the order in which the rules are tried.
    void stepMessageTakesTheFirstMatchingRow_data()
    {
        QTest::addColumn<PermissionState>("state");
        QTest::addColumn<PermissionKind>("kind");
        QTest::addColumn<bool>("attempted");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("isRelaunchHint");
        using S = PermissionState;
        using K = PermissionKind;
        // Shared by denied accessibility and denied screen recording. The other three kinds each
        // have a denied text of their own below.
        const QString pathHint = QStringLiteral("The X server or the window manager does not offer what this needs yet. Tap Show How It's Granted to see what grants it here.");
        const QString calendarHint = QStringLiteral("If you already allowed access, tap Check Again. Calendars are read from the Evolution Data Server, which must be installed.");
        QTest::newRow("denied input monitoring") << S::denied << K::inputMonitoring << false
            << QStringLiteral("Another program already receives touchpad swipes (the X server gives them to one program at a time). Quit it, or turn gestures off, then tap Check Again.") << false;
        QTest::newRow("denied camera") << S::denied << K::camera << false
            << QStringLiteral("This computer remembers an earlier Camera decision for Tavikly — even after reinstalling. Tap Ask Again to change it, and make sure your account may open the camera device, then tap Check Again.") << false;
        // Denied Calendar has its own row, which wins over the requested-Calendar hint.
        QTest::newRow("denied calendar, requested") << S::denied << K::calendar << true
            << QStringLiteral("This computer remembers an earlier Calendar decision for Tavikly — even after deleting and reinstalling the app. Tap Ask Again to change it, then tap Check Again.") << false;
        QTest::newRow("denied accessibility") << S::denied << K::accessibility << false << pathHint << false;
        QTest::newRow("denied screen recording") << S::denied << K::screenRecording << false << pathHint << false;
        // Calendar and input monitoring have their own needsReview sentence. Accessibility, screen
        // recording and camera share one pattern with the permission's title put in, and screen
        // recording appears there as "Screen Capture".
        QTest::newRow("needs review calendar") << S::needsReview << K::calendar << false
            << QStringLiteral("Calendar access not confirmed for this build — make sure the Evolution Data Server is installed, then tap Check Again.") << false;
        QTest::newRow("needs review input monitoring") << S::needsReview << K::inputMonitoring << false
            << QStringLiteral("Permission not confirmed yet — tap Check Again to probe the X server once more.") << false;
        QTest::newRow("needs review accessibility") << S::needsReview << K::accessibility << false
            << QStringLiteral("Accessibility could not be confirmed for this build. Tap Show How It's Granted to see what grants it here.") << false;
        QTest::newRow("needs review screen recording") << S::needsReview << K::screenRecording << false
            << QStringLiteral("Screen Capture could not be confirmed for this build. Tap Show How It's Granted to see what grants it here.") << false;
        QTest::newRow("needs review camera") << S::needsReview << K::camera << false
            << QStringLiteral("Camera could not be confirmed for this build. Tap Show How It's Granted to see what grants it here.") << false;
        // The two relaunch rows are the ones that set the hint flag. Calendar is marked as
        // attempted here and still gets the relaunch text, so that rule comes ahead of the hint
        // for a requested calendar.
        QTest::newRow("requires relaunch input monitoring") << S::requiresRelaunch << K::inputMonitoring << true
            << QStringLiteral("Access is now available. Quit and reopen Tavikly after setup to finish applying touchpad gestures.") << true;
        QTest::newRow("requires relaunch calendar") << S::requiresRelaunch << K::calendar << true
            << QStringLiteral("Access is now available. Quit and reopen Tavikly after setup to finish applying calendar.") << true;
        // Once calendar was asked for, three different states lead to the same hint. The
        // notRequested row with `attempted` false gives nothing, so the attempt is what brings the
        // hint up.
        QTest::newRow("not requested calendar, requested") << S::notRequested << K::calendar << true << calendarHint << false;
        QTest::newRow("restricted calendar, requested") << S::restricted << K::calendar << true << calendarHint << false;
        QTest::newRow("unavailable calendar, requested") << S::unavailable << K::calendar << true << calendarHint << false;
        QTest::newRow("not requested calendar, not requested yet") << S::notRequested << K::calendar << false << QString() << false;
        // No camera device: the step says so, whether asked or not.
        QTest::newRow("unavailable camera, requested") << S::unavailable << K::camera << true << "No available camera was found." << false;
        QTest::newRow("unavailable camera, not requested yet") << S::unavailable << K::camera << false << "No available camera was found." << false;
        QTest::newRow("restricted accessibility") << S::restricted << K::accessibility << true << QString() << false;
        // A granted calendar stays silent although it was asked for, so the hint must not outlast
        // the grant.
        QTest::newRow("granted calendar, requested") << S::granted << K::calendar << true << QString() << false;
    }

    void stepMessageTakesTheFirstMatchingRow()
    {
        QFETCH(PermissionState, state);
        QFETCH(PermissionKind, kind);
        QFETCH(bool, attempted);
        QFETCH(QString, message);
        QFETCH(bool, isRelaunchHint);
        const std::optional<Onboarding::StepMessage> found = Onboarding::stepMessage(state, kind, attempted);
        // Compares presence first. A result that holds an empty text would fail here, because a
        // silent step must come back as no value.
        QCOMPARE(found.has_value(), !message.isEmpty());
        if (found) {
            QCOMPARE(found->text, message);
            QCOMPARE(found->isRelaunchHint, isRelaunchHint);
        }
    }

    // Input monitoring goes by whether a prompt is possible, camera by being denied, and calendar
    // by being denied or already asked for. Accessibility and screen recording get no offer even
    // when denied after an attempt.
    void checkAgainIsOfferedWhereItCanHelp_data()
    {
        QTest::addColumn<PermissionKind>("kind");
        QTest::addColumn<PermissionState>("state");
        QTest::addColumn<bool>("canPrompt");
        QTest::addColumn<bool>("attempted");
        QTest::addColumn<bool>("offered");
        using S = PermissionState;
        using K = PermissionKind;
        QTest::newRow("input monitoring, no prompt") << K::inputMonitoring << S::denied << false << false << true;
        QTest::newRow("input monitoring, prompt") << K::inputMonitoring << S::notRequested << true << true << false;
        QTest::newRow("camera denied") << K::camera << S::denied << false << false << true;
        QTest::newRow("camera needs review") << K::camera << S::needsReview << false << true << false;
        QTest::newRow("calendar requested") << K::calendar << S::notRequested << true << true << true;
        QTest::newRow("calendar denied") << K::calendar << S::denied << false << false << true;
        QTest::newRow("calendar untouched") << K::calendar << S::unavailable << false << false << false;
        QTest::newRow("accessibility denied") << K::accessibility << S::denied << false << true << false;
        QTest::newRow("screen recording denied") << K::screenRecording << S::denied << false << true << false;
    }

    void checkAgainIsOfferedWhereItCanHelp()
    {
        QFETCH(PermissionKind, kind);
        QFETCH(PermissionState, state);
        QFETCH(bool, canPrompt);
        QFETCH(bool, attempted);
        QFETCH(bool, offered);
        // `canPrompt` and `attempted` are neighbouring bools, so swapping them would still
        // compile. The "camera needs review" row has them as false and true.
        QCOMPARE(Onboarding::canCheckAgain(kind, state, canPrompt, attempted), offered);
    }

    // `index` is the place of the dot and is judged against a current step of 1. A satisfied step
    // keeps its accent both before and at the current step, while an open one changes its role
    // with its position.
    void stepDotsFollowStateAndPosition_data()
    {
        QTest::addColumn<bool>("satisfied");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("role");
        QTest::newRow("satisfied, before") << true << 0 << "permissionAccent";
        QTest::newRow("satisfied, current") << true << 1 << "permissionAccent";
        QTest::newRow("open, before") << false << 0 << "secondary";
        QTest::newRow("open, current") << false << 1 << "accent";
        QTest::newRow("open, after") << false << 2 << "secondaryFaint";
    }

    void stepDotsFollowStateAndPosition()
    {
        QFETCH(bool, satisfied);
        QFETCH(int, index);
        QFETCH(QString, role);
        // The last argument is the current step, fixed at 1, so indexes 0, 1 and 2 mean before,
        // current and after.
        QCOMPARE(Onboarding::stepDotRole(satisfied, index, 1), role);
    }
};

// The guiless main makes a core application without a GUI, which is enough because nothing here
// creates a window or an item.
QTEST_GUILESS_MAIN(OnboardingTextsTest)
#include "OnboardingTextsTest.moc"
