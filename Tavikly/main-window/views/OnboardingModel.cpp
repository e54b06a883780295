// SPDX-License-Identifier: GPL-3.0-or-later
#include "OnboardingModel.h"

#include "AppServices.h"
#include "AppSettings.h"
#include "AppState.h"
#include "ModuleCatalog.h"
#include "ModuleDescriptor.h"
#include "OnboardingTexts.h"
#include "PermissionAccess.h"
#include "PermissionRequirement.h"

#include <QGuiApplication>

#include <algorithm>

using namespace std::chrono_literals;

// The selection starts from the catalog's onboarding set so the model has a usable choice before
// an environment arrives; loadStoredChoices() replaces it when the settings hold a stored one.
OnboardingModel::OnboardingModel(QObject *parent)
    : QObject(parent)
    , m_selectedModules(ModuleCatalog::onboardingSelection())
    , m_bundlePath(QCoreApplication::applicationDirPath())
{
    // The cast gives null when the process runs a plain QCoreApplication; the model then works
    // without activation events. With this as the context object, the connection ends with the
    // model.
    if (auto *application = qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        connect(application, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
            if (state == Qt::ApplicationActive)
                applicationBecameActive();
        });
    }
}

// The order matters: the old refresh connection is dropped while it still belongs to the old
// environment, and m_waits gets the new one before environmentChanged is emitted, so a listener
// that reacts at once finds both in step. A null environment is allowed and leaves the model
// without access and scheduler.
void OnboardingModel::setEnvironment(AppServices *environment)
{
    if (m_environment == environment)
        return;
    disconnect(m_refreshConnection);
    m_environment = environment;
    m_waits.setEnvironment(environment);
    if (m_environment) {
        m_refreshConnection = connect(&m_environment->permissionAccess(), &PermissionAccess::permissionRefreshRequested, this,
                                      [this] { applicationBecameActive(); });
    }
    Q_EMIT environmentChanged();
    // QML may assign the environment before or after the component completes. Whichever comes last
    // loads the choices: here when completion came first, otherwise in componentComplete().
    if (m_complete)
        loadStoredChoices();
}

void OnboardingModel::componentComplete()
{
    m_complete = true;
    loadStoredChoices();
}

// Null without an environment. The callbacks below ask again instead of keeping the pointer,
// because the environment may be replaced or cleared while they wait.
PermissionAccess *OnboardingModel::access() const
{
    return m_environment ? &m_environment->permissionAccess() : nullptr;
}

Scheduler *OnboardingModel::scheduler() const
{
    return m_environment ? &m_environment->scheduler() : nullptr;
}

// The choices

void OnboardingModel::loadStoredChoices()
{
    // Runs once per model: m_loaded stays set, so a later environment does not overwrite what the
    // user has chosen meanwhile. A call without an environment leaves the flag clear, and a later
    // call can still load.
    if (m_loaded || !m_environment)
        return;
    m_loaded = true;
    const AppSettings &settings = m_environment->settings();
    if (settings.hasStoredModuleChoice())
        m_selectedModules = settings.enabledModules();
    m_windowPreviewKind = settings.windowPreviewKind();
    m_gestureEnabled = settings.gestureEnabled();
    Q_EMIT choicesChanged();
    Q_EMIT stepsChanged();
    // Must follow the three choices above, since the list of permissions to read is computed from
    // them.
    refreshPermissionStates();
}

QStringList OnboardingModel::selectedModuleNames() const
{
    QStringList names;
    for (const ModuleID &id : m_selectedModules)
        names.append(id.rawValue);
    // A QSet has no defined iteration order; sorting gives QML the same list for the same set.
    names.sort();
    return names;
}

void OnboardingModel::setSelectedModuleNames(const QStringList &modules)
{
    QSet<ModuleID> ids;
    for (const QString &name : modules)
        ids.insert(ModuleID(name));
    setSelectedModules(ids);
}

// Both signals are needed: the required permission steps are computed from the selection, so a
// changed set can also change the step count, label and current step. The step index is not moved
// here; preparePermissionSteps() places it when the permission page is entered.
void OnboardingModel::setSelectedModules(const QSet<ModuleID> &modules)
{
    if (m_selectedModules == modules)
        return;
    m_selectedModules = modules;
    Q_EMIT choicesChanged();
    Q_EMIT stepsChanged();
}

