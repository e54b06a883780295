// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "AppServicesReference.h"
#include "ModuleID.h"
#include "OnboardingPermissionWaits.h"
#include "PermissionKind.h"
#include "PermissionState.h"
#include "WindowPreviewKind.h"

#include "scheduler/Scheduler.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QSet>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <array>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class AppServices;
class PermissionAccess;

//! A module row of the ready page's summary; a module that requires another is indented under it.
struct OnboardingModuleSummary {
    Q_GADGET
    QML_VALUE_TYPE(onboardingModuleSummary)
    Q_PROPERTY(QString title MEMBER title CONSTANT)
    Q_PROPERTY(QString systemImage MEMBER systemImage CONSTANT)
    Q_PROPERTY(bool indented MEMBER indented CONSTANT)

public:
    QString title;
    QString systemImage;
    bool indented = false;

    bool operator==(const OnboardingModuleSummary &) const = default;
};

//! A dot of the permission page's step row: its step's kind (a raw value) and colour role (Onboarding::stepDotRole).
struct OnboardingStepDot {
    Q_GADGET
    QML_VALUE_TYPE(onboardingStepDot)
    Q_PROPERTY(QString kind MEMBER kind CONSTANT)
    Q_PROPERTY(QString role MEMBER role CONSTANT)

public:
    QString kind;
    QString role;

    bool operator==(const OnboardingStepDot &) const = default;
};

/*!
 * \brief The first-run setup: its choices, its four pages and the permission states its steps
 * rely on.
 *
 * One model per shown setup view, so running setup again starts afresh: the welcome page, the
 * onboarding selection (or the stored module choice), gestures and preview kind as stored,
 * opening at login on. Page 2 holds one step per permission the choices require; the model keeps
 * their states current (on entering the page, on every step change, when the application becomes
 * active and when a refresh is asked for), asks for the first open one by itself 0.3 s after the
 * page is entered (never Calendar), and re-checks a permission a few times after the user acted
 * on it. "Start Using Tavikly" stores the choices and completes onboarding.
 *
 * Every wait runs on the environment's scheduler (the re-check schedule, the confirmations and
 * the fronting are OnboardingPermissionWaits'). Only the delayed re-check is ever cancelled;
 * every other task runs to its end and writes nothing once the model is gone. Permissions are
 * read and requested through the environment's PermissionAccess. Main thread only.
 */
class OnboardingModel : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(QObject *environment READ environmentObject WRITE setEnvironmentObject NOTIFY environmentChanged)
    Q_PROPERTY(int finalPage READ finalPage CONSTANT)
    Q_PROPERTY(int page READ page NOTIFY pageChanged)
    Q_PROPERTY(QStringList selectedModules READ selectedModuleNames NOTIFY choicesChanged)
    Q_PROPERTY(bool gestureEnabled READ gestureEnabled WRITE setGestureEnabled NOTIFY choicesChanged)
    Q_PROPERTY(bool launchAtLogin READ launchAtLogin WRITE setLaunchAtLogin NOTIFY choicesChanged)
    Q_PROPERTY(QString stepLabel READ stepLabel NOTIFY stepsChanged)
    Q_PROPERTY(bool canContinue READ canContinue NOTIFY stepsChanged)
    Q_PROPERTY(QString continueHint READ continueHint NOTIFY stepsChanged)
    Q_PROPERTY(QStringList requiredPermissionSteps READ requiredPermissionStepNames NOTIFY stepsChanged)
    Q_PROPERTY(int permissionStepIndex READ permissionStepIndex NOTIFY stepsChanged)
    Q_PROPERTY(QString currentPermissionStep READ currentPermissionStepName NOTIFY stepsChanged)
    Q_PROPERTY(bool canShowPromptForCurrentStep READ canShowPromptForCurrentStep NOTIFY stepsChanged)
    Q_PROPERTY(bool isRequestingPermission READ isRequestingPermission NOTIFY stepsChanged)
    Q_PROPERTY(QList<OnboardingModuleSummary> summaryRows READ summaryRows NOTIFY choicesChanged)
    // The current step as its page shows it.
    Q_PROPERTY(QString currentStepState READ currentStepStateName NOTIFY stepsChanged)
    Q_PROPERTY(QString currentStepMessage READ currentStepMessage NOTIFY stepsChanged)
    Q_PROPERTY(bool currentStepMessageIsRelaunchHint READ currentStepMessageIsRelaunchHint NOTIFY stepsChanged)
    Q_PROPERTY(QString neededFor READ neededFor NOTIFY stepsChanged)
    Q_PROPERTY(bool showsDiagnostic READ showsDiagnostic NOTIFY stepsChanged)
    Q_PROPERTY(QString buildSummary READ buildSummary NOTIFY stepsChanged)
    Q_PROPERTY(bool showsActions READ showsActions NOTIFY stepsChanged)
    Q_PROPERTY(QString primaryButtonTitle READ primaryButtonTitle NOTIFY stepsChanged)
    Q_PROPERTY(bool primaryButtonEnabled READ primaryButtonEnabled NOTIFY stepsChanged)
    Q_PROPERTY(bool showsCheckAgain READ showsCheckAgain NOTIFY stepsChanged)
    Q_PROPERTY(bool showsRevealButton READ showsRevealButton NOTIFY stepsChanged)
    Q_PROPERTY(QList<OnboardingStepDot> stepDots READ stepDots NOTIFY stepsChanged)
    Q_PROPERTY(bool showsClipboardNote READ showsClipboardNote NOTIFY choicesChanged)
    //! The folder the application runs from; the executable's unless a test sets another.
    Q_PROPERTY(QString bundlePath READ bundlePath WRITE setBundlePath NOTIFY stepsChanged)
    Q_PROPERTY(bool isTranslocated READ isTranslocated NOTIFY stepsChanged)

