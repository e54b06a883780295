// SPDX-License-Identifier: GPL-3.0-or-later
#include "OnboardingModel.h"

#include "AppSettings.h"
#include "AppState.h"
#include "EnvironmentFixture.h"
#include "FakePermissionAccess.h"
#include "ModuleCatalog.h"
#include "ModuleIDs.h"
#include "ModuleRegistry.h"

#include <QSignalSpy>
#include <QTest>

using namespace std::chrono_literals;

using States = QHash<PermissionKind, PermissionState>;
// Drives an OnboardingModel through setup's pages with Qt Test and checks what it shows, asks for
// and stores. A test builds a Setup, seeds the fakes, calls make(), then walks the pages by
// calling the model as the view would. Time moves only through the manual scheduler, so a test can
// stop one millisecond before a deadline and then step onto it. Values the model reads at its
// start must be seeded before make(); a permission changed later is seen only once something makes
// the model read it again.
Q_DECLARE_METATYPE(States)
Q_DECLARE_METATYPE(PermissionKind)
Q_DECLARE_METATYPE(PermissionState)
Q_DECLARE_METATYPE(QList<PermissionKind>)

// Setup's choices, pages and permission tracking over an environment of doubles: permissions
// answered by a fake, time moved by hand.
class OnboardingModelTest : public QObject
{
    Q_OBJECT

private:
    // Members are destroyed in reverse order: the model goes first, then the fixture whose
    // environment it uses, and last the fake that the fixture points to. Keep the declarations in
    // this order.
    struct Setup {
        FakePermissionAccess permissions;
        EnvironmentFixture fixture;
        std::unique_ptr<OnboardingModel> model;

        // The fixture keeps the address of the sibling member, so it must be set before make()
        // builds the environment, and a Setup must stay where it was constructed.
        Setup() { fixture.permissionAccess = &permissions; }

        //! The environment and one model as the view makes it; its first tasks have run.
        OnboardingModel &make()
        {
            // The environment does not exist before this call, so the stored defaults, login item
            // and windows that a test wants the model to start from are seeded earlier.
            fixture.make();
            model = std::make_unique<OnboardingModel>();
            // Same order as in QML, where properties are set before componentComplete() is called,
            // so the model starts its work with the environment already known.
            model->setEnvironment(fixture.environment.get());
            model->componentComplete();
            // Runs what is due now without moving the clock; later delays in a test therefore
            // count from zero.
            fixture.scheduler.runPending();
            return *model;
        }
        // Valid only after make(), since the pointer is dereferenced without a check.
        AppEnvironment &environment() const { return *fixture.environment; }
        ManualScheduler &scheduler() { return fixture.scheduler; }

        //! From the welcome page to the permission page with \a modules chosen.
        void enterPermissions(const QSet<ModuleID> &modules, bool gestures = false)
        {
            // The choices go in before the pages turn, because the permission steps follow from
            // the chosen modules and the gesture switch.
            model->setSelectedModules(modules);
            model->setGestureEnabled(gestures);
            model->goForward();
            model->goForward();
            // Two steps forward reach page 2 only from page 0, so call this on a fresh model. A
            // failed QCOMPARE returns from this helper, not from the test that called it.
            QCOMPARE(model->page(), 2);
            // Lets the reads started on entry finish, so that the current step is settled when the
            // caller looks at it.
            scheduler().runPending();
        }
        // The count grows over the whole life of the fake, and entering the page already reads.
        // Callers take a baseline first and compare differences.
        [[nodiscard]] int readsOf(PermissionKind kind) const { return int(permissions.stateReads.count(kind)); }
    };

private Q_SLOTS:
    // An empty stored list stands for a first start, where the catalogue's own selection is
    // expected instead of an empty one.
    void choicesStartFromTheStoredSettings_data()
    {
        QTest::addColumn<QStringList>("stored");
        QTest::addColumn<bool>("storedGestures");
        QTest::addColumn<QSet<ModuleID>>("selection");
        QTest::newRow("first start") << QStringList() << false << ModuleCatalog::onboardingSelection();
        QTest::newRow("a stored choice") << QStringList{"clipboardHistory", "workspaces"} << true
                                         << moduleIDs({"clipboardHistory", "workspaces"});
    }

    void choicesStartFromTheStoredSettings()
    {
        QFETCH(QStringList, stored);
        QFETCH(bool, storedGestures);
        QFETCH(QSet<ModuleID>, selection);
        Setup setup;
        // An empty list is not written at all: a missing key means that no choice was made yet,
        // which is not the same as a stored choice of nothing.
        if (!stored.isEmpty())
            setup.fixture.defaults.setStringArray(SettingsKeys::enabledModules, stored);
        setup.fixture.defaults.setBoolean(SettingsKeys::gestureEnabled, storedGestures);
        setup.fixture.defaults.setString(SettingsKeys::windowPreviewKind, QStringLiteral("livePreview"));
        OnboardingModel &model = setup.make();

        QCOMPARE(model.selectedModules(), selection);
        QCOMPARE(model.gestureEnabled(), storedGestures);
        QCOMPARE(model.windowPreviewKind(), WindowPreviewKind::livePreview);
        // Opening at login starts on whatever the login item says.
        QCOMPARE(setup.fixture.loginItem.currentStatus, LoginItem::Status::notRegistered);
        // The switch starts on although the login item is not registered. It is only a choice
        // until finishOnboarding() acts on it.
        QVERIFY(model.launchAtLogin());
        QCOMPARE(model.page(), 0);
        QCOMPARE(model.stepLabel(), QStringLiteral("Step 1 of 4"));
        QVERIFY(model.canContinue());
    }