void OnboardingModel::setGestureEnabled(bool enabled)
{
    if (m_gestureEnabled == enabled)
        return;
    m_gestureEnabled = enabled;
    Q_EMIT choicesChanged();
    Q_EMIT stepsChanged();
}

// No stepsChanged here, as opening at login plays no part in the required permissions.
void OnboardingModel::setLaunchAtLogin(bool enabled)
{
    if (m_launchAtLogin == enabled)
        return;
    m_launchAtLogin = enabled;
    Q_EMIT choicesChanged();
}

QList<OnboardingModuleSummary> OnboardingModel::summaryRows() const
{
    QList<OnboardingModuleSummary> rows;
    for (const ModuleDescriptor *descriptor : Onboarding::summaryModules(m_selectedModules))
        rows.append({descriptor->title, descriptor->systemImage, !descriptor->requiredModules.isEmpty()});
    return rows;
}

// Pages and steps

QList<PermissionKind> OnboardingModel::requiredPermissionSteps() const
{
    // Computed on each call and not cached, so the steps follow the choices at once. Callers must
    // therefore expect the list to shrink or grow between two calls, above all across an
    // asynchronous wait.
    return PermissionRequirement::requiredPermissions(m_selectedModules, m_windowPreviewKind, m_gestureEnabled);
}

QStringList OnboardingModel::requiredPermissionStepNames() const
{
    QStringList names;
    for (PermissionKind kind : requiredPermissionSteps())
        names.append(rawValue(kind));
    return names;
}

std::optional<PermissionKind> OnboardingModel::currentPermissionStep() const
{
    const QList<PermissionKind> steps = requiredPermissionSteps();
    // The index can lie past the end after a choice has shortened the list, and index 0 is out of
    // range when no permission is required. Both give no step.
    if (m_permissionStepIndex < 0 || m_permissionStepIndex >= steps.size())
        return std::nullopt;
    return steps.at(m_permissionStepIndex);
}

QString OnboardingModel::currentPermissionStepName() const
{
    const std::optional<PermissionKind> step = currentPermissionStep();
    return step ? rawValue(*step) : QString();
}

bool OnboardingModel::isSatisfied(PermissionKind kind) const
{
    const auto found = m_permissionStates.constFind(kind);
    // A permission that has not been read yet counts as open.
    return found != m_permissionStates.constEnd() && Onboarding::isSatisfied(*found);
}

QString OnboardingModel::stepLabel() const
{
    const qsizetype steps = requiredPermissionSteps().size();
    // With three steps and index 0 this gives "Permission 1 of 3". When the choices need no
    // permission, page 2 falls through to "Step 3 of 4".
    if (m_page == 2 && steps > 0)
        return QStringLiteral("Permission %1 of %2").arg(m_permissionStepIndex + 1).arg(steps);
    return QStringLiteral("Step %1 of %2").arg(m_page + 1).arg(lastPage + 1);
}

bool OnboardingModel::canContinueFromPermissions() const
{
    const qsizetype steps = requiredPermissionSteps().size();
    // The last step never blocks, even when its permission is still open. With three steps, index
    // 2 passes here (2 >= 2), while index 1 needs either the visited flag or a satisfied current
    // step.
    if (steps == 0 || m_hasVisitedAllPermissionSteps || m_permissionStepIndex >= steps - 1)
        return true;
    const std::optional<PermissionKind> current = currentPermissionStep();
    return current && isSatisfied(*current);
}

void OnboardingModel::goBack()
{
    // On the permission page Back walks through the steps first; from index 0 it leaves for page
    // 1.
    if (m_page == 2 && m_permissionStepIndex > 0) {
        setPermissionStepIndex(m_permissionStepIndex - 1);
        return;
    }
    if (m_page > 0)
        setPage(m_page - 1);
}

void OnboardingModel::goForward()
{
    const qsizetype steps = requiredPermissionSteps().size();
    // With three steps, index 0 moves to 1, then 1 moves to 2, which also marks all steps as
    // visited; the next call changes the page. A single step (0 < 0 fails) goes straight on to the
    // next page.
    if (m_page == 2 && steps > 0 && m_permissionStepIndex < steps - 1) {
        setPermissionStepIndex(m_permissionStepIndex + 1);
        if (m_permissionStepIndex == steps - 1)
            setHasVisitedAllPermissionSteps(true);
        return;
    }
    // Places the index before setPage() emits pageChanged, so the permission page does not first
    // appear on a stale step.
    if (m_page == 1)
        preparePermissionSteps();
    if (m_page < lastPage)
        setPage(m_page + 1);
}