public:
    static constexpr int lastPage = 3;
    //! The wait before the first open step is asked for by itself.
    static constexpr std::chrono::milliseconds autoRequestDelay{300};

    explicit OnboardingModel(QObject *parent = nullptr);

    [[nodiscard]] AppServices *environment() const { return m_environment.data(); }
    void setEnvironment(AppServices *environment);
    [[nodiscard]] QObject *environmentObject() const { return m_environment.object(); }
    void setEnvironmentObject(QObject *environment) { setEnvironment(AppServicesReference::of(environment)); }

    // The choices.
    [[nodiscard]] const QSet<ModuleID> &selectedModules() const { return m_selectedModules; }
    [[nodiscard]] QStringList selectedModuleNames() const;
    //! The switches of the feature page assign the whole new set.
    Q_INVOKABLE void setSelectedModuleNames(const QStringList &modules);
    void setSelectedModules(const QSet<ModuleID> &modules);
    [[nodiscard]] WindowPreviewKind windowPreviewKind() const { return m_windowPreviewKind; }
    [[nodiscard]] bool gestureEnabled() const { return m_gestureEnabled; }
    void setGestureEnabled(bool enabled);
    [[nodiscard]] bool launchAtLogin() const { return m_launchAtLogin; }
    void setLaunchAtLogin(bool enabled);

    // The pages and steps.
    [[nodiscard]] int finalPage() const { return lastPage; }
    [[nodiscard]] int page() const { return m_page; }
    [[nodiscard]] QList<PermissionKind> requiredPermissionSteps() const;
    [[nodiscard]] QStringList requiredPermissionStepNames() const;
    [[nodiscard]] int permissionStepIndex() const { return m_permissionStepIndex; }
    [[nodiscard]] std::optional<PermissionKind> currentPermissionStep() const;
    [[nodiscard]] QString currentPermissionStepName() const;
    [[nodiscard]] bool hasVisitedAllPermissionSteps() const { return m_hasVisitedAllPermissionSteps; }
    [[nodiscard]] bool canShowPromptForCurrentStep() const { return m_canShowPromptForCurrentStep; }
    [[nodiscard]] bool isRequestingPermission() const { return m_isRequestingPermission; }
    //! The last state read per permission; a missing entry has not been read yet.
    [[nodiscard]] const QHash<PermissionKind, PermissionState> &permissionStates() const { return m_permissionStates; }
    [[nodiscard]] const QSet<PermissionKind> &attemptedPermissions() const { return m_attemptedPermissions; }
    //! Whether the delayed re-check is waiting or checking.
    [[nodiscard]] bool isRechecking() const { return m_waits.isRechecking(); }

    //! "Step n of 4", or "Permission n of m" on the permission page with steps.
    [[nodiscard]] QString stepLabel() const;
    [[nodiscard]] bool canContinueFromPermissions() const;
    //! Whether the footer's "Continue" is enabled: only the permission page can hold it back.
    [[nodiscard]] bool canContinue() const { return m_page != 2 || canContinueFromPermissions(); }
    //! The ready page's module rows, in summary order.
    [[nodiscard]] QList<OnboardingModuleSummary> summaryRows() const;

    // The current step's page.
    //! The current step's last state read; not requested while none was read or there is no step.
    [[nodiscard]] PermissionState currentStepState() const;
    [[nodiscard]] QString currentStepStateName() const { return rawValue(currentStepState()); }
    [[nodiscard]] QString currentStepMessage() const;
    [[nodiscard]] bool currentStepMessageIsRelaunchHint() const;
    //! "Needed for: " and the capability titles, or empty when no capability needs the step.
    [[nodiscard]] QString neededFor() const;
    [[nodiscard]] bool showsDiagnostic() const;
    [[nodiscard]] QString buildSummary() const;
    //! The actions row and its note: only while the step is open.
    [[nodiscard]] bool showsActions() const;
    [[nodiscard]] QString primaryButtonTitle() const;
    //! Why Continue is off, said beside it; empty while it is on.
    [[nodiscard]] QString continueHint() const;
    [[nodiscard]] bool primaryButtonEnabled() const;
    [[nodiscard]] bool showsCheckAgain() const;
    [[nodiscard]] bool showsRevealButton() const;
    //! One dot per step, in step order.
    [[nodiscard]] QList<OnboardingStepDot> stepDots() const;
    [[nodiscard]] bool showsClipboardNote() const;
    [[nodiscard]] QString bundlePath() const { return m_bundlePath; }
    void setBundlePath(const QString &path);
    [[nodiscard]] bool isTranslocated() const;

    // The current step's actions.
    //! The primary button: the request while a prompt can show, else the settings.
    Q_INVOKABLE void performPrimaryPermissionAction();
    //! Opens the step's help, with an information banner, then re-checks.
    Q_INVOKABLE void openSettingsForCurrentStep();
    //! The second button: the step's help, nothing else.
    Q_INVOKABLE void openSystemSettingsForCurrentStep();
    //! "Check Again", as a task: the confirmations, a fresh reading, then the normal re-check.
    Q_INVOKABLE void checkCurrentPermissionAgain();
    //! "Show App in File Manager".
    Q_INVOKABLE void revealRunningApp();
    //! "Skip for now", as a task.
    Q_INVOKABLE void skipPermissionStep();

    // The footer.
    Q_INVOKABLE void goBack();
    Q_INVOKABLE void goForward();
    //! "Start Using Tavikly": stores the choices and completes onboarding.
    Q_INVOKABLE void finishOnboarding();

    // Permission tracking.
    //! Reads the state of every step (a seen Calendar grant is kept), then the prompt availability.
    void refreshPermissionStates(std::function<void()> done = {});
    void updatePromptAvailability(std::function<void()> done = {});
    //! Places the step index on the first open step, and starts a refresh.
    void preparePermissionSteps();
    //! Reads the taken step's state on the normal or the quick schedule; replaces the running one.
    void startPermissionRecheck(bool quick);
    //! "Skip for now": a refresh, then the next step, or on the last step all steps count as visited.
    Q_INVOKABLE void advancePermissionStep();
    //! Asks for the current step's permission; nothing while a request runs.
    void requestCurrentPermission();

    //! The application became active: the states are read again.
    void applicationBecameActive();

    void classBegin() override { }
    void componentComplete() override;

