// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "AppBanner.h"
#include "PermissionChecking.h"
#include "PermissionKind.h"
#include "PermissionRequirement.h"
#include "PermissionState.h"

#include "bundle/InstallIdentity.h"
#include "permissions/LinuxPermissionSystem.h"
#include "permissions/PermissionSystemCalls.h"
#include "scheduler/Scheduler.h"

#include <QObject>
#include <QString>
#include <QUrl>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class AppSettings;
class AppState;
class UserDefaults;

//! The answer of a user-facing permission request: the state after it, a sentence and a tone.
struct PermissionRequestResult {
    PermissionState state = PermissionState::notRequested;
    QString message;
    AppBanner::Style style = AppBanner::Style::information;

    bool operator==(const PermissionRequestResult &) const = default;
};

//! The answer of a system-level request.
struct SystemAccessOutcome {
    PermissionState state = PermissionState::notRequested;
    //! The permission's help was opened.
    bool openedSystemSettings = false;
    //! The calendar request ran into its time-out while the status stayed undetermined.
    bool calendarPromptTimedOut = false;

    bool operator==(const SystemAccessOutcome &) const = default;
};

/*!
 * \brief The one place that reads, requests and checks the five privacy permissions.
 *
 * States are read afresh at every call, never cached. Every system call goes through the
 * replaceable PermissionSystemCalls; delays run on the given Scheduler. The request marks
 * ("permission.requested.<kind>.v1") count only while "install.fingerprint.v1" holds the current
 * install fingerprint. "Opening Desktop Settings" for a kind opens the application's own help for
 * it through `openURL` with the pane's link (PermissionHelp, which also makes the calls of this
 * desktop and shows the help and the consent question).
 *
 * Asynchronous operations answer through their completion, exactly once, on the main thread,
 * never inside the call that started them unless they needed no wait. Main thread only.
 */
class PermissionService : public QObject, public PermissionChecking
{
    Q_OBJECT
public:
    using BoolCompletion = std::function<void(bool)>;
    using StateCompletion = std::function<void(PermissionState)>;
    using RequestCompletion = std::function<void(PermissionRequestResult)>;
    using OutcomeCompletion = std::function<void(SystemAccessOutcome)>;

    static constexpr std::chrono::milliseconds defaultCalendarAccessRequestTimeout{15000};
    //! The name views know the refresh notification by.
    static constexpr QLatin1String permissionRefreshRequestedName{"TavikPermissionRefreshRequested"};
    //! The product name every message uses, whatever the bundle says.
    static constexpr QLatin1String productName{"Tavikly"};

    /*!
     * \a defaults holds the request marks and the stored fingerprint; it, \a scheduler and
     * \a identity must outlive the service.
     */
    PermissionService(UserDefaults &defaults, Scheduler &scheduler, PermissionSystemCalls calls, const InstallIdentity &identity,
                      std::chrono::milliseconds calendarAccessRequestTimeout = defaultCalendarAccessRequestTimeout,
                      QObject *parent = nullptr);
    ~PermissionService() override;

    // --- Request marks and translocation ---
    [[nodiscard]] static QString requestMarkKey(PermissionKind kind);
    //! Stores the current fingerprint, then the mark.
    void markRequested(PermissionKind kind);
    [[nodiscard]] bool isMarkedRequested(PermissionKind kind) const;
    [[nodiscard]] bool isAppTranslocated() const;

    // --- State checks ---
    PermissionState state(PermissionKind kind) override;
    [[nodiscard]] PermissionState calendarState();
    [[nodiscard]] PermissionState inputMonitoringState();
    //! Whether a request can still bring up a prompt.
    [[nodiscard]] bool canPrompt(PermissionKind kind);
    //! Whether \a kind rests on a consent the user declined, which forgetConsent() can undo.
    [[nodiscard]] bool canAskAgain(PermissionKind kind);
    /*!
     * \brief Forgets the stored consent answer of \a kind (calendar, camera; nothing for the
     * others), so the next request asks again; the request mark and this session's calendar
     * request go with it.
     */
    void forgetConsent(PermissionKind kind);

    //! Calendar granted after 0.3 s, else after 1 s more.
    void confirmCalendarAccessQuickly(BoolCompletion done);
    //! Calendar granted after 2 s, else after 5 s more.
    void confirmCalendarAccess(BoolCompletion done);
    void confirmInputMonitoringAccessQuickly(BoolCompletion done);
    void confirmInputMonitoringAccess(BoolCompletion done);