void OnboardingModel::setPage(int page)
{
    if (m_page == page)
        return;
    const int old = m_page;
    m_page = page;
    Q_EMIT pageChanged();
    Q_EMIT stepsChanged();
    // Entering the permission page: the steps are placed again and the first open one may be asked for.
    if (page == 2 && old != 2) {
        preparePermissionSteps();
        if (Scheduler *tasks = scheduler()) {
            QPointer<OnboardingModel> self(this);
            // Posted so that the page change and its signals are finished before the automatic
            // request is considered. The QPointer turns the task into a no-op when the model has
            // been destroyed by then.
            tasks->post([self] {
                if (self)
                    self->autoRequestOnEntry();
            });
        }
    }
}

// An unchanged index returns early and starts no refresh, so a caller that needs fresh states in
// that case has to ask for them itself, as preparePermissionSteps() does.
void OnboardingModel::setPermissionStepIndex(int index)
{
    if (m_permissionStepIndex == index)
        return;
    m_permissionStepIndex = index;
    Q_EMIT stepsChanged();
    // A re-check belongs to the step it was started on.
    m_waits.cancelRecheck();
    if (Scheduler *tasks = scheduler()) {
        QPointer<OnboardingModel> self(this);
        tasks->post([self] {
            if (!self)
                return;
            self->refreshPermissionStates([self] {
                if (self)
                    self->updatePromptAvailability();
            });
        });
    }
}

void OnboardingModel::setHasVisitedAllPermissionSteps(bool visited)
{
    if (m_hasVisitedAllPermissionSteps == visited)
        return;
    m_hasVisitedAllPermissionSteps = visited;
    Q_EMIT stepsChanged();
}

void OnboardingModel::setCanShowPromptForCurrentStep(bool canShow)
{
    if (m_canShowPromptForCurrentStep == canShow)
        return;
    m_canShowPromptForCurrentStep = canShow;
    Q_EMIT stepsChanged();
}

void OnboardingModel::setRequestingPermission(bool requesting)
{
    if (m_isRequestingPermission == requesting)
        return;
    m_isRequestingPermission = requesting;
    Q_EMIT stepsChanged();
}

void OnboardingModel::storeState(PermissionKind kind, PermissionState state)
{
    const auto found = m_permissionStates.constFind(kind);
    // Repeated readings of the same state stay silent, which keeps the frequent refreshes from
    // updating the bindings each time.
    if (found != m_permissionStates.constEnd() && *found == state)
        return;
    m_permissionStates.insert(kind, state);
    Q_EMIT stepsChanged();
}

void OnboardingModel::finishOnboarding()
{
    if (!m_environment)
        return;
    AppSettings &settings = m_environment->settings();
    settings.setWindowPreviewKind(m_windowPreviewKind);
    settings.setGestureEnabled(m_gestureEnabled);
    if (m_gestureEnabled) {
        // Finishing with gestures on starts them from the defaults, replacing earlier tables.
        settings.setGestureEnabled(true);
        settings.setGestureModifier(AppSettings::defaultGestureModifier);
        settings.setGestureSwipeActions(AppSettings::defaultGestureSwipeActions());
        settings.setGestureSwipeActionsShift(AppSettings::defaultGestureSwipeActionsShift());
    }
    // Comes last, so the preview kind and gesture settings are already written when onboarding is
    // completed.
    m_environment->completeOnboarding(m_selectedModules, m_launchAtLogin);
}

// Permission tracking

void OnboardingModel::refreshPermissionStates(std::function<void()> done)
{
    refreshStep(requiredPermissionSteps(), 0, std::move(done));
}