    // The permission page still counts as page 2 when no chosen module needs a permission; it just
    // has no steps to hold the user.
    void pagesWithoutStepsAreLeftAtOnce()
    {
        Setup setup;
        OnboardingModel &model = setup.make();
        // Choices that need no permission; "Continue" holds nothing back on the first pages.
        model.setSelectedModules({});
        // Goes on with nothing selected, which shows that an empty choice does not block the
        // module page either.
        model.goForward();
        QCOMPARE(model.stepLabel(), QStringLiteral("Step 2 of 4"));
        QVERIFY(model.canContinue());
        model.setSelectedModules(moduleIDs({"clipboardHistory", "shelf"}));
        model.goForward();
        setup.scheduler().runPending();
        QCOMPARE(model.page(), 2);
        // With an empty step list the label falls back from "Permission x of y" to the page count,
        // the index rests at 0, and having visited every step is true from the start. That is what
        // lets Continue leave at the first press.
        QVERIFY(model.requiredPermissionSteps().isEmpty());
        QCOMPARE(model.stepLabel(), QStringLiteral("Step 3 of 4"));
        QCOMPARE(model.permissionStepIndex(), 0);
        QVERIFY(model.hasVisitedAllPermissionSteps());
        QVERIFY(!model.canShowPromptForCurrentStep());
        QVERIFY(model.canContinue());
        model.goForward();
        QCOMPARE(model.page(), 3);
        QCOMPARE(model.stepLabel(), QStringLiteral("Step 4 of 4"));
        model.goBack();
        model.goBack();
        model.goBack();
        QCOMPARE(model.page(), 0);
        // One press more than there are pages to go back: on page 0 going back does nothing, so
        // the page never becomes negative.
        model.goBack();
        QCOMPARE(model.page(), 0);
    }

    // The step column is an index into the three steps of the test. A state that requires a
    // relaunch lets the user go on just like a granted one, while the last step, index 2, lets
    // them go on even when it is denied.
    void continueWaitsOnEveryStepButTheLast_data()
    {
        QTest::addColumn<int>("step");
        QTest::addColumn<PermissionState>("state");
        QTest::addColumn<bool>("canContinue");
        QTest::newRow("first step not requested") << 0 << PermissionState::notRequested << false;
        QTest::newRow("first step denied") << 0 << PermissionState::denied << false;
        QTest::newRow("first step granted") << 0 << PermissionState::granted << true;
        QTest::newRow("first step requires relaunch") << 0 << PermissionState::requiresRelaunch << true;
        QTest::newRow("second step unavailable") << 1 << PermissionState::unavailable << false;
        QTest::newRow("last step not requested") << 2 << PermissionState::notRequested << true;
        QTest::newRow("last step denied") << 2 << PermissionState::denied << true;
    }

    // Walks to the chosen step, gives it the state of the row, and checks Continue, its hint and
    // where it leads.
    void continueWaitsOnEveryStepButTheLast()
    {
        QFETCH(int, step);
        QFETCH(PermissionState, state);
        QFETCH(bool, canContinue);
        Setup setup;
        OnboardingModel &model = setup.make();
        // The order matters: the model must list the steps exactly like this, and the indexes in
        // the data rows refer to it.
        const QList<PermissionKind> steps{PermissionKind::accessibility, PermissionKind::screenRecording, PermissionKind::calendar};
        // Already denied, so nothing is asked for by itself.
        for (PermissionKind kind : steps)
            setup.permissions.states.insert(kind, PermissionState::denied);
        setup.enterPermissions(moduleIDs({"windowSwitcher", "vesk", "calendar"}));
        QCOMPARE(model.requiredPermissionSteps(), steps);
        QCOMPARE(model.stepLabel(), QStringLiteral("Permission 1 of 3"));
        // On the first of three denied steps nothing was granted or skipped yet, so Continue must
        // be off before the walk begins.
        QVERIFY(!model.canContinue());
        // Walked to the step over granted ones, which are then reset.
        for (int i = 0; i < step; ++i) {
            // For step 2 the loop runs twice: it grants Accessibility and goes forward, then
            // grants Screen Recording and goes forward, which leaves the index at 2.
            setup.permissions.states.insert(steps.at(i), PermissionState::granted);
            // Changing the fake's table tells the model nothing by itself. The notification makes
            // it read again, and the reading is in once the pending tasks have run.
            setup.permissions.notify(steps.at(i));
            setup.scheduler().runPending();
            model.goForward();
            setup.scheduler().runPending();
        }
        QCOMPARE(model.permissionStepIndex(), step);
        QCOMPARE(model.stepLabel(), QStringLiteral("Permission %1 of 3").arg(step + 1));
        setup.permissions.states.insert(steps.at(step), state);
        setup.permissions.notify(steps.at(step));
        setup.scheduler().runPending();
        QCOMPARE(model.canContinue(), canContinue);
        // Off, Continue says why beside it.
        QCOMPARE(model.continueHint(), canContinue ? QString()
                                                   : QStringLiteral("Allow %1 or choose Skip for now to continue.").arg(permissionTitle(steps.at(step))));
        if (canContinue) {
            model.goForward();
            // Continue on the last step, index 2, opens page 3. On an earlier step it only moves
            // to the next permission, so the page stays 2.
            QCOMPARE(model.page(), step == 2 ? 3 : 2);
        }
    }

