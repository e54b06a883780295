// SPDX-License-Identifier: GPL-3.0-or-later
// Requests: the user-facing request with its message, and the system-level request per kind,
// including the calendar's race between the answer and its time-out.
#include "PermissionService.h"

#include "PermissionHelp.h"

#include "defaults/UserDefaults.h"

#include <array>
#include <mutex>

using namespace std::chrono_literals;
namespace Code = PermissionStatusCode;

namespace
{
// Carries a permission request from the user's click to one outcome. request() turns away the
// states that asking cannot change, hands the rest to requestSystemAccess(), and turns the outcome
// into a sentence. requestSystemAccess() picks a path per kind; each path prompts where that can
// still help, reads the state again, and may fall back to opening the help. Calendar is the long
// path: a time-out races the answer, while a watcher polls the authorization status and can signal
// a grant that arrives after the caller was answered. Callbacks that may outlive the service check
// m_alive before touching it.
bool settled(PermissionState state)
{
    return state == PermissionState::granted || state == PermissionState::restricted || state == PermissionState::requiresRelaunch
        || state == PermissionState::unavailable;
}

// Gives the Latin-1 constant as a QString, so the messages below can join it with +.
QString product()
{
    return PermissionService::productName;
}

// The watcher's sleeps: checks fall 0.3, 0.8, 1.8, 3.8, 8.8, 18.8, 38.8 and 68.8 s after it starts.
constexpr std::array<std::chrono::milliseconds, 8> calendarWatcherSleeps{300ms, 500ms, 1000ms, 2000ms, 5000ms, 10000ms, 20000ms, 30000ms};
//! The call that names what the display lacks for \a kind, where asking for it is only the probe.
const std::function<QString()> *shortfallCall(const PermissionSystemCalls &calls, PermissionKind kind)
{
    // Calendar and camera have no such call and give null.
    const std::function<QString()> *call = kind == PermissionKind::accessibility ? &calls.accessibilityShortfall
        : kind == PermissionKind::screenRecording                              ? &calls.screenCaptureShortfall
        : kind == PermissionKind::inputMonitoring                              ? &calls.touchpadGesturesShortfall
                                                                                : nullptr;
    // An unset call gives null too, so a non-null result means both that asking for this kind is
    // only a probe and that the call can be made. The pointer leads into the given calls and is
    // valid only as long as they are.
    return call && *call ? call : nullptr;
}
} // namespace

void PermissionService::request(PermissionKind kind, RequestCompletion done)
{
    m_calls.activateApplication();
    // Checked before any prompt: a translocated copy asks for nothing and leaves no request mark.
    if (isAppTranslocated()) {
        done({state(kind), QStringLiteral("Move ") + product() + QStringLiteral(" to Applications before granting permissions."),
              AppBanner::Style::error});
        return;
    }
    const PermissionState before = state(kind);
    const QString title = permissionTitle(kind);
    switch (before) {
    case PermissionState::granted:
        done({before, title + QStringLiteral(" is already granted."), AppBanner::Style::success});
        return;
    case PermissionState::restricted:
    case PermissionState::unavailable:
        done({before, title + QStringLiteral(" is unavailable on this computer."), AppBanner::Style::error});
        return;
    case PermissionState::requiresRelaunch:
        done({before,
              title + QStringLiteral(" is now available. Quit and reopen ") + product()
                  + QStringLiteral(" to finish applying access."),
              AppBanner::Style::information});
        return;
    // Only these three states go on to a system request; all others have been answered within this
    // call.
    case PermissionState::denied:
    case PermissionState::notRequested:
    case PermissionState::needsReview:
        break;
    }
    requestSystemAccess(kind, [this, kind, before, done](SystemAccessOutcome outcome) {
        if (outcome.state != PermissionState::granted) {
            // Looked up after the request and ahead of the other messages, so what the desktop
            // lacks is named even when the help was opened or the state asks for a relaunch. An
            // empty text falls through to the usual wording.
            if (const QString missing = shortfall(kind); !missing.isEmpty()) {
                done({outcome.state, permissionTitle(kind) + QStringLiteral(" cannot be granted: ") + missing + QLatin1Char('.'),
                      AppBanner::Style::error});
                return;
            }
        }
        // Has to come before requestResultMessage(), which would word a state of notRequested as
        // an error, although the dialog may still be answered.
        if (kind == PermissionKind::calendar && outcome.calendarPromptTimedOut) {
            done({outcome.state,
                  QStringLiteral("Calendar dialog didn't appear. Make sure ") + product() + QStringLiteral(" is in front, then tap Request again."),
                  AppBanner::Style::information});
            return;
        }
        done(requestResultMessage(kind, before, outcome.state, m_identity.bundlePath(), outcome.openedSystemSettings));
    });
}