// Reads one permission at a time: each reading's callback stores the state and calls this method
// for the next index. For two steps the calls run with index 0, 1 and 2, and the last one finishes
// the walk. If the environment or the model goes away on the way, the walk stops and done is not
// called.
void OnboardingModel::refreshStep(QList<PermissionKind> steps, qsizetype index, std::function<void()> done)
{
    PermissionAccess *permissions = access();
    if (!permissions)
        return;
    if (index >= steps.size()) {
        // The list is computed anew because the choices may have changed during the readings. An
        // empty list counts as all satisfied. The flag is only raised here; a permission found
        // open does not lower it.
        const QList<PermissionKind> now = requiredPermissionSteps();
        if (std::all_of(now.cbegin(), now.cend(), [this](PermissionKind kind) { return isSatisfied(kind); }))
            setHasVisitedAllPermissionSteps(true);
        updatePromptAvailability(std::move(done));
        return;
    }
    const PermissionKind kind = steps.at(index);
    QPointer<OnboardingModel> self(this);
    // The lambda is mutable so that the list and done can be moved on to the next call instead of
    // copied; the callback is thus meant to be called once.
    permissions->state(kind, [self, steps, index, kind, done = std::move(done)](PermissionState state) mutable {
        if (!self)
            return;
        // A Calendar grant seen during setup is not lowered by a later reading.
        const bool keepsGrant = kind == PermissionKind::calendar
            && self->m_permissionStates.value(kind, PermissionState::notRequested) == PermissionState::granted
            && !Onboarding::isSatisfied(state);
        // For example, a stored Calendar grant followed by an unsatisfied reading stays granted,
        // while for other kinds the new reading replaces the old.
        if (!keepsGrant)
            self->storeState(kind, state);
        self->refreshStep(std::move(steps), index + 1, std::move(done));
    });
}

void OnboardingModel::updatePromptAvailability(std::function<void()> done)
{
    const std::optional<PermissionKind> current = currentPermissionStep();
    PermissionAccess *permissions = access();
    // False without a current step or an environment. This runs synchronously, so done is called
    // before the method returns.
    setCanShowPromptForCurrentStep(current && permissions && permissions->canPrompt(*current));
    if (done)
        done();
}

void OnboardingModel::preparePermissionSteps()
{
    const QList<PermissionKind> steps = requiredPermissionSteps();
    // With three steps of which the first is satisfied, the index becomes 1. When all are
    // satisfied it becomes the last one, 2.
    const auto open = std::find_if(steps.cbegin(), steps.cend(), [this](PermissionKind kind) { return !isSatisfied(kind); });
    if (steps.isEmpty())
        setPermissionStepIndex(0);
    else if (open == steps.cend())
        setPermissionStepIndex(int(steps.size() - 1));
    else
        setPermissionStepIndex(int(open - steps.cbegin()));
    // Unlike the other places that set this flag, this one can also clear it, for instance when a
    // newly chosen module brings an open permission. An empty list leaves it set, as begin and end
    // are then equal.
    setHasVisitedAllPermissionSteps(open == steps.cend());
    if (Scheduler *tasks = scheduler()) {
        QPointer<OnboardingModel> self(this);
        tasks->post([self] {
            if (self)
                self->refreshPermissionStates();
        });
    }
}

void OnboardingModel::autoRequestOnEntry()
{
    const std::optional<PermissionKind> step = currentPermissionStep();
    Scheduler *tasks = scheduler();
    if (!step || *step == PermissionKind::calendar || !tasks)
        return;
    QPointer<OnboardingModel> self(this);
    const PermissionKind kind = *step;
    tasks->after(autoRequestDelay, [self, kind] {
        if (!self || !self->access())
            return;
        // Only a permission that was not requested before is asked for automatically; after an
        // earlier answer the next request is left to the user.
        const auto requestIfNotRequested = [self](PermissionState state) {
            if (self && state == PermissionState::notRequested)
                self->requestCurrentPermission();
        };
        const auto found = self->m_permissionStates.constFind(kind);
        // The refresh started on entry may not have reached this step yet. A missing entry is then
        // read directly, not taken as not requested.
        if (found != self->m_permissionStates.constEnd())
            requestIfNotRequested(*found);
        else
            self->access()->state(kind, requestIfNotRequested); // not stored
    });
}

void OnboardingModel::startPermissionRecheck(bool quick)
{
    // The step taken now is the one read again, whatever the page shows by then.
    const std::optional<PermissionKind> kind = currentPermissionStep();
    QPointer<OnboardingModel> self(this);
    // Each check receives next and hands it on as the completion of its own readings, so it is
    // called after the states are stored and refreshed.
    m_waits.startRecheck(quick ? OnboardingPermissionWaits::quickRecheckDelays() : OnboardingPermissionWaits::normalRecheckDelays(),
                         [self, kind](std::function<void()> next) {
                             if (!self)
                                 return;
                             if (kind)
                                 self->readAgain(*kind, std::move(next));
                             else
                                 self->refreshPermissionStates(std::move(next));
                         });
}

