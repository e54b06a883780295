// SPDX-License-Identifier: GPL-3.0-or-later
// The permission step's page and its actions.
#include "OnboardingModel.h"

#include "AppServices.h"
#include "AppState.h"
#include "OnboardingTexts.h"
#include "PermissionAccess.h"
#include "PermissionHelp.h"
#include "PermissionService.h"
#include "PermissionRequirement.h"
#include "TranslocationCheck.h"

// Derives what the current permission step shows, namely its state, message, titles, button
// visibility and progress dots, and carries out the step's buttons. The getters store nothing:
// they ask currentPermissionStep(), combine it with the recorded states and attempts, and leave
// the wording and rules to the Onboarding functions. The actions request access, open the settings
// or read the permission again; the latter two go on to startPermissionRecheck() once their
// reading is done. Deferred work holds the model through a QPointer, so a callback that arrives
// after its destruction does nothing.
PermissionState OnboardingModel::currentStepState() const
{
    const std::optional<PermissionKind> step = currentPermissionStep();
    // A kind without a recorded reading counts as notRequested, the same result as having no step
    // at all, so callers that must tell the two apart test the step themselves.
    return step ? m_permissionStates.value(*step, PermissionState::notRequested) : PermissionState::notRequested;
}

QString OnboardingModel::currentStepMessage() const
{
    const std::optional<PermissionKind> step = currentPermissionStep();
    if (!step)
        return {};
    // The attempted flag matters for Calendar: in notRequested the message is empty until the kind
    // is in m_attemptedPermissions, then it tells the user to tap Check Again.
    const auto message = Onboarding::stepMessage(currentStepState(), *step, m_attemptedPermissions.contains(*step));
    return message ? message->text : QString();
}

bool OnboardingModel::currentStepMessageIsRelaunchHint() const
{
    const std::optional<PermissionKind> step = currentPermissionStep();
    if (!step)
        return false;
    // Takes the same three inputs as currentStepMessage(), so the flag and the text describe one
    // and the same StepMessage. Change the arguments in both places together.
    const auto message = Onboarding::stepMessage(currentStepState(), *step, m_attemptedPermissions.contains(*step));
    return message && message->isRelaunchHint;
}

QString OnboardingModel::neededFor() const
{
    const std::optional<PermissionKind> step = currentPermissionStep();
    // Depends on the chosen modules, preview kind and gesture setting, so the same step can list
    // different capabilities after those choices change.
    return step ? Onboarding::neededFor(PermissionRequirement::requiredCapabilityTitles(*step, m_selectedModules, m_windowPreviewKind,
                                                                                        m_gestureEnabled))
                : QString();
}

bool OnboardingModel::showsDiagnostic() const
{
    const std::optional<PermissionKind> step = currentPermissionStep();
    // Compares with granted rather than using isSatisfied(), so a step in requiresRelaunch still
    // shows the diagnostic although showsActions() is already false for it.
    return step && *step != PermissionKind::camera && currentStepState() != PermissionState::granted;
}

QString OnboardingModel::buildSummary() const
{
    PermissionAccess *permissions = access();
    // The build summary is requested just while the diagnostic is visible; without a permission
    // service it is empty.
    return permissions && showsDiagnostic() ? permissions->runningBuildSummary() : QString();
}

bool OnboardingModel::showsActions() const
{
    return currentPermissionStep() && !Onboarding::isSatisfied(currentStepState());
}

QString OnboardingModel::primaryButtonTitle() const
{
    const std::optional<PermissionKind> step = currentPermissionStep();
    // Without the device the settings have nothing to offer; plugging one in and checking does.
    if (step && Onboarding::lacksDevice(*step, currentStepState()))
        return QStringLiteral("Check Again");
    return Onboarding::primaryButtonTitle(step, m_canShowPromptForCurrentStep);
}

bool OnboardingModel::primaryButtonEnabled() const
{
    // A grant to a translocated copy would not stick, so no prompt is offered there.
    return !m_isRequestingPermission && !(isTranslocated() && m_canShowPromptForCurrentStep);
}

bool OnboardingModel::showsCheckAgain() const
{
    const std::optional<PermissionKind> step = currentPermissionStep();
    return step
        && Onboarding::canCheckAgain(*step, currentStepState(), m_canShowPromptForCurrentStep, m_attemptedPermissions.contains(*step));
}

