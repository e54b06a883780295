// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

/*!
 * \brief Raw status codes the permission checks answer with.
 *
 * The permission service maps them to states through fixed tables; the Linux backends answer
 * in these codes, so the tables stay the same whatever backend answers. A value outside a
 * table's range reads as "unavailable".
 */
namespace PermissionStatusCode
{
// Calendar authorisation.
inline constexpr int calendarNotDetermined = 0;
inline constexpr int calendarRestricted = 1;
inline constexpr int calendarDenied = 2;
inline constexpr int calendarFullAccess = 3;
inline constexpr int calendarWriteOnly = 4;
// Camera authorisation.
inline constexpr int cameraNotDetermined = 0;
inline constexpr int cameraRestricted = 1;
inline constexpr int cameraDenied = 2;
inline constexpr int cameraAuthorized = 3;
// Input-event access.
inline constexpr int inputAccessGranted = 0;
inline constexpr int inputAccessDenied = 1;
inline constexpr int inputAccessUnknown = 2;
//! Answered when the source, device or display the permission depends on is missing.
inline constexpr int unavailable = 99;
} // namespace PermissionStatusCode

//! The outcome of counting the windows screen capture can see: a count or an error text.
struct CapturableWindowCount {
    std::optional<int> count;
    QString error;
};

/*!
 * \brief Every call the permission service makes to the system, each replaceable.
 *
 * Main thread only. The asynchronous requesters answer through their completion, exactly once,
 * on the main thread.
 */
struct PermissionSystemCalls {
    using BoolCompletion = std::function<void(bool)>;

    //! Whether an X11 display can be reached; without one the three X11 permissions are unavailable.
    std::function<bool()> displayAvailable;

    std::function<int()> calendarAuthorizationStatus;
    std::function<void(BoolCompletion)> calendarAccessRequester;
    std::function<int()> cameraAuthorizationStatus;
    std::function<void(BoolCompletion)> cameraAccessRequester;

    std::function<int()> inputMonitoringAccessChecker;
    std::function<bool()> listenEventPreflightChecker;
    std::function<bool()> listenEventAccessRequester;
    std::function<bool()> inputMonitoringAccessRequester;
    std::function<bool()> inputMonitoringFunctionalChecker;

    std::function<bool()> screenCaptureAccessPreflight;
    std::function<bool()> screenCaptureAccessRequester;
    std::function<bool()> accessibilityTrusted;
    std::function<bool()> accessibilityPrompt;

    /*!
     * Set where a request for accessibility or screen recording can only probe, because the
     * desktop has no prompt that could grant anything: what the desktop lacks for it, as a
     * phrase ("no EWMH window manager runs on this display"), or empty when nothing is
     * missing. A request then says what is missing instead of asking for a relaunch, which
     * could not help. Left empty where the prompt is real.
     */
    std::function<QString()> accessibilityShortfall;
    std::function<QString()> screenCaptureShortfall;
    /*!
     * The same for touchpad gestures, as a sentence's tail that may carry its remedy ("another
     * program already receives touchpad swipes (…). Quit it, or turn gestures off").
     */
    std::function<QString()> touchpadGesturesShortfall;

    /*!
     * Set where the desktop keeps the user's own consent in place of a system prompt (calendar,
     * camera): whether the stored answer is "no", and forgetting the stored answer, so the next
     * request asks again. Empty where no consent is kept.
     */
    std::function<bool()> calendarConsentDeclined;
    std::function<void()> forgetCalendarConsent;
    std::function<bool()> cameraConsentDeclined;
    std::function<void()> forgetCameraConsent;

    //! Probe of the diagnostics: true when the focused application can be identified.
    std::function<bool()> focusedApplicationProbe;
    //! Probe of the diagnostics: how many windows screen capture can see.
    std::function<CapturableWindowCount()> capturableWindowCount;

    std::function<void(const QUrl &)> openURL;
    std::function<void()> revealRunningAppInFinderHandler;
    std::function<void()> activateApplication;
};
