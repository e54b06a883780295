// SPDX-License-Identifier: GPL-3.0-or-later
#include "WindowViewServices.h"

#include "AppSettings.h"

PermissionServiceAccess::PermissionServiceAccess(PermissionService &service, std::function<void()> revealRunningApp,
                                                 QObject *parent)
    : WindowPermissionAccess(parent)
    , m_service(service)
    , m_revealRunningApp(std::move(revealRunningApp))
{
    connect(&service, &PermissionService::permissionRefreshRequested, this, &WindowPermissionAccess::permissionRefreshRequested);
}

void PermissionServiceAccess::state(PermissionKind kind, StateCompletion done)
{
    done(m_service.state(kind));
}

PermissionState PermissionServiceAccess::inputMonitoringState()
{
    return m_service.inputMonitoringState();
}

bool PermissionServiceAccess::canPrompt(PermissionKind kind)
{
    return m_service.canPrompt(kind);
}

void PermissionServiceAccess::request(PermissionKind kind, RequestCompletion done)
{
    m_service.request(kind, std::move(done));
}

void PermissionServiceAccess::requestSystemAccess(PermissionKind kind, StateCompletion done)
{
    m_service.requestSystemAccess(kind, [done = std::move(done)](SystemAccessOutcome outcome) { done(outcome.state); });
}

void PermissionServiceAccess::openSystemSettings(PermissionKind kind)
{
    m_service.openSystemSettings(kind);
}

void PermissionServiceAccess::revealRunningApp()
{
    if (m_revealRunningApp)
        m_revealRunningApp();
}

QString PermissionServiceAccess::runningBuildSummary()
{
    return PermissionService::runningBuildSummary();
}

WindowViewServices::WindowViewServices(AppSettings &settings, AppState &state, WindowPermissionAccess &permissions,
                                       Scheduler &scheduler, Actions actions, QObject *parent)
    : QObject(parent)
    , m_settings(settings)
    , m_state(state)
    , m_permissions(permissions)
    , m_scheduler(scheduler)
    , m_actions(std::move(actions))
{
}

void WindowViewServices::performWindowAction(WindowAction action) const
{
    if (m_actions.performWindowAction)
        m_actions.performWindowAction(action);
}

void WindowViewServices::performWindowAction(const QString &action) const
{
    if (const auto known = fromRawValue<WindowAction>(action))
        performWindowAction(*known);
}

void WindowViewServices::refreshModules() const
{
    if (m_actions.refreshModules)
        m_actions.refreshModules();
}

QString windowShortcutText(WindowAction action, const ShortcutTable &shortcuts, const QString &missing)
{
    const QString identifier = rawValue(action);
    const auto chord = shortcuts.constFind(identifier);
    if (chord == shortcuts.cend())
        return missing;
    QString text = chord->displayText();
    const auto alternate = AppSettings::alternateShortcuts().constFind(identifier);
    if (alternate != AppSettings::alternateShortcuts().cend())
        text += QStringLiteral(" or ") + alternate->displayText();
    return text;
}
