// SPDX-License-Identifier: GPL-3.0-or-later
#include "PermissionService.h"

#include "InstallFingerprint.h"

#include "defaults/UserDefaults.h"

using namespace std::chrono_literals;
namespace Code = PermissionStatusCode;

PermissionService::PermissionService(UserDefaults &defaults, Scheduler &scheduler, PermissionSystemCalls calls,
                                     const InstallIdentity &identity, std::chrono::milliseconds calendarAccessRequestTimeout,
                                     QObject *parent)
    : QObject(parent)
    , m_defaults(defaults)
    , m_scheduler(scheduler)
    , m_calls(std::move(calls))
    , m_identity(identity)
    , m_calendarAccessRequestTimeout(calendarAccessRequestTimeout)
{
}

PermissionService::~PermissionService()
{
    *m_alive = false;
    m_calendarWatcherSleep.cancel();
}

// Delayed work goes through here because scheduled callbacks are not cancelled when the service
// dies. The closure holds the flag only weakly, so once the service is gone the callback finds no
// living flag and drops the work, which makes capturing this in it workable.
void PermissionService::afterDelay(std::chrono::milliseconds delay, std::function<void()> then)
{
    std::weak_ptr<bool> alive = m_alive;
    m_scheduler.after(delay, [alive, then = std::move(then)] {
        if (const auto living = alive.lock(); living && *living)
            then();
    });
}

// --- Request marks and translocation ---

QString PermissionService::requestMarkKey(PermissionKind kind)
{
    return InstallFingerprint::requestMarkKey(kind);
}

// Stores the install's fingerprint next to the mark, because isMarkedRequested() accepts a mark
// only while the stored fingerprint equals the current one.
void PermissionService::markRequested(PermissionKind kind)
{
    m_defaults.setString(InstallFingerprint::storageKey, InstallFingerprint::current(m_identity));
    m_defaults.setBoolean(requestMarkKey(kind), true);
}

bool PermissionService::isMarkedRequested(PermissionKind kind) const
{
    const auto stored = m_defaults.string(InstallFingerprint::storageKey);
    // A mark left by an install with a different fingerprint is ignored, not deleted, so the
    // permission reads as never requested for the present install.
    if (!stored || *stored != InstallFingerprint::current(m_identity))
        return false;
    return m_defaults.boolean(requestMarkKey(kind)).value_or(false);
}

void PermissionService::removeRequestMark(PermissionKind kind)
{
    // Removing what is not there would still rewrite the store's file.
    if (m_defaults.contains(requestMarkKey(kind)))
        m_defaults.remove(requestMarkKey(kind));
}

bool PermissionService::isAppTranslocated() const
{
    return InstallFingerprint::isTranslocatedPath(m_identity.bundlePath());
}

// --- State checks ---

bool PermissionService::x11Unavailable() const
{
    // An empty check counts as a display being there; only a check that exists and says no makes
    // the X11 permissions unavailable.
    return m_calls.displayAvailable && !m_calls.displayAvailable();
}

// Turns a yes-or-no trust answer into a state for accessibility and screen recording, which have
// no status code of their own. The flag is taken by reference because a grant also has to clear
// the caller's member. Untrusted and marked gives denied, untrusted and unmarked gives
// notRequested, and a pending relaunch outranks both.
PermissionState PermissionService::trustState(PermissionKind kind, bool trusted, bool &needsRelaunch)
{
    if (trusted) {
        needsRelaunch = false;
        // With the mark gone, a grant that is later withdrawn reads as notRequested and not
        // denied, so the user can be asked again.
        removeRequestMark(kind);
        return PermissionState::granted;
    }
    if (needsRelaunch)
        return PermissionState::requiresRelaunch;
    return isMarkedRequested(kind) ? PermissionState::denied : PermissionState::notRequested;
}

