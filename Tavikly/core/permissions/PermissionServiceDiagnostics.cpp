// SPDX-License-Identifier: GPL-3.0-or-later
// Diagnostics: the functional check per permission, the running build's summary, and the
// permission's settings link with the refresh notifications that follow it.
#include "PermissionService.h"

#include "InstallFingerprint.h"
#include "PermissionHelp.h"

#include <QDateTime>
#include <QUrlQuery>

using namespace std::chrono_literals;

// Tests whether a granted permission really works, opens its help link and words the summary of
// the running build. diagnose() reads the state afresh and stops with a hint unless it is granted.
// After that, accessibility, screen recording and input monitoring are probed through m_calls,
// while calendar and camera report on the state alone. A failed probe changes just the sentence:
// the snapshot still says granted. openSystemSettings() opens the link first and then queues
// delayed signals on the scheduler, so that views read the state again.
PermissionSnapshot PermissionService::diagnose(PermissionKind kind)
{
    const PermissionState current = state(kind);
    if (current != PermissionState::granted)
        return {kind, current, QDateTime::currentDateTime(), QStringLiteral("Grant access before running this check.")};

    QString finding;
    switch (kind) {
    case PermissionKind::accessibility:
        finding = m_calls.focusedApplicationProbe() ? QStringLiteral("Accessibility can identify the focused application.")
                                                    : QStringLiteral("Accessibility is granted, but the focused application did not respond.");
        break;
    case PermissionKind::screenRecording: {
        const CapturableWindowCount windows = m_calls.capturableWindowCount();
        // The test is whether a count exists, not whether it is above zero: a count of 0 still
        // reads as a success with 0 windows, and the error text is used when there is no count.
        finding = windows.count ? QStringLiteral("Screen Capture can see ") + QString::number(*windows.count) + QStringLiteral(" capturable windows.")
                                : QStringLiteral("Screen capture check failed: ") + windows.error;
        break;
    }
    case PermissionKind::calendar:
        finding = QStringLiteral("Calendar full read access is available.");
        break;
    case PermissionKind::camera:
        finding = QStringLiteral("Camera access is available.");
        break;
    case PermissionKind::inputMonitoring:
        finding = m_calls.inputMonitoringFunctionalChecker()
            ? QStringLiteral("Touchpad Gestures can observe global touchpad swipe events.")
            : QStringLiteral("Touchpad Gestures is granted, but global event monitoring is unavailable.");
        break;
    }
    return {kind, PermissionState::granted, QDateTime::currentDateTime(), finding};
}

void PermissionService::openSystemSettings(PermissionKind kind)
{
    if (kind == PermissionKind::inputMonitoring)
        m_calls.revealRunningAppInFinderHandler();
    m_calls.openURL(PermissionHelp::systemSettingsURL(kind));
    scheduleRefreshNotifications(kind);
}

void PermissionService::revealRunningApp()
{
    if (m_calls.revealRunningAppInFinderHandler)
        m_calls.revealRunningAppInFinderHandler();
}

// The three timers all start now rather than one after another, so the signals come 1.1 s and then
// 3 s apart. The signal carries the kind and no state; receivers have to read that themselves.
void PermissionService::scheduleRefreshNotifications(PermissionKind kind)
{
    // Not kept or cancelled: every opening posts three times, and openings may overlap.
    for (const auto delay : {900ms, 2000ms, 5000ms})
        afterDelay(delay, [this, kind] { Q_EMIT permissionRefreshRequested(kind); });
}

QString PermissionService::runningBuildSummary(const InstallIdentity &identity)
{
    const std::optional<QString> shortVersion = identity.shortVersion();
    const std::optional<QString> build = identity.buildNumber();
    QString version;
    // A short version of 1.4 with build 27 gives "1.4 (27)"; if one of the two is missing, the
    // other stands alone without brackets.
    if (shortVersion && build)
        version = *shortVersion + QStringLiteral(" (") + *build + QLatin1Char(')');
    else if (shortVersion || build)
        version = shortVersion ? *shortVersion : *build;
    else
        version = QStringLiteral("unknown version");

    // Nothing is signed here: a build is told apart by the place it runs from, which this names.
    QString summary = QStringLiteral("Running ") + identity.bundleIdentifier().value_or(QStringLiteral("unknown bundle id"))
        + QLatin1Char(' ') + version + QStringLiteral(" at ") + identity.bundlePath() + QLatin1Char('.');
    // The path decides this, by the rule in InstallFingerprint, and the note brings its own
    // leading space because the sentence before it already ends in a full stop.
    if (InstallFingerprint::isTranslocatedPath(identity.bundlePath()))
        summary += QStringLiteral(" App is translocated.");
    return summary;
}