    // Going back visits granted steps too, although entering the page passed over them.
    void backWalksBackThroughTheSteps()
    {
        Setup setup;
        // Read when setup is shown.
        setup.permissions.states.insert(PermissionKind::accessibility, PermissionState::granted);
        OnboardingModel &model = setup.make();
        // Gives two steps, the granted Accessibility and the open Calendar. Entry lands on index
        // 1, and the label counts the granted one as well, hence "2 of 2".
        setup.enterPermissions(moduleIDs({"windowManagement", "vesk", "calendar"}));
        // The first open step is the current one on entry.
        QCOMPARE(model.permissionStepIndex(), 1);
        QCOMPARE(model.stepLabel(), QStringLiteral("Permission 2 of 2"));
        model.goBack();
        QCOMPARE(model.page(), 2);
        QCOMPARE(model.permissionStepIndex(), 0);
        // From step 0 there is no earlier step, so the same button now leaves for page 1 and the
        // label counts pages again.
        model.goBack();
        QCOMPARE(model.page(), 1);
        QCOMPARE(model.stepLabel(), QStringLiteral("Step 2 of 4"));
    }

    // With no open step to stop at, the model takes the last one, here index 1 of two, and counts
    // the steps as visited without a single skip. A permission that waits for a relaunch is
    // satisfied for this purpose.
    void allStepsSatisfiedOnEntrySitOnTheLast()
    {
        Setup setup;
        setup.permissions.states.insert(PermissionKind::accessibility, PermissionState::granted);
        setup.permissions.states.insert(PermissionKind::inputMonitoring, PermissionState::requiresRelaunch);
        setup.fixture.defaults.setBoolean(SettingsKeys::gestureEnabled, true);
        OnboardingModel &model = setup.make();
        setup.enterPermissions(moduleIDs({"windowManagement"}), true);
        QCOMPARE(model.permissionStepIndex(), 1);
        QVERIFY(model.hasVisitedAllPermissionSteps());
        QVERIFY(model.canContinue());
    }

    // The first column is what a later read returns after a grant was seen, the second what the
    // model must go on showing. A grant survives a reading of not requested or denied, but gives
    // way to one that requires a relaunch.
    void calendarGrantIsNotLowered_data()
    {
        QTest::addColumn<PermissionState>("reading");
        QTest::addColumn<PermissionState>("kept");
        QTest::newRow("not requested") << PermissionState::notRequested << PermissionState::granted;
        QTest::newRow("denied") << PermissionState::denied << PermissionState::granted;
        QTest::newRow("requires relaunch") << PermissionState::requiresRelaunch << PermissionState::requiresRelaunch;
    }

    void calendarGrantIsNotLowered()
    {
        QFETCH(PermissionState, reading);
        QFETCH(PermissionState, kept);
        Setup setup;
        OnboardingModel &model = setup.make();
        setup.permissions.states.insert(PermissionKind::calendar, PermissionState::granted);
        setup.enterPermissions(moduleIDs({"vesk", "calendar"}));
        // Makes sure the grant has reached the model; without it the rows would not test that a
        // known grant is kept.
        QCOMPARE(model.permissionStates().value(PermissionKind::calendar), PermissionState::granted);
        setup.permissions.states.insert(PermissionKind::calendar, reading);
        // Stands in for the user coming back to the application, which makes the model read its
        // permissions again.
        Q_EMIT qApp->applicationStateChanged(Qt::ApplicationActive);
        setup.scheduler().runPending();
        QCOMPARE(model.permissionStates().value(PermissionKind::calendar), kept);
    }

    // Only a first open step that was not requested yet is asked for without a press. The empty
    // States rows rely on the fake reading a kind it has no entry for as not requested.
    void firstOpenStepIsAskedForByItself_data()
    {
        QTest::addColumn<QSet<ModuleID>>("modules");
        QTest::addColumn<bool>("gestures");
        QTest::addColumn<States>("states");
        QTest::addColumn<QList<PermissionKind>>("requests");
        QTest::newRow("accessibility not requested") << moduleIDs({"windowManagement"}) << true << States{}
                                                     << QList<PermissionKind>{PermissionKind::accessibility};
        QTest::newRow("accessibility denied") << moduleIDs({"windowManagement"}) << true
                                              << States{{PermissionKind::accessibility, PermissionState::denied}}
                                              << QList<PermissionKind>{};
        QTest::newRow("calendar is never asked for by itself")
            << moduleIDs({"windowManagement", "vesk", "calendar"}) << false
            << States{{PermissionKind::accessibility, PermissionState::granted}} << QList<PermissionKind>{};
        QTest::newRow("no steps") << moduleIDs({"shelf"}) << false << States{} << QList<PermissionKind>{};
    }

    void firstOpenStepIsAskedForByItself()
    {
        QFETCH(QSet<ModuleID>, modules);
        QFETCH(bool, gestures);
        QFETCH(States, states);
        QFETCH(QList<PermissionKind>, requests);
        Setup setup;
        OnboardingModel &model = setup.make();
        // Replaces the whole table after make() but before the page is entered, so the entry reads
        // see the state of the row.
        setup.permissions.states = states;
        setup.enterPermissions(modules, gestures);
        // The automatic request comes 300 ms after entry: nothing may be asked at 299 ms, and the
        // request must be there one millisecond later.
        setup.scheduler().advance(299ms);
        QVERIFY(setup.permissions.requests.isEmpty());
        setup.scheduler().advance(1ms);
        QCOMPARE(setup.permissions.requests, requests);
        // Ten more seconds show that the request is not repeated and that the second step, Input
        // Monitoring in the rows with gestures, is not asked for in turn.
        setup.scheduler().advance(10s);
        QCOMPARE(setup.permissions.requests, requests);
        QVERIFY(!model.isRequestingPermission());
    }