// Words the state found after the request. Denied and notRequested share the end of the method,
// where paneOpened chooses between a neutral pointer to the help and an error.
PermissionRequestResult PermissionService::requestResultMessage(PermissionKind kind, PermissionState before, PermissionState after,
                                                                const QString &bundlePath, bool paneOpened) const
{
    const QString title = permissionTitle(kind);
    // The hint is used only in the last message, when no help was shown; camera goes without it.
    const QString pathHint =
        kind == PermissionKind::camera ? QString() : QStringLiteral(" Enable the Tavikly entry that matches this path: ") + bundlePath;
    switch (after) {
    case PermissionState::granted:
        return {after, title + QStringLiteral(" granted."), AppBanner::Style::success};
    case PermissionState::restricted:
    case PermissionState::unavailable:
        return {after, title + QStringLiteral(" is unavailable on this computer."), AppBanner::Style::error};
    case PermissionState::requiresRelaunch:
        return {after, title + QStringLiteral(" is enabled. Quit and reopen ") + product() + QStringLiteral(" to finish applying access."),
                AppBanner::Style::information};
    case PermissionState::needsReview:
        return {after,
                title + QStringLiteral(" could not be confirmed. ") + PermissionHelp::whatGrantsItHere(kind),
                AppBanner::Style::information};
    case PermissionState::denied:
    case PermissionState::notRequested:
        break;
    }
    // The pane's link showed this desktop's help, which says what grants it; no list or entry
    // to enable is there to point at. With nothing shown, the request simply did not grant it.
    if (paneOpened)
        return {after, PermissionHelp::helpShownMessage(kind), AppBanner::Style::information};
    return {after, title + QStringLiteral(" is still not granted for this build.") + pathHint, AppBanner::Style::error};
}

// Can be called without request(), so it makes its own translocation check and activates the
// application itself. In the outcomes built here and below, the first flag means the help was
// opened and the second that the calendar prompt timed out.
void PermissionService::requestSystemAccess(PermissionKind kind, OutcomeCompletion done)
{
    if (isAppTranslocated()) {
        done({state(kind), false, false});
        return;
    }
    m_calls.activateApplication();
    const PermissionState before = state(kind);
    // Granted, restricted, unavailable and requiresRelaunch end here with both flags false, so the
    // paths below only meet denied, notRequested and needsReview.
    if (settled(before)) {
        done({before, false, false});
        return;
    }
    switch (kind) {
    case PermissionKind::accessibility:
    case PermissionKind::screenRecording:
        requestPromptedAccess(kind, before, std::move(done));
        return;
    case PermissionKind::camera:
        requestCameraAccess(before, std::move(done));
        return;
    case PermissionKind::inputMonitoring:
        requestInputMonitoringAccess(before, std::move(done));
        return;
    case PermissionKind::calendar:
        requestCalendarAccess(before, std::move(done));
        return;
    }
}

// An empty result means either that nothing is missing or that this kind has no such call.
QString PermissionService::shortfall(PermissionKind kind) const
{
    const std::function<QString()> *missing = shortfallCall(m_calls, kind);
    return missing ? (*missing)() : QString();
}

void PermissionService::requestPromptedAccess(PermissionKind kind, PermissionState before, OutcomeCompletion done)
{
    const bool accessibility = kind == PermissionKind::accessibility;
    // Where asking is only the probe, a no means something is missing, not that access waits
    // for a relaunch: nothing was enabled that a new process would pick up.
    const bool onlyProbes = shortfallCall(m_calls, kind) != nullptr;
    // Prompts only on the first request. From denied or needsReview the code goes straight to
    // reading the state again and, if that does not help, to the help.
    if (before == PermissionState::notRequested) {
        markRequested(kind);
        if (accessibility) {
            m_calls.accessibilityPrompt();
            // With a real prompt, trust that still reads false right after it is taken as waiting
            // for a relaunch; trust that reads true clears the flag.
            if (!onlyProbes)
                m_accessibilityRequestNeedsRelaunch = !m_calls.accessibilityTrusted();
        } else {
            m_calls.screenCaptureAccessRequester();
            if (!onlyProbes)
                m_screenRecordingRequestNeedsRelaunch = !m_calls.screenCaptureAccessPreflight();
        }
    }
    // Read after the flags above are set, because `before` dates from ahead of the prompt.
    const PermissionState after = state(kind);
    if (after == PermissionState::granted || after == PermissionState::requiresRelaunch) {
        done({after, false, false});
        return;
    }
    openSystemSettings(kind);
    // The state is read once more, as it may have changed while the help was being opened. The
    // true flag makes request() say that the help was shown.
    done({state(kind), true, false});
}