Q_SIGNALS:
    void environmentChanged();
    void pageChanged();
    void choicesChanged();
    void stepsChanged();

private:
    void loadStoredChoices();
    void setPage(int page);
    void setPermissionStepIndex(int index);
    void setHasVisitedAllPermissionSteps(bool visited);
    void setCanShowPromptForCurrentStep(bool canShow);
    void setRequestingPermission(bool requesting);
    void storeState(PermissionKind kind, PermissionState state);
    void autoRequestOnEntry();
    void refreshStep(QList<PermissionKind> steps, qsizetype index, std::function<void()> done);
    //! Reads \a kind again once its confirmations are in, stores it, then refreshes every step and calls \a done.
    void readAgain(PermissionKind kind, std::function<void()> done);
    [[nodiscard]] PermissionAccess *access() const;
    [[nodiscard]] Scheduler *scheduler() const;
    [[nodiscard]] bool isSatisfied(PermissionKind kind) const;

    AppServicesReference m_environment;
    QMetaObject::Connection m_refreshConnection;
    bool m_complete = false;
    bool m_loaded = false;

    QHash<PermissionKind, PermissionState> m_permissionStates;
    QSet<ModuleID> m_selectedModules;
    WindowPreviewKind m_windowPreviewKind = WindowPreviewKind::stillThumbnail;
    bool m_gestureEnabled = false;
    bool m_launchAtLogin = true;
    int m_page = 0;
    int m_permissionStepIndex = 0;
    bool m_hasVisitedAllPermissionSteps = false;
    bool m_canShowPromptForCurrentStep = false;
    bool m_isRequestingPermission = false;
    OnboardingPermissionWaits m_waits;
    QSet<PermissionKind> m_attemptedPermissions;
    QString m_bundlePath;
};