    // The delays are pauses from one check to the next, not times from the start. The quick checks
    // fall at 0, 300, 1300, 3300 and 8300 ms, the normal ones at 500, 2500 and 7500 ms.
    void recheckReadsOnItsSchedule_data()
    {
        QTest::addColumn<bool>("quick");
        QTest::addColumn<QList<int>>("delays");
        QTest::newRow("quick") << true << QList<int>{0, 300, 1000, 2000, 5000};
        QTest::newRow("normal") << false << QList<int>{500, 2000, 5000};
    }

    void recheckReadsOnItsSchedule()
    {
        QFETCH(bool, quick);
        QFETCH(QList<int>, delays);
        Setup setup;
        OnboardingModel &model = setup.make();
        // Denied rather than not requested, so that no automatic request adds reads of its own to
        // the count.
        setup.permissions.states.insert(PermissionKind::accessibility, PermissionState::denied);
        setup.enterPermissions(moduleIDs({"windowManagement"}));
        // Entering the page has already read the permission, so only the reads above this number
        // belong to the re-check.
        const int before = setup.readsOf(PermissionKind::accessibility);
        model.startPermissionRecheck(quick);
        QVERIFY(model.isRechecking());
        int checks = 0;
        for (int delay : delays) {
            if (delay > 0) {
                // Stops one millisecond short of the pause: the count must still be that of the
                // checks done so far.
                setup.scheduler().advance(std::chrono::milliseconds(delay - 1));
                // Each check reads the permission, then refreshes every step: two reads.
                QCOMPARE(setup.readsOf(PermissionKind::accessibility) - before, 2 * checks);
                setup.scheduler().advance(1ms);
            } else {
                // A pause of zero cannot be approached from below; its check is due as soon as
                // pending tasks run.
                setup.scheduler().runPending();
            }
            // The increment comes before the product, so the check that just ran is included:
            // after the second pause 2 * 2 = 4 reads are expected, after all five quick ones 10.
            QCOMPARE(setup.readsOf(PermissionKind::accessibility) - before, 2 * ++checks);
        }
        // A minute is far longer than the longest pause, so an unchanged count shows that the
        // schedule ended and does not start over.
        setup.scheduler().advance(60s);
        QCOMPARE(setup.readsOf(PermissionKind::accessibility) - before, 2 * checks);
        QVERIFY(!model.isRechecking());
    }

    // Checks must not overlap: the pause before the next one starts when the running one has its
    // answers, not when it began.
    void recheckWaitsForTheEndOfEachCheck()
    {
        Setup setup;
        setup.permissions.states.insert(PermissionKind::inputMonitoring, PermissionState::denied);
        setup.permissions.states.insert(PermissionKind::accessibility, PermissionState::granted);
        OnboardingModel &model = setup.make();
        setup.enterPermissions(moduleIDs({"windowManagement"}), true);
        QCOMPARE(model.currentPermissionStep(), PermissionKind::inputMonitoring);
        // Held only from here on, so the reads on entry were answered as usual and the current
        // step is known.
        setup.permissions.holdCompletions = true;
        model.startPermissionRecheck(false);
        setup.scheduler().advance(500ms);
        // Input Monitoring is confirmed before it is read; the check waits for the answer.
        QCOMPARE(setup.permissions.confirmations, QList<FakePermissionAccess::Confirmation>{FakePermissionAccess::Confirmation::inputMonitoring});
        // Longer than the next pause of 2000 ms. A schedule that ran on regardless of the open
        // answer would have confirmed a second time by now.
        setup.scheduler().advance(10s);
        QCOMPARE(setup.permissions.confirmations.size(), 1);
        setup.permissions.completeConfirmation(true);
        // The confirmation is only the first half of a check; the state reads that follow it are
        // held too and must be let go before the check is over.
        setup.permissions.releaseAllStates();
        // The next pause counts from now.
        setup.scheduler().advance(1999ms);
        QCOMPARE(setup.permissions.confirmations.size(), 1);
        setup.scheduler().advance(1ms);
        QCOMPARE(setup.permissions.confirmations.size(), 2);
    }

    void stepChangeStopsTheRecheck()
    {
        Setup setup;
        OnboardingModel &model = setup.make();
        setup.permissions.states.insert(PermissionKind::accessibility, PermissionState::denied);
        setup.permissions.states.insert(PermissionKind::screenRecording, PermissionState::denied);
        setup.enterPermissions(moduleIDs({"windowSwitcher"}));
        model.startPermissionRecheck(false);
        // Runs the first of the three normal checks. Two more are still to come, so there is
        // something left for the step change to stop.
        setup.scheduler().advance(500ms);
        QVERIFY(model.isRechecking());
        // "Skip for now" moves on: the re-check of the first step stops there.
        model.advancePermissionStep();
        QCOMPARE(model.permissionStepIndex(), 1);
        QVERIFY(!model.isRechecking());
        setup.scheduler().runPending();
        // Counted after the pending tasks, so that reads caused by the step change itself fall
        // before the baseline and only a surviving re-check could raise the number.
        const int reads = setup.readsOf(PermissionKind::accessibility);
        setup.scheduler().advance(60s);
        QCOMPARE(setup.readsOf(PermissionKind::accessibility), reads);
    }