    // --- Requests ---
    /*!
     * \brief Asks for \a kind and answers with a sentence for the user.
     *
     * Where the desktop has no prompt for accessibility, screen recording or touchpad gestures
     * (the calls' shortfall is set), a request that leaves it not granted answers "<title> cannot be granted: <what is
     * missing>." as an error, and never asks for a relaunch.
     */
    void request(PermissionKind kind, RequestCompletion done);
    //! Prompts, or opens the permission's help when prompting no longer helps.
    void requestSystemAccess(PermissionKind kind, OutcomeCompletion done);

    // --- Diagnostics and help ---
    //! Proves a granted permission works; a permission not granted runs no probe.
    [[nodiscard]] PermissionSnapshot diagnose(PermissionKind kind);
    //! Opens the permission's pane link (PermissionHelp::systemSettingsURL()), then asks views to re-read after 0.9, 2 and 5 s.
    void openSystemSettings(PermissionKind kind);
    //! Shows the running application's executable in the file manager.
    void revealRunningApp();
    //! "Running <id> <version> at <path>. <code signing>[ App is translocated.]"
    [[nodiscard]] static QString runningBuildSummary(const InstallIdentity &identity);
    //! The installation the service was made for.
    [[nodiscard]] const InstallIdentity &installIdentity() const { return m_identity; }

    // --- Process-lifetime flags, readable for views and tests ---
    [[nodiscard]] bool accessibilityRequestNeedsRelaunch() const { return m_accessibilityRequestNeedsRelaunch; }
    [[nodiscard]] bool screenRecordingRequestNeedsRelaunch() const { return m_screenRecordingRequestNeedsRelaunch; }
    [[nodiscard]] bool calendarAccessConfirmedByRequest() const { return m_calendarAccessConfirmedByRequest; }
    [[nodiscard]] bool calendarRequestAttemptedThisSession() const { return m_calendarRequestAttemptedThisSession; }
    [[nodiscard]] bool isCalendarWatcherRunning() const;

Q_SIGNALS:
    //! "TavikPermissionRefreshRequested": the state of \a kind may have changed; views re-read it.
    void permissionRefreshRequested(PermissionKind kind);

private:
    enum class CalendarAccessRequestResult { granted, denied, timedOut };

    void afterDelay(std::chrono::milliseconds delay, std::function<void()> then);
    void confirm(std::chrono::milliseconds first, std::chrono::milliseconds second, std::function<PermissionState()> read,
                 BoolCompletion done);
    [[nodiscard]] bool x11Unavailable() const;
    void removeRequestMark(PermissionKind kind);
    [[nodiscard]] PermissionState trustState(PermissionKind kind, bool trusted, bool &needsRelaunch);

    //! What the desktop lacks for \a kind where requesting it only probes; empty otherwise.
    [[nodiscard]] QString shortfall(PermissionKind kind) const;
    void requestPromptedAccess(PermissionKind kind, PermissionState before, OutcomeCompletion done);
    void requestCameraAccess(PermissionState before, OutcomeCompletion done);
    void requestInputMonitoringAccess(PermissionState before, OutcomeCompletion done);
    void requestCalendarAccess(PermissionState before, OutcomeCompletion done);
    void calendarGrantPath(OutcomeCompletion done);
    void calendarRecheckPath(OutcomeCompletion done);
    void openSettingsUnlessGranted(PermissionKind kind, OutcomeCompletion done);
    [[nodiscard]] PermissionRequestResult requestResultMessage(PermissionKind kind, PermissionState before, PermissionState after,
                                                               const QString &bundlePath, bool paneOpened) const;
    void requestCalendarAccessWithTimeout(std::function<void(CalendarAccessRequestResult)> resume);
    void startCalendarAuthorizationWatcher();
    void calendarWatcherStep(quint64 generation, std::size_t index);
    void cancelCalendarWatcher();
    void scheduleRefreshNotifications(PermissionKind kind);

    UserDefaults &m_defaults;
    Scheduler &m_scheduler;
    PermissionSystemCalls m_calls;
    const InstallIdentity &m_identity;
    std::chrono::milliseconds m_calendarAccessRequestTimeout;

    bool m_screenRecordingRequestNeedsRelaunch = false;
    bool m_accessibilityRequestNeedsRelaunch = false;
    bool m_calendarAccessConfirmedByRequest = false;
    bool m_calendarRequestAttemptedThisSession = false;

    // The watcher: its pending sleep, and a generation that a cancelled watcher no longer matches.
    Scheduler::Handle m_calendarWatcherSleep;
    quint64 m_calendarWatcherGeneration = 0;
    bool m_calendarWatcherRunning = false;

    // Set to false when the service goes, so that scheduled work finding it gone does nothing.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
