// SPDX-License-Identifier: GPL-3.0-or-later
#include "PermissionAccess.h"

// Answers the views' permission questions by handing each one to the shared PermissionService,
// keeping no permission state itself. Results come back as return values or through the caller's
// completion, which is passed on, or wrapped where the service answers in another form. The
// service's refresh signal is sent on as this object's own, so views need to watch only this
// object. The service is held by reference and must outlive this object.
PermissionServiceAccess::PermissionServiceAccess(PermissionService &service, std::function<void()> revealRunningApp,
                                                 QObject *parent)
    : PermissionAccess(parent)
    , m_service(service)
    , m_revealRunningApp(std::move(revealRunningApp))
{
    connect(&service, &PermissionService::permissionRefreshRequested, this, &PermissionAccess::permissionRefreshRequested);
}

void PermissionServiceAccess::state(PermissionKind kind, StateCompletion done)
{
    // The service returns the state directly, so the completion runs before this call returns and
    // callers must be ready for that.
    done(m_service.state(kind));
}

PermissionState PermissionServiceAccess::calendarState()
{
    return m_service.calendarState();
}

PermissionState PermissionServiceAccess::inputMonitoringState()
{
    return m_service.inputMonitoringState();
}

bool PermissionServiceAccess::canPrompt(PermissionKind kind)
{
    return m_service.canPrompt(kind);
}

bool PermissionServiceAccess::isAppTranslocated()
{
    return m_service.isAppTranslocated();
}

void PermissionServiceAccess::request(PermissionKind kind, RequestCompletion done)
{
    m_service.request(kind, std::move(done));
}

void PermissionServiceAccess::requestSystemAccess(PermissionKind kind, StateCompletion done)
{
    // The service reports a whole outcome but views take only its state, so the completion is
    // wrapped.
    m_service.requestSystemAccess(kind, [done = std::move(done)](SystemAccessOutcome outcome) { done(outcome.state); });
}

void PermissionServiceAccess::openSystemSettings(PermissionKind kind)
{
    m_service.openSystemSettings(kind);
}

void PermissionServiceAccess::revealRunningApp()
{
    // Calling an empty std::function throws std::bad_function_call, so an empty one is skipped.
    if (m_revealRunningApp)
        m_revealRunningApp();
}

QString PermissionServiceAccess::runningBuildSummary()
{
    // The summary comes from a static function, so the service's own install identity is handed to
    // it.
    return PermissionService::runningBuildSummary(m_service.installIdentity());
}

PermissionSnapshot PermissionServiceAccess::diagnose(PermissionKind kind)
{
    return m_service.diagnose(kind);
}

void PermissionServiceAccess::confirmCalendarAccessQuickly(BoolCompletion done)
{
    m_service.confirmCalendarAccessQuickly(std::move(done));
}

void PermissionServiceAccess::confirmCalendarAccess(BoolCompletion done)
{
    m_service.confirmCalendarAccess(std::move(done));
}

void PermissionServiceAccess::confirmInputMonitoringAccessQuickly(BoolCompletion done)
{
    m_service.confirmInputMonitoringAccessQuickly(std::move(done));
}

void PermissionServiceAccess::confirmInputMonitoringAccess(BoolCompletion done)
{
    m_service.confirmInputMonitoringAccess(std::move(done));
}

bool PermissionServiceAccess::canAskAgain(PermissionKind kind)
{
    return m_service.canAskAgain(kind);
}

void PermissionServiceAccess::forgetConsent(PermissionKind kind)
{
    m_service.forgetConsent(kind);
}