    // Skipping is a way past a denied permission: once the last step has been passed, the whole
    // page no longer holds the user back.
    void skippingTheLastStepEnablesContinue()
    {
        Setup setup;
        OnboardingModel &model = setup.make();
        setup.permissions.states.insert(PermissionKind::accessibility, PermissionState::denied);
        setup.permissions.states.insert(PermissionKind::screenRecording, PermissionState::denied);
        setup.enterPermissions(moduleIDs({"windowSwitcher"}));
        QVERIFY(!model.canContinue());
        model.advancePermissionStep();
        QCOMPARE(model.permissionStepIndex(), 1);
        QVERIFY(!model.hasVisitedAllPermissionSteps());
        // There is no further step, so the index stays at 1 and the page does not turn. The call
        // only records that the last step was visited.
        model.advancePermissionStep();
        QCOMPARE(model.permissionStepIndex(), 1);
        QVERIFY(model.hasVisitedAllPermissionSteps());
        // Back on the first step, the visit still counts.
        model.goBack();
        // The first step is still denied and is not the last one, so only the recorded visit can
        // enable Continue here.
        QVERIFY(model.canContinue());
    }

    void promptAvailabilityFollowsTheCurrentStep()
    {
        Setup setup;
        OnboardingModel &model = setup.make();
        setup.permissions.states.insert(PermissionKind::accessibility, PermissionState::denied);
        setup.permissions.states.insert(PermissionKind::screenRecording, PermissionState::denied);
        // Only Screen Recording can show a prompt, so the answer has to change when the step does.
        setup.permissions.prompts.insert(PermissionKind::screenRecording, true);
        setup.enterPermissions(moduleIDs({"windowSwitcher"}));
        QVERIFY(!model.canShowPromptForCurrentStep());
        model.advancePermissionStep();
        setup.scheduler().runPending();
        QVERIFY(model.canShowPromptForCurrentStep());
    }

    void aSecondPressWhileRequestingDoesNothing_data()
    {
        QTest::addColumn<PermissionKind>("kind");
        QTest::addColumn<QSet<ModuleID>>("modules");
        QTest::newRow("accessibility") << PermissionKind::accessibility << moduleIDs({"windowManagement"});
        QTest::newRow("calendar, while fronting") << PermissionKind::calendar << moduleIDs({"vesk", "calendar"});
    }

    // Presses once, then twice more while the answer is held, and expects a single request.
    // Afterwards it lets everything finish and checks that the button works again.
    void aSecondPressWhileRequestingDoesNothing()
    {
        QFETCH(PermissionKind, kind);
        QFETCH(QSet<ModuleID>, modules);
        Setup setup;
        // Denied Accessibility is not asked for by itself; a prompt can still show.
        setup.permissions.states.insert(PermissionKind::accessibility, PermissionState::denied);
        setup.permissions.prompts.insert(kind, true);
        OnboardingModel &model = setup.make();
        setup.enterPermissions(modules);
        QVERIFY(model.canShowPromptForCurrentStep());
        QCOMPARE(model.primaryButtonTitle(), QStringLiteral("Request ") + permissionTitle(kind));
        // Set after entering, since the step and its prompt must be known before the first press.
        setup.permissions.holdCompletions = true;

        model.performPrimaryPermissionAction();
        QVERIFY(model.isRequestingPermission());
        QVERIFY(!model.primaryButtonEnabled());
        model.performPrimaryPermissionAction();
        // Two seconds cover the time a Calendar request spends on bringing the window forward, at
        // most 750 ms, so the third press meets a request that was really sent.
        setup.scheduler().advance(2s);
        model.performPrimaryPermissionAction();
        QCOMPARE(setup.permissions.requests, QList<PermissionKind>{kind});

        setup.permissions.completeRequest(PermissionState::denied, QStringLiteral("Not granted."));
        // An answered confirmation can lead to new state reads and the other way round, so both
        // lists are emptied in turns until nothing is held. Stopping after one round could leave
        // the request unfinished.
        while (!setup.permissions.heldConfirmations.isEmpty() || !setup.permissions.heldStates.isEmpty()) {
            if (!setup.permissions.heldConfirmations.isEmpty())
                setup.permissions.completeConfirmation(false);
            setup.permissions.releaseAllStates();
        }
        QVERIFY(!model.isRequestingPermission());
        QVERIFY(model.primaryButtonEnabled());
        QVERIFY(model.attemptedPermissions().contains(kind));
        QCOMPARE(setup.environment().state().banner()->message, QStringLiteral("Not granted."));
        QVERIFY(model.isRechecking());
    }

    // Times are in milliseconds from the press to the request. The 500 ms between the two rows are
    // what the ten fruitless pauses add when there is no window.
    void firstCalendarRequestFrontsTheWindowFirst_data()
    {
        QTest::addColumn<bool>("hasWindow");
        QTest::addColumn<int>("askedAfter");
        // A window that becomes key ends the polling at once; without one it gives up after ten pauses.
        QTest::newRow("main window fronted") << true << 250;
        QTest::newRow("no window") << false << 750;
    }