// Reads the system afresh on each call but is not a pure query: it can remove request marks and
// reset session flags, which is why it is not const.
PermissionState PermissionService::state(PermissionKind kind)
{
    switch (kind) {
    case PermissionKind::accessibility:
        // Without an X11 display there is nothing to grant; this desktop's addition to the table.
        if (x11Unavailable())
            return PermissionState::unavailable;
        return trustState(kind, m_calls.accessibilityTrusted(), m_accessibilityRequestNeedsRelaunch);
    case PermissionKind::screenRecording:
        if (x11Unavailable())
            return PermissionState::unavailable;
        return trustState(kind, m_calls.screenCaptureAccessPreflight(), m_screenRecordingRequestNeedsRelaunch);
    case PermissionKind::calendar:
        return calendarState();
    case PermissionKind::inputMonitoring:
        return inputMonitoringState();
    case PermissionKind::camera:
        switch (m_calls.cameraAuthorizationStatus()) {
        case Code::cameraNotDetermined:
            return PermissionState::notRequested;
        case Code::cameraRestricted:
            return PermissionState::restricted;
        case Code::cameraDenied:
            return PermissionState::denied;
        case Code::cameraAuthorized:
            return PermissionState::granted;
        default:
            return PermissionState::unavailable;
        }
    }
    return PermissionState::unavailable;
}

PermissionState PermissionService::calendarState()
{
    if (m_calendarAccessConfirmedByRequest) {
        // A request confirmed in this session outranks a status that still reads not determined.
        // Restricted, denied and write-only are explicit contradictions: they fall through to the
        // switch, which clears the confirmation so that it cannot mask a later status.
        const int status = m_calls.calendarAuthorizationStatus();
        if (status != Code::calendarRestricted && status != Code::calendarDenied && status != Code::calendarWriteOnly)
            return PermissionState::granted;
    }
    switch (m_calls.calendarAuthorizationStatus()) {
    case Code::calendarNotDetermined:
        // The status alone cannot tell "never asked" from "asked without a recorded result". The
        // session flag separates them: after an attempt the state is needsReview, otherwise the
        // old mark is dropped and the question is open.
        if (m_calendarRequestAttemptedThisSession)
            return PermissionState::needsReview;
        removeRequestMark(PermissionKind::calendar);
        return PermissionState::notRequested;
    case Code::calendarRestricted:
        m_calendarAccessConfirmedByRequest = false;
        return PermissionState::restricted;
    case Code::calendarDenied:
        m_calendarAccessConfirmedByRequest = false;
        return PermissionState::denied;
    case Code::calendarFullAccess:
        m_calendarAccessConfirmedByRequest = false;
        removeRequestMark(PermissionKind::calendar);
        return PermissionState::granted;
    // Write-only access does not allow reading events, so it counts as denied.
    case Code::calendarWriteOnly:
        m_calendarAccessConfirmedByRequest = false;
        return PermissionState::denied;
    default:
        m_calendarAccessConfirmedByRequest = false;
        return PermissionState::unavailable;
    }
}

PermissionState PermissionService::inputMonitoringState()
{
    if (x11Unavailable())
        return PermissionState::unavailable;
    // Two checks are asked in turn, and the access check matters only when the preflight says no.
    // With preflight no, access granted and the functional check failing, the result is
    // requiresRelaunch; with access denied and a valid mark it is needsReview.
    if (!m_calls.listenEventPreflightChecker()) {
        switch (m_calls.inputMonitoringAccessChecker()) {
        case Code::inputAccessGranted:
            break;
        case Code::inputAccessDenied:
        case Code::inputAccessUnknown:
            return isMarkedRequested(PermissionKind::inputMonitoring) ? PermissionState::needsReview : PermissionState::notRequested;
        default:
            return PermissionState::unavailable;
        }
    }
    // The system may say yes while this process still cannot observe global events.
    return m_calls.inputMonitoringFunctionalChecker() ? PermissionState::granted : PermissionState::requiresRelaunch;
}