void OnboardingModel::readAgain(PermissionKind kind, std::function<void()> done)
{
    QPointer<OnboardingModel> self(this);
    m_waits.confirmBeforeReading(kind, [self, kind, done = std::move(done)] {
        if (!self || !self->access())
            return;
        self->access()->state(kind, [self, kind, done](PermissionState state) {
            if (!self)
                return;
            // Stored directly, without the rule of refreshStep() that keeps a Calendar grant, so
            // this reading can lower one. It has to be stored before the refresh, which compares
            // against the stored state.
            self->storeState(kind, state);
            self->refreshPermissionStates(done);
        });
    });
}

void OnboardingModel::advancePermissionStep()
{
    QPointer<OnboardingModel> self(this);
    refreshPermissionStates([self] {
        if (!self)
            return;
        // Counted after the refresh, against the choices as they are now. With two steps, index 0
        // moves to 1; at index 1 the index stays and the flag lets Continue through.
        const qsizetype steps = self->requiredPermissionSteps().size();
        if (self->m_permissionStepIndex < steps - 1)
            self->setPermissionStepIndex(self->m_permissionStepIndex + 1);
        else
            self->setHasVisitedAllPermissionSteps(true);
    });
}

void OnboardingModel::requestCurrentPermission()
{
    const std::optional<PermissionKind> step = currentPermissionStep();
    if (!step || m_isRequestingPermission || !access())
        return;
    // Set before any wait, so a second press finds it.
    setRequestingPermission(true);
    // Stops the delayed readings of an earlier action while this request is under way; finish
    // starts a new schedule.
    m_waits.cancelRecheck();
    const PermissionKind kind = *step;
    QPointer<OnboardingModel> self(this);
    // The dereference relies on the access() check above, which is null without an environment.
    // The weak handle lets the result callback reach the state without keeping the model alive.
    const WeakAppServices environment(*m_environment);

    const auto finish = [self, kind] {
        if (!self)
            return;
        self->refreshPermissionStates([self, kind] {
            if (!self)
                return;
            // Started before the requesting flag is cleared, so the button is not freed until the
            // follow-up readings are set up. Calendar uses the quick schedule, other kinds the
            // normal one.
            self->startPermissionRecheck(kind == PermissionKind::calendar);
            self->setRequestingPermission(false);
        });
    };
    const auto ask = [self, environment, kind, finish] {
        if (!self || !self->access())
            return;
        self->access()->request(kind, [self, environment, kind, finish](PermissionRequestResult result) {
            // The user hears how the request went even when setup has gone meanwhile.
            if (environment && !result.message.isEmpty())
                environment->state().showBanner(result.message, result.style);
            if (!self)
                return;
            self->m_attemptedPermissions.insert(kind);
            self->storeState(kind, result.state);
            // Emitted explicitly because storeState() is silent when the state is unchanged, while
            // the set of attempted permissions has just been updated.
            Q_EMIT self->stepsChanged();
            if (kind != PermissionKind::calendar) {
                finish();
                return;
            }
            self->m_waits.confirmCalendar([self, finish] {
                if (!self || !self->access())
                    return;
                // For Calendar the state is read again after the confirmation and replaces the one
                // the request returned.
                self->storeState(PermissionKind::calendar, self->access()->calendarState());
                finish();
            });
        });
    };
    // Calendar asks only as the continuation of bringing setup to the front; the other kinds ask
    // at once.
    if (kind == PermissionKind::calendar)
        m_waits.bringSetupToFront(ask);
    else
        ask();
}

// Also the handler for the environment's refresh requests. The reading is posted, not run inside
// the signal that led here, and nothing happens without an environment.
void OnboardingModel::applicationBecameActive()
{
    if (Scheduler *tasks = scheduler()) {
        QPointer<OnboardingModel> self(this);
        tasks->post([self] {
            if (self)
                self->refreshPermissionStates();
        });
    }
}

#include "moc_OnboardingModel.cpp"