void PermissionService::requestCameraAccess(PermissionState before, OutcomeCompletion done)
{
    if (before != PermissionState::notRequested) {
        openSettingsUnlessGranted(PermissionKind::camera, std::move(done));
        return;
    }
    markRequested(PermissionKind::camera);
    std::weak_ptr<bool> alive = m_alive;
    // The answer's own bool is ignored; the state read afterwards decides. The answer may arrive
    // after the service is gone, in which case nothing runs and `done` is not called.
    m_calls.cameraAccessRequester([this, alive, done](bool) {
        if (const auto living = alive.lock(); living && *living)
            openSettingsUnlessGranted(PermissionKind::camera, done);
    });
}

void PermissionService::requestInputMonitoringAccess(PermissionState before, OutcomeCompletion done)
{
    if (before == PermissionState::notRequested)
        markRequested(PermissionKind::inputMonitoring);
    // Both requesters run after the delay and their results are not used: only
    // inputMonitoringState() and the confirmation that follows decide.
    afterDelay(250ms, [this, before, done] {
        m_calls.listenEventAccessRequester();
        m_calls.inputMonitoringAccessRequester();
        if (inputMonitoringState() == PermissionState::granted) {
            done({PermissionState::granted, false, false});
            return;
        }
        confirmInputMonitoringAccessQuickly([this, before, done](bool confirmed) {
            // An unconfirmed first request answers with the current state and opens no help, while
            // a repeated one ends in the help.
            if (confirmed)
                done({PermissionState::granted, false, false});
            else if (before == PermissionState::notRequested)
                done({inputMonitoringState(), false, false});
            else
                openSettingsUnlessGranted(PermissionKind::inputMonitoring, done);
        });
    });
}

// Common last step of several paths. It reads the state before opening anything, so access that
// arrived in the meantime is reported without showing the help, and again afterwards for the
// outcome.
void PermissionService::openSettingsUnlessGranted(PermissionKind kind, OutcomeCompletion done)
{
    const PermissionState current = state(kind);
    if (current == PermissionState::granted || current == PermissionState::requiresRelaunch) {
        done({current, false, false});
        return;
    }
    openSystemSettings(kind);
    done({state(kind), true, false});
}

// --- Calendar ---

void PermissionService::requestCalendarAccess(PermissionState before, OutcomeCompletion done)
{
    // Nothing is prompted for a state that needs review; it is read again, a second time if the
    // first is not granted, and reported as it stands.
    if (before == PermissionState::needsReview) {
        PermissionState current = calendarState();
        if (current != PermissionState::granted)
            current = calendarState();
        done({current, false, false});
        return;
    }
    // After a refusal no new prompt is tried; the path goes to the help unless the state has
    // changed by now.
    if (before == PermissionState::denied) {
        openSettingsUnlessGranted(PermissionKind::calendar, std::move(done));
        return;
    }
    afterDelay(250ms, [this, done] {
        markRequested(PermissionKind::calendar);
        m_calendarRequestAttemptedThisSession = true;
        // Started before the request goes out, so the polling covers the whole wait. Only
        // calendarGrantPath() stops it early; after a refusal it runs on until it sees access or
        // uses up its sleeps.
        startCalendarAuthorizationWatcher();
        requestCalendarAccessWithTimeout([this, done](CalendarAccessRequestResult result) {
            switch (result) {
            case CalendarAccessRequestResult::granted:
                calendarGrantPath(done);
                return;
            case CalendarAccessRequestResult::denied:
                // Withdraws a confirmation that an earlier request may have left behind, before
                // the state is read again.
                m_calendarAccessConfirmedByRequest = false;
                calendarRecheckPath(done);
                return;
            case CalendarAccessRequestResult::timedOut:
                // A time-out only says that no answer came in time, so the status decides: full
                // access counts as a grant, undetermined is reported as a time-out, and anything
                // else is checked again.
                switch (m_calls.calendarAuthorizationStatus()) {
                case Code::calendarFullAccess:
                    m_calendarAccessConfirmedByRequest = true;
                    calendarGrantPath(done);
                    return;
                // With the default time-out of 15 s, the watcher's checks at 18.8, 38.8 and 68.8 s
                // are still to come.
                case Code::calendarNotDetermined:
                    // The watcher keeps running and catches a late answer.
                    done({calendarState(), false, true});
                    return;
                default:
                    calendarRecheckPath(done);
                    return;
                }
            }
        });
    });
}

// Reports a grant even if the authorization status has not caught up. In that case the confirmed
// flag stays set to record the grant; once the status itself shows full access, the flag, the
// session's attempt and the request mark are all cleared.
void PermissionService::calendarGrantPath(OutcomeCompletion done)
{
    m_calendarAccessConfirmedByRequest = true;
    if (m_calls.calendarAuthorizationStatus() == Code::calendarFullAccess) {
        m_calendarAccessConfirmedByRequest = false;
        m_calendarRequestAttemptedThisSession = false;
        removeRequestMark(PermissionKind::calendar);
    }
    // The caller gets the answer directly, so the watcher must not announce the same grant again.
    cancelCalendarWatcher();
    done({PermissionState::granted, false, false});
}