bool PermissionService::canPrompt(PermissionKind kind)
{
    // A translocated copy is refused before any state is read, so this path leaves marks and
    // session flags untouched.
    if (isAppTranslocated())
        return false;
    const PermissionState current = state(kind);
    switch (kind) {
    case PermissionKind::accessibility:
        // Always true on a display; without one there is nothing a request could bring up.
        return current != PermissionState::unavailable;
    case PermissionKind::inputMonitoring:
        // A reviewed permission may still be prompted for while the preflight says no. So denied
        // access allows a prompt both without a mark (notRequested) and with one (needsReview),
        // whereas requiresRelaunch does not.
        return current == PermissionState::notRequested
            || (current == PermissionState::needsReview && !m_calls.listenEventPreflightChecker());
    case PermissionKind::screenRecording:
    case PermissionKind::calendar:
    case PermissionKind::camera:
        return current == PermissionState::notRequested;
    }
    return false;
}

bool PermissionService::canAskAgain(PermissionKind kind)
{
    if (isAppTranslocated())
        return false;
    // Only calendar and camera have a consent answer kept by the application; other kinds get an
    // empty function and thus false. The mixed conditional yields a temporary copy, which the
    // const reference keeps alive to the end of the function.
    const std::function<bool()> &declined = kind == PermissionKind::calendar ? m_calls.calendarConsentDeclined
        : kind == PermissionKind::camera                                     ? m_calls.cameraConsentDeclined
                                                                             : std::function<bool()>();
    return declined && declined();
}

void PermissionService::forgetConsent(PermissionKind kind)
{
    const std::function<void()> &forget = kind == PermissionKind::calendar ? m_calls.forgetCalendarConsent
        : kind == PermissionKind::camera                                   ? m_calls.forgetCameraConsent
                                                                           : std::function<void()>();
    // Without a way to forget the stored answer, the mark and the session flags stay too, since
    // clearing them alone would make a still declined permission look unasked.
    if (!forget)
        return;
    forget();
    removeRequestMark(kind);
    if (kind == PermissionKind::calendar) {
        // Otherwise the unasked question would read as a request that needs review, and the
        // next request would only re-check instead of asking.
        m_calendarRequestAttemptedThisSession = false;
        m_calendarAccessConfirmedByRequest = false;
        // A watcher left from the earlier request would otherwise go on working for an answer that
        // has just been discarded.
        cancelCalendarWatcher();
    }
}

// --- Delayed confirmations ---

void PermissionService::confirm(std::chrono::milliseconds first, std::chrono::milliseconds second,
                                std::function<PermissionState()> read, BoolCompletion done)
{
    // Reads once after the first delay and, only if that is not a grant, a second time after the
    // further delay. The delays add up: 300 ms and 1000 ms give the final answer after about 1.3
    // seconds. done is called once, or not at all if the service is destroyed first.
    afterDelay(first, [this, second, read, done] {
        if (read() == PermissionState::granted) {
            done(true);
            return;
        }
        // The second read is final, so any state other than granted, including needsReview and
        // requiresRelaunch, is reported as false.
        afterDelay(second, [read, done] { done(read() == PermissionState::granted); });
    });
}

void PermissionService::confirmCalendarAccessQuickly(BoolCompletion done)
{
    // Reads calendarState() and not the raw status, so a confirmation made by the request itself
    // also counts as a grant.
    confirm(300ms, 1000ms, [this] { return calendarState(); }, std::move(done));
}

void PermissionService::confirmCalendarAccess(BoolCompletion done)
{
    // The patient variant: a late grant is still noticed up to about 7 seconds after the call, 2
    // for the first read and 5 more for the second.
    confirm(2000ms, 5000ms, [this] { return calendarState(); }, std::move(done));
}

void PermissionService::confirmInputMonitoringAccessQuickly(BoolCompletion done)
{
    // A grant here includes the functional check, so permission that is given but not yet usable
    // by this process does not confirm.
    confirm(300ms, 1000ms, [this] { return inputMonitoringState(); }, std::move(done));
}

void PermissionService::confirmInputMonitoringAccess(BoolCompletion done)
{
    confirm(2000ms, 5000ms, [this] { return inputMonitoringState(); }, std::move(done));
}

#include "moc_PermissionService.cpp"
