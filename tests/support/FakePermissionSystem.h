// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "permissions/PermissionSystemCalls.h"

#include <QList>
#include <QStringList>
#include <QUrl>

#include <functional>

/*!
 * \brief Scripted answers for every permission system call, with a log of the calls that act.
 *
 * Tests set the fields; calls() hands the service closures that read them at call time. The
 * calendar and camera requesters keep their completion until the test answers (answerCalendar,
 * answerCamera), unless an immediate answer is set. The object must outlive the service.
 */
class FakePermissionSystem
{
public:
    bool display = true;
    int calendarStatus = PermissionStatusCode::calendarNotDetermined;
    int cameraStatus = PermissionStatusCode::cameraNotDetermined;
    int inputAccess = PermissionStatusCode::inputAccessUnknown;
    bool listenPreflight = false;
    bool inputFunctional = true;
    bool screenPreflight = false;
    bool trusted = false;
    bool focusedApplication = true;
    CapturableWindowCount windows{3, {}};
    //! When set, the camera requester answers at once with it.
    std::optional<bool> immediateCameraAnswer;
    //! Run when the accessibility prompt or screen-capture requester is called (e.g. to grant).
    std::function<void()> onPrompt;
    /*!
     * Set before calls() for a desktop whose requests only probe, as X11's: what it lacks while
     * access is missing (`trusted`, `screenPreflight` false). Unset, requests prompt for real.
     */
    std::optional<QString> accessibilityShortfall;
    std::optional<QString> screenCaptureShortfall;
    //! The same for touchpad gestures, while `listenPreflight` is false.
    std::optional<QString> touchpadGesturesShortfall;

    //! Every acting call in order: "activate", "accessibilityPrompt", "screenRequest",
    //! "calendarRequest", "cameraRequest", "listenRequest", "hidRequest", "reveal", "open:<url>",
    //! "forgetCalendarConsent", "forgetCameraConsent".
    QStringList log;
    QList<QUrl> openedURLs;

    std::function<void(bool)> pendingCalendarAnswer;
    std::function<void(bool)> pendingCameraAnswer;

    void answerCalendar(bool granted)
    {
        auto answer = std::exchange(pendingCalendarAnswer, {});
        if (answer)
            answer(granted);
    }
    void answerCamera(bool granted)
    {
        auto answer = std::exchange(pendingCameraAnswer, {});
        if (answer)
            answer(granted);
    }

    [[nodiscard]] PermissionSystemCalls calls()
    {
        PermissionSystemCalls c;
        c.displayAvailable = [this] { return display; };
        c.calendarAuthorizationStatus = [this] { return calendarStatus; };
        c.calendarAccessRequester = [this](std::function<void(bool)> done) {
            log << QStringLiteral("calendarRequest");
            pendingCalendarAnswer = std::move(done);
        };
        c.cameraAuthorizationStatus = [this] { return cameraStatus; };
        c.cameraAccessRequester = [this](std::function<void(bool)> done) {
            log << QStringLiteral("cameraRequest");
            if (immediateCameraAnswer)
                done(*immediateCameraAnswer);
            else
                pendingCameraAnswer = std::move(done);
        };
        c.inputMonitoringAccessChecker = [this] { return inputAccess; };
        c.listenEventPreflightChecker = [this] { return listenPreflight; };
        c.listenEventAccessRequester = [this] {
            log << QStringLiteral("listenRequest");
            return listenPreflight;
        };
        c.inputMonitoringAccessRequester = [this] {
            log << QStringLiteral("hidRequest");
            return inputAccess == PermissionStatusCode::inputAccessGranted;
        };
        c.inputMonitoringFunctionalChecker = [this] { return inputFunctional; };
        c.screenCaptureAccessPreflight = [this] { return screenPreflight; };
        c.screenCaptureAccessRequester = [this] {
            log << QStringLiteral("screenRequest");
            if (onPrompt)
                onPrompt();
            return screenPreflight;
        };
        c.accessibilityTrusted = [this] { return trusted; };
        c.accessibilityPrompt = [this] {
            log << QStringLiteral("accessibilityPrompt");
            if (onPrompt)
                onPrompt();
            return trusted;
        };
        if (accessibilityShortfall)
            c.accessibilityShortfall = [this] { return trusted ? QString() : *accessibilityShortfall; };
        if (screenCaptureShortfall)
            c.screenCaptureShortfall = [this] { return screenPreflight ? QString() : *screenCaptureShortfall; };
        if (touchpadGesturesShortfall)
            c.touchpadGesturesShortfall = [this] { return listenPreflight ? QString() : *touchpadGesturesShortfall; };
        // The stored consent is the scripted status: denied is a stored no; forgetting it leaves
        // the question unasked.
        c.calendarConsentDeclined = [this] { return calendarStatus == PermissionStatusCode::calendarDenied; };
        c.forgetCalendarConsent = [this] {
            log << QStringLiteral("forgetCalendarConsent");
            calendarStatus = PermissionStatusCode::calendarNotDetermined;
        };
        c.cameraConsentDeclined = [this] { return cameraStatus == PermissionStatusCode::cameraDenied; };
        c.forgetCameraConsent = [this] {
            log << QStringLiteral("forgetCameraConsent");
            cameraStatus = PermissionStatusCode::cameraNotDetermined;
        };
        c.focusedApplicationProbe = [this] { return focusedApplication; };
        c.capturableWindowCount = [this] { return windows; };
        c.openURL = [this](const QUrl &url) {
            log << QStringLiteral("open:") + url.toString();
            openedURLs << url;
        };
        c.revealRunningAppInFinderHandler = [this] { log << QStringLiteral("reveal"); };
        c.activateApplication = [this] { log << QStringLiteral("activate"); };
        return c;
    }
};