    void firstCalendarRequestFrontsTheWindowFirst()
    {
        QFETCH(bool, hasWindow);
        QFETCH(int, askedAfter);
        Setup setup;
        setup.permissions.prompts.insert(PermissionKind::calendar, true);
        if (hasWindow)
            setup.fixture.windows.add(QStringLiteral("main"));
        OnboardingModel &model = setup.make();
        setup.enterPermissions(moduleIDs({"vesk", "calendar"}));
        // Calendar is never asked for by itself.
        setup.scheduler().advance(1s);
        QVERIFY(setup.permissions.requests.isEmpty());
        QVERIFY(!model.showsCheckAgain());
        // Building and entering may have logged window calls already; cleared, the first entry is
        // what the press did.
        setup.fixture.windows.log.clear();

        model.performPrimaryPermissionAction();
        // Reading with value() gives an empty string when nothing was logged, so the comparison
        // fails instead of reading past the end.
        QCOMPARE(setup.fixture.windows.log.value(0), QStringLiteral("activate"));
        setup.scheduler().advance(std::chrono::milliseconds(askedAfter - 1));
        QVERIFY(setup.permissions.requests.isEmpty());
        setup.scheduler().advance(1ms);
        QCOMPARE(setup.permissions.requests, QList<PermissionKind>{PermissionKind::calendar});
        // Both confirmations ran, since neither confirmed access; the state stays not requested.
        QCOMPARE(setup.permissions.confirmations.mid(0, 2), (QList<FakePermissionAccess::Confirmation>{
            FakePermissionAccess::Confirmation::calendarQuickly, FakePermissionAccess::Confirmation::calendar}));
        QVERIFY(!model.isRequestingPermission());
        QCOMPARE(model.currentStepState(), PermissionState::notRequested);
        // The request this run keeps "Check Again" and the Calendar hint.
        QVERIFY(model.showsCheckAgain());
        QVERIFY(model.currentStepMessage().startsWith(QStringLiteral("If you already allowed access, tap Check Again.")));
    }

    // A translocated application must not send a request, but the step still knows that a prompt
    // exists and the settings can still be opened.
    void translocatedWithAPromptDisablesOnlyTheRequest()
    {
        Setup setup;
        setup.permissions.states.insert(PermissionKind::accessibility, PermissionState::denied);
        setup.permissions.prompts.insert(PermissionKind::accessibility, true);
        OnboardingModel &model = setup.make();
        setup.enterPermissions(moduleIDs({"windowManagement"}));
        QVERIFY(!model.isTranslocated());
        QVERIFY(model.primaryButtonEnabled());
        model.setBundlePath(QStringLiteral("/private/var/folders/x/apptranslocation/ABC/d"));
        QVERIFY(model.isTranslocated());
        QVERIFY(!model.primaryButtonEnabled());
        QVERIFY(model.canShowPromptForCurrentStep());
        model.openSystemSettingsForCurrentStep();
        QCOMPARE(setup.permissions.openedSettings, QList<PermissionKind>{PermissionKind::accessibility});
        // Without a prompt the button opens the settings, translocated or not.
        setup.permissions.prompts.clear();
        // Clearing the fake's prompts changes nothing in the model until it looks again, which
        // coming back to the application makes it do.
        Q_EMIT qApp->applicationStateChanged(Qt::ApplicationActive);
        setup.scheduler().runPending();
        QCOMPARE(model.primaryButtonTitle(), QStringLiteral("Show How It's Granted"));
        QVERIFY(model.primaryButtonEnabled());
    }

    void stepPageFollowsTheState_data()
    {
        QTest::addColumn<QSet<ModuleID>>("modules");
        QTest::addColumn<bool>("gestures");
        QTest::addColumn<PermissionKind>("kind");
        QTest::addColumn<PermissionState>("state");
        QTest::addColumn<bool>("prompt");
        // The actions row as buttons: empty when there is none.
        QTest::addColumn<QStringList>("actions");
        // One flag serves two checks: the diagnostic is shown exactly in the rows where the build
        // summary has text.
        QTest::addColumn<bool>("diagnostic");
        QTest::addColumn<bool>("hint");
        using K = PermissionKind;
        using S = PermissionState;
        // Needs Accessibility alone; with gestures on, Input Monitoring becomes the second step,
        // which is why those rows expect that kind.
        const QSet<ModuleID> windows = moduleIDs({"windowManagement"});
        QTest::newRow("granted") << windows << false << K::accessibility << S::granted << false << QStringList() << false << false;
        QTest::newRow("requires relaunch") << windows << true << K::inputMonitoring << S::requiresRelaunch << false << QStringList()
                                           << true << true;
        QTest::newRow("input monitoring denied, no prompt")
            << windows << true << K::inputMonitoring << S::denied << false
            << QStringList{"Show How It's Granted", "Check Again", "Show App in File Manager", "Skip for now"} << true << false;
        // With a prompt the request takes the first place and the settings move to a second
        // button, while "Check Again" and the file manager button are left out.
        QTest::newRow("accessibility with a prompt")
            << windows << false << K::accessibility << S::denied << true
            << QStringList{"Request Accessibility", "Show How It's Granted", "Skip for now"} << true << false;
        QTest::newRow("camera denied") << moduleIDs({"vesk", "cameraMirror"}) << false << K::camera << S::denied << false
                                       << QStringList{"Show How It's Granted", "Check Again", "Skip for now"} << false << false;
        // No camera: no settings can help; the step checks again once one is plugged in.
        QTest::newRow("no camera") << moduleIDs({"vesk", "cameraMirror"}) << false << K::camera << S::unavailable << false
                                   << QStringList{"Check Again", "Skip for now"} << false << false;
    }

