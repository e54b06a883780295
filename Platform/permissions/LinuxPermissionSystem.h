// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "permissions/PermissionSystemCalls.h"
#include "xcb/XcbDisplay.h"

#include <QString>

#include <functional>
#include <optional>

class UserDefaults;

//! The two permissions that rest on the user's own consent, given inside the application.
enum class ConsentSubject { calendar, camera };

/*!
 * \brief Where the user's consent to calendar and camera use is kept.
 *
 * Linux has no system-wide gate for either, so the application asks once itself and keeps the
 * answer in its own defaults: true for yes, false for no, absent when never asked.
 */
namespace PermissionConsentKeys
{
inline constexpr QLatin1String calendar{"permission.consent.calendar.v1"}; // Boolean
inline constexpr QLatin1String camera{"permission.consent.camera.v1"}; // Boolean
[[nodiscard]] QLatin1String forSubject(ConsentSubject subject);
} // namespace PermissionConsentKeys

//! Asks the user for consent and answers yes or no, once, on the main thread.
using ConsentPrompt = std::function<void(ConsentSubject, std::function<void(bool)>)>;

//! What camera devices this process finds and may open.
enum class CameraDeviceAccess { noDevice, accessible, refused, failed };

namespace LinuxPermissionSystem
{
//! Whether the Evolution Data Server's calendar factory runs or can be started on the session bus.
[[nodiscard]] bool calendarSourceReachable();
//! The `video*` character devices under \a deviceFolder; with \a tryOpen, whether one opens.
[[nodiscard]] CameraDeviceAccess cameraDeviceAccess(bool tryOpen, const QString &deviceFolder = QStringLiteral("/dev"));

//! The calendar status code for the stored consent and whether a calendar source is reachable.
[[nodiscard]] int calendarStatus(std::optional<bool> consent, bool sourceReachable);
//! The camera status code for the stored consent and what the devices allow.
[[nodiscard]] int cameraStatus(std::optional<bool> consent, CameraDeviceAccess access);

//! Asks the desktop's file manager to show \a path selected; does not wait for it.
void revealInFileManager(const QString &path);

struct Options {
    //! The display the X11 permissions are read from; without one they are all unavailable.
    std::optional<XcbDisplay> display;
    //! Holds the consent answers; must outlive the calls.
    UserDefaults *defaults = nullptr;
    ConsentPrompt consentPrompt;
    std::function<void(const QUrl &)> openURL;
    std::function<void()> activateApplication;
    //! Whether a calendar source can be reached; calendarSourceReachable() when empty.
    std::function<bool()> calendarSourceReachable;
};

/*!
 * \brief The calls on this desktop.
 *
 * Accessibility: an X11 display with an EWMH window manager that publishes the active window.
 * Screen recording: X11 with Composite 0.2 or later. Input monitoring: XInput 2.4 gestures
 * (code granted with 2.4, unavailable without a display or without 2.4). Calendar and camera:
 * the stored consent plus a reachable Evolution Data Server or a camera device that opens;
 * the requesters show the consent prompt and store its answer. Accessibility and screen
 * recording have no prompt: requesting them probes again, and their shortfalls say what is
 * missing.
 */
[[nodiscard]] PermissionSystemCalls calls(const Options &options);
} // namespace LinuxPermissionSystem