// Gives a grant that is slow to show some time: one read now, then the quick confirmation at 0.3 s
// and 1.3 s, and only then the help.
void PermissionService::calendarRecheckPath(OutcomeCompletion done)
{
    if (calendarState() == PermissionState::granted) {
        calendarGrantPath(std::move(done));
        return;
    }
    confirmCalendarAccessQuickly([this, done](bool confirmed) {
        if (confirmed)
            calendarGrantPath(done);
        else
            openSettingsUnlessGranted(PermissionKind::calendar, done);
    });
}

// The time-out counts from this call, not from the moment a dialog appears. If the service is gone
// when the first side finishes, `resume` is dropped and the caller hears nothing.
void PermissionService::requestCalendarAccessWithTimeout(std::function<void(CalendarAccessRequestResult)> resume)
{
    // The answer and the time-out race to resume the caller; whichever comes first decides under
    // the lock, the other finds `done` set. Neither side is cancelled. Both run on the main
    // thread here (the time-out is a Scheduler timer), but the decision stays under the lock so
    // that a time-out moved to another thread would still resume exactly once.
    struct Once {
        std::mutex lock;
        bool done = false;
    };
    // Shared, because `finish` is copied into both the answer and the time-out, and the copies
    // must see the same `done`; a flag held by value would let each side resume.
    auto once = std::make_shared<Once>();
    std::weak_ptr<bool> alive = m_alive;
    auto finish = [once, alive, resume = std::move(resume)](CalendarAccessRequestResult result) {
        {
            // The inner block releases the lock before `resume` runs. That call can start more
            // work, and a std::mutex must not be locked again by the thread that holds it.
            std::lock_guard<std::mutex> guard(once->lock);
            if (once->done)
                return;
            once->done = true;
        }
        if (const auto living = alive.lock(); living && *living)
            resume(result);
    };

    // Posted, so the requester does not run inside this call, even if it answers at once. The
    // service may go before the post is run, hence the check ahead of m_calls.
    m_scheduler.post([this, alive, finish] {
        if (const auto living = alive.lock(); !living || !*living)
            return;
        m_calls.calendarAccessRequester([finish](bool granted) {
            finish(granted ? CalendarAccessRequestResult::granted : CalendarAccessRequestResult::denied);
        });
    });
    m_scheduler.after(m_calendarAccessRequestTimeout, [finish] { finish(CalendarAccessRequestResult::timedOut); });
}

bool PermissionService::isCalendarWatcherRunning() const
{
    return m_calendarWatcherRunning;
}

void PermissionService::cancelCalendarWatcher()
{
    m_calendarWatcherSleep.cancel();
    // A step that still fires after the cancel finds a different generation and returns.
    ++m_calendarWatcherGeneration;
    m_calendarWatcherRunning = false;
}

// Cancels any earlier watcher first, so at most one is current. The generation is read after the
// cancel has raised it; the old number would make the first step return at once.
void PermissionService::startCalendarAuthorizationWatcher()
{
    cancelCalendarWatcher();
    m_calendarWatcherRunning = true;
    calendarWatcherStep(m_calendarWatcherGeneration, 0);
}

// Sleeps once, checks once, then schedules the next step under the same generation.
void PermissionService::calendarWatcherStep(quint64 generation, std::size_t index)
{
    std::weak_ptr<bool> alive = m_alive;
    m_calendarWatcherSleep = m_scheduler.after(calendarWatcherSleeps[index], [this, alive, generation, index] {
        // The order matters: the generation is a member and may be read only once the service is
        // known to be alive.
        if (const auto living = alive.lock(); !living || !*living || generation != m_calendarWatcherGeneration)
            return;
        if (m_calls.calendarAuthorizationStatus() == Code::calendarFullAccess) {
            m_calendarAccessConfirmedByRequest = false;
            if (m_calls.calendarAuthorizationStatus() == Code::calendarFullAccess)
                removeRequestMark(PermissionKind::calendar);
            // Cleared before the signal, so a receiver sees the watcher as stopped, and one that
            // starts a new request at once does not have its watcher marked as stopped afterwards.
            m_calendarWatcherRunning = false;
            Q_EMIT permissionRefreshRequested(PermissionKind::calendar);
            return;
        }
        // Index 7 is the last of the eight sleeps: 7 + 1 equals the size, so the watcher gives up
        // without a signal and the array is not read past its end.
        if (index + 1 == calendarWatcherSleeps.size()) {
            m_calendarWatcherRunning = false;
            return;
        }
        calendarWatcherStep(generation, index + 1);
    });
}