    // Rebuilds the row of buttons from the model's properties and compares it with the expected
    // one, so a wrong order fails as well as a missing button.
    void stepPageFollowsTheState()
    {
        QFETCH(QSet<ModuleID>, modules);
        QFETCH(bool, gestures);
        QFETCH(PermissionKind, kind);
        QFETCH(PermissionState, state);
        QFETCH(bool, prompt);
        QFETCH(QStringList, actions);
        QFETCH(bool, diagnostic);
        QFETCH(bool, hint);
        Setup setup;
        setup.permissions.states.insert(PermissionKind::accessibility, PermissionState::granted);
        // Must come after the line above: in the rows about Accessibility it replaces the grant,
        // in the others the grant lets entry pass on to the step being tested.
        setup.permissions.states.insert(kind, state);
        setup.permissions.prompts.insert(kind, prompt);
        setup.fixture.defaults.setBoolean(SettingsKeys::gestureEnabled, gestures);
        OnboardingModel &model = setup.make();
        setup.enterPermissions(modules, gestures);
        QCOMPARE(model.currentPermissionStep(), std::optional<PermissionKind>(kind));

        QStringList shown;
        if (model.showsActions()) {
            shown << model.primaryButtonTitle();
            // Without a prompt the primary button already carries this title, so adding it in that
            // case would list it twice.
            if (model.canShowPromptForCurrentStep())
                shown << QStringLiteral("Show How It's Granted");
            if (model.showsCheckAgain())
                shown << QStringLiteral("Check Again");
            if (model.showsRevealButton())
                shown << QStringLiteral("Show App in File Manager");
            shown << QStringLiteral("Skip for now");
        }
        QCOMPARE(shown, actions);
        QCOMPARE(model.showsDiagnostic(), diagnostic);
        QCOMPARE(model.buildSummary().isEmpty(), !diagnostic);
        QCOMPARE(model.currentStepMessageIsRelaunchHint(), hint);
        QCOMPARE(model.currentStepMessage().isEmpty(), state == PermissionState::granted);
    }

    // No camera: the primary button reads the camera again and opens no settings; a camera
    // plugged in meanwhile is found.
    void withoutACameraThePrimaryButtonChecksAgain()
    {
        Setup setup;
        setup.permissions.states.insert(PermissionKind::accessibility, PermissionState::granted);
        setup.permissions.states.insert(PermissionKind::camera, PermissionState::unavailable);
        OnboardingModel &model = setup.make();
        setup.enterPermissions(moduleIDs({"vesk", "cameraMirror"}));
        QCOMPARE(model.currentPermissionStep(), std::optional<PermissionKind>(PermissionKind::camera));
        QCOMPARE(model.currentStepMessage(), QStringLiteral("No available camera was found."));

        // No notification is sent, so the model does not hear of the camera from the fake; the
        // press has to lead to a new read.
        setup.permissions.states.insert(PermissionKind::camera, PermissionState::granted);
        model.performPrimaryPermissionAction();
        setup.scheduler().advance(2s);
        QVERIFY(setup.permissions.openedSettings.isEmpty());
        QCOMPARE(model.currentStepStateName(), QStringLiteral("granted"));
    }

    void aMissingStateReadsNotRequested()
    {
        Setup setup;
        // Held before make(), so not even the first read is answered and the model has no entry
        // for the permission. The state name must then fall back to not requested, with no
        // message.
        setup.permissions.holdCompletions = true;
        OnboardingModel &model = setup.make();
        setup.enterPermissions(moduleIDs({"windowManagement"}));
        QVERIFY(!model.permissionStates().contains(PermissionKind::accessibility));
        QCOMPARE(model.currentStepStateName(), QStringLiteral("notRequested"));
        QVERIFY(model.currentStepMessage().isEmpty());
        QCOMPARE(model.neededFor(), QStringLiteral("Needed for: ") + capabilityTitle(AppCapability::windowControl));
        // The only step is the last: "Continue" is enabled whatever its state.
        QVERIFY(model.canContinue());
    }

    void openingTheSettingsShowsABannerAndRechecks()
    {
        Setup setup;
        setup.permissions.states.insert(PermissionKind::accessibility, PermissionState::granted);
        setup.permissions.states.insert(PermissionKind::inputMonitoring, PermissionState::denied);
        OnboardingModel &model = setup.make();
        setup.enterPermissions(moduleIDs({"windowManagement"}), true);
        QCOMPARE(model.currentPermissionStep(), std::optional(PermissionKind::inputMonitoring));
        // No prompt was seeded for Input Monitoring, so the primary button opens the settings
        // instead of sending a request.
        model.performPrimaryPermissionAction();
        QCOMPARE(setup.permissions.openedSettings, QList<PermissionKind>{PermissionKind::inputMonitoring});
        QCOMPARE(setup.environment().state().banner()->message, QStringLiteral("Showed how Touchpad Gestures is granted on this desktop."));
        QVERIFY(model.isRechecking());
        QVERIFY(setup.permissions.requests.isEmpty());

        // "Check Again" confirms first, reads, and starts the normal re-check afresh.
        setup.permissions.confirmations.clear();
        setup.permissions.states.insert(PermissionKind::inputMonitoring, PermissionState::granted);
        model.checkCurrentPermissionAgain();
        setup.scheduler().runPending();
        // Exactly one: the confirmation of the press itself. The restarted re-check waits 500 ms
        // before its first, and no time has passed.
        QCOMPARE(setup.permissions.confirmations, QList<FakePermissionAccess::Confirmation>{FakePermissionAccess::Confirmation::inputMonitoring});
        QCOMPARE(model.currentStepState(), PermissionState::granted);
        QVERIFY(!model.showsActions());
        // The grant hides the buttons but does not end the re-check that the press started.
        QVERIFY(model.isRechecking());

        model.revealRunningApp();
        QCOMPARE(setup.permissions.reveals, 1);
    }

    void finishingStoresTheChoices_data()
    {
        QTest::addColumn<bool>("gestures");
        QTest::addColumn<bool>("launchAtLogin");
        QTest::newRow("gestures on, open at login") << true << true;
        QTest::newRow("gestures off, not at login") << false << false;
    }