bool OnboardingModel::showsRevealButton() const
{
    // For Input Monitoring, showsCheckAgain() is true exactly when no prompt can show, so the
    // reveal button appears under that same condition.
    return showsCheckAgain() && currentPermissionStep() == PermissionKind::inputMonitoring;
}

QList<OnboardingStepDot> OnboardingModel::stepDots() const
{
    QList<OnboardingStepDot> dots;
    const QList<PermissionKind> steps = requiredPermissionSteps();
    // The index is compared with m_permissionStepIndex to place a dot before, at or after the
    // current step, so the dots must keep the order of requiredPermissionSteps().
    for (qsizetype index = 0; index < steps.size(); ++index)
        dots.append({rawValue(steps.at(index)), Onboarding::stepDotRole(isSatisfied(steps.at(index)), index, m_permissionStepIndex)});
    return dots;
}

bool OnboardingModel::showsClipboardNote() const
{
    return m_selectedModules.contains(ModuleID("clipboardHistory"));
}

void OnboardingModel::setBundlePath(const QString &path)
{
    if (m_bundlePath == path)
        return;
    m_bundlePath = path;
    // isTranslocated() is computed from this path on each call, and primaryButtonEnabled() depends
    // on it, so a new path has to be announced even though the steps themselves stay the same.
    Q_EMIT stepsChanged();
}

bool OnboardingModel::isTranslocated() const
{
    return TranslocationCheck::isTranslocated(m_bundlePath);
}

void OnboardingModel::performPrimaryPermissionAction()
{
    const std::optional<PermissionKind> step = currentPermissionStep();
    // The order decides the action: a prompt if one can show, a new reading if the camera is
    // missing, and the settings help otherwise. With no step and no prompt, the last branch
    // returns without doing anything.
    if (m_canShowPromptForCurrentStep)
        requestCurrentPermission();
    else if (step && Onboarding::lacksDevice(*step, currentStepState()))
        checkCurrentPermissionAgain();
    else
        openSettingsForCurrentStep();
}

void OnboardingModel::openSettingsForCurrentStep()
{
    const std::optional<PermissionKind> step = currentPermissionStep();
    PermissionAccess *permissions = access();
    if (!step || !permissions)
        return;
    permissions->openSystemSettings(*step);
    m_environment->state().showBanner(PermissionHelp::helpShownMessage(*step),
                                      AppBanner::Style::information);
    QPointer<OnboardingModel> self(this);
    // The re-check starts from the refresh's continuation, so its schedule begins after this first
    // reading rather than running alongside it.
    refreshPermissionStates([self] {
        if (self)
            self->startPermissionRecheck(false);
    });
}

// Opens the settings and nothing more: unlike openSettingsForCurrentStep(), it shows no banner and
// starts no reading or re-check.
void OnboardingModel::openSystemSettingsForCurrentStep()
{
    const std::optional<PermissionKind> step = currentPermissionStep();
    if (step && access())
        access()->openSystemSettings(*step);
}

void OnboardingModel::checkCurrentPermissionAgain()
{
    Scheduler *tasks = scheduler();
    if (!tasks)
        return;
    QPointer<OnboardingModel> self(this);
    // The step is looked up when the posted task runs, not when the button was pressed. If the
    // user has moved on by then, the step now current is the one read.
    tasks->post([self] {
        if (!self)
            return;
        const std::optional<PermissionKind> step = self->currentPermissionStep();
        if (!step || !self->access())
            return;
        self->readAgain(*step, [self] {
            if (self)
                self->startPermissionRecheck(false);
        });
    });
}

void OnboardingModel::revealRunningApp()
{
    if (PermissionAccess *permissions = access())
        permissions->revealRunningApp();
}

void OnboardingModel::skipPermissionStep()
{
    if (Scheduler *tasks = scheduler()) {
        QPointer<OnboardingModel> self(this);
        // Advancing is posted, so the step changes after the calling handler has returned; without
        // a scheduler the skip has no effect.
        tasks->post([self] {
            if (self)
                self->advancePermissionStep();
        });
    }
}

QString OnboardingModel::continueHint() const
{
    // The hint explains a blocked Continue, so it is empty as soon as canContinue() holds, and
    // also when no step is current.
    return canContinue() ? QString() : Onboarding::continueHint(currentPermissionStep());
}