    // Starts from settings that differ from the defaults, finishes setup, and checks which of them
    // are replaced and which are left alone.
    void finishingStoresTheChoices()
    {
        QFETCH(bool, gestures);
        QFETCH(bool, launchAtLogin);
        Setup setup;
        // Already enabled, so finishing with the switch on must not unregister it, and with the
        // switch off must unregister it exactly once.
        setup.fixture.loginItem.currentStatus = LoginItem::Status::enabled;
        setup.fixture.defaults.setString(SettingsKeys::windowPreviewKind, QStringLiteral("livePreview"));
        OnboardingModel &model = setup.make();
        AppSettings &settings = setup.environment().settings();
        // Tables and modifier the user edited before running setup again.
        const SwipeActionTable edited{{SwipeDirection::left, WindowAction::maximize}};
        settings.setGestureModifier(KeyChord::option);
        settings.setGestureSwipeActions(edited);
        settings.setGestureSwipeActionsShift(edited);
        // Changed after the model read "livePreview" at its start, so the later check can tell the
        // model's value from the one in the settings.
        settings.setWindowPreviewKind(WindowPreviewKind::stillThumbnail);

        model.setSelectedModules(moduleIDs({"windowManagement", "clipboardHistory"}));
        model.setGestureEnabled(gestures);
        model.setLaunchAtLogin(launchAtLogin);
        model.finishOnboarding();

        QVERIFY(settings.didCompleteOnboarding());
        QCOMPARE(settings.enabledModules(), moduleIDs({"windowManagement", "clipboardHistory"}));
        // The modules are running as soon as finishing returns; no scheduler step is needed in
        // between.
        QCOMPARE(setup.environment().modules().running(), moduleIDs({"windowManagement", "clipboardHistory"}));
        QVERIFY(settings.clipboardMonitoringEnabled());
        // The preview kind carried through the flow is written back.
        QCOMPARE(settings.windowPreviewKind(), WindowPreviewKind::livePreview);
        QCOMPARE(settings.gestureEnabled(), gestures);
        // Choosing gestures puts the modifier and both swipe tables back to their defaults.
        // Without gestures the user's edits stay: Option and the single swipe to the left.
        QCOMPARE(settings.gestureModifier(), gestures ? KeyChord::control : KeyChord::option);
        QCOMPARE(settings.gestureSwipeActions(), gestures ? AppSettings::defaultGestureSwipeActions() : edited);
        QCOMPARE(settings.gestureSwipeActionsShift(), gestures ? AppSettings::defaultGestureSwipeActionsShift() : edited);
        QCOMPARE(setup.fixture.loginItem.currentStatus, launchAtLogin ? LoginItem::Status::enabled : LoginItem::Status::notRegistered);
        QCOMPARE(setup.fixture.loginItem.unregisterCalls, launchAtLogin ? 0 : 1);
    }

    // Finishes without touching a choice: the stored modules must come back unchanged instead of
    // being replaced by the first-start selection. The login switch is on by default, so the item
    // is registered once.
    void finishingWithAStoredChoiceStoresIt()
    {
        Setup setup;
        setup.fixture.defaults.setStringArray(SettingsKeys::enabledModules, {QStringLiteral("clipboardHistory"), QStringLiteral("workspaces")});
        OnboardingModel &model = setup.make();
        model.finishOnboarding();
        QCOMPARE(setup.environment().settings().enabledModules(), moduleIDs({"clipboardHistory", "workspaces"}));
        QCOMPARE(setup.fixture.loginItem.registerCalls, 1);
    }

    void aRefusedLoginItemStillCompletesSetup()
    {
        Setup setup;
        // Makes the fake refuse the registration. The refusal is reported in a banner, but it must
        // keep neither the completed mark nor the modules from being stored.
        setup.fixture.loginItem.registerFailure = QStringLiteral("The autostart folder is read-only.");
        OnboardingModel &model = setup.make();
        model.finishOnboarding();
        AppState &state = setup.environment().state();
        // Checked on its own because the lines below dereference the optional; a failure here
        // leaves the test before they run.
        QVERIFY(state.banner().has_value());
        QCOMPARE(state.banner()->style, AppBanner::Style::error);
        // The banner may put its own words around the reason, so only the reason has to be found
        // in it.
        QVERIFY2(state.banner()->message.contains(QStringLiteral("The autostart folder is read-only.")), qPrintable(state.banner()->message));
        QVERIFY(setup.environment().settings().didCompleteOnboarding());
        QCOMPARE(setup.environment().settings().enabledModules(), ModuleCatalog::onboardingSelection());
    }

    // The model may go away while reads and timers are still open. Their late answers must find
    // nothing to act on.
    void workAfterTheModelIsGoneWritesNothing()
    {
        Setup setup;
        // The returned reference is left unused, as it would dangle after the reset below; the
        // test goes through setup.model.
        setup.make();
        setup.permissions.holdCompletions = true;
        setup.model->setSelectedModules(moduleIDs({"windowManagement"}));
        setup.model->goForward();
        setup.model->goForward();
        setup.scheduler().advance(1s);
        // Proves that reads are really open at the moment the model is destroyed; otherwise the
        // rest would test nothing.
        QVERIFY(!setup.permissions.heldStates.isEmpty());
        setup.model.reset();
        // Delivers the late answers first, then the clock runs on for timers the model might have
        // left behind.
        setup.permissions.releaseAllStates();
        setup.scheduler().advance(10s);
        // Completions are still held, so a read started after the model's end would show up in
        // this list.
        QVERIFY(setup.permissions.heldStates.isEmpty());
    }
};

// Creates the application object before the tests run, which those that emit signals through qApp
// depend on. The moc include below is needed because the Q_OBJECT class is defined in a source
// file.
QTEST_MAIN(OnboardingModelTest)
#include "OnboardingModelTest.moc"
