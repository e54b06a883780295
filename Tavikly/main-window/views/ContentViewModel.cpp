// SPDX-License-Identifier: GPL-3.0-or-later
#include "ContentViewModel.h"

#include "AppEnvironment.h"
#include "AppSettings.h"
#include "AppState.h"
#include "AppearanceController.h"
#include "OpenWindowAction.h"
#include "PermissionService.h"

ContentViewModel::ContentViewModel(QObject *parent)
    : QObject(parent)
{
}

ContentViewModel::~ContentViewModel()
{
    for (const QMetaObject::Connection &connection : std::as_const(m_connections))
        disconnect(connection);
}

void ContentViewModel::setEnvironment(AppEnvironment *environment)
{
    if (m_environment == environment)
        return;
    m_environment = environment;
    watch();
    Q_EMIT environmentChanged();
    Q_EMIT minimumSizeChanged();
    appearIfReady();
}

void ContentViewModel::setOpenWindow(OpenWindowAction *openWindow)
{
    if (m_openWindow == openWindow)
        return;
    m_openWindow = openWindow;
    Q_EMIT openWindowChanged();
}

QSizeF ContentViewModel::minimumSize() const
{
    return m_environment && m_environment->settings().didCompleteOnboarding() ? minimumSizeAfterOnboarding
                                                                              : minimumSizeDuringOnboarding;
}

void ContentViewModel::componentComplete()
{
    m_complete = true;
    appearIfReady();
}

void ContentViewModel::watch()
{
    for (const QMetaObject::Connection &connection : std::as_const(m_connections))
        disconnect(connection);
    m_connections.clear();
    if (!m_environment)
        return;
    AppSettings *settings = &m_environment->settings();
    AppState *state = &m_environment->state();
    m_connections << connect(settings, &AppSettings::didCompleteOnboardingChanged, this, &ContentViewModel::minimumSizeChanged);
    m_connections << connect(settings, &AppSettings::appearanceChanged, this,
                             [] { AppearanceController::shared()->applyPreference(); });
    m_connections << connect(&m_environment->permissions(), &PermissionService::permissionRefreshRequested, state,
                             [state] { state->renewPermissionRefreshToken(); });
}

void ContentViewModel::appearIfReady()
{
    if (m_appeared || !m_complete || !m_environment)
        return;
    m_appeared = true;
    AppearanceController::shared()->applyPreference();
    m_environment->presentOnboardingIfNeeded(m_openWindow ? m_openWindow->action(QStringLiteral("main")) : std::function<void()>());
    m_environment->refreshMediaIfNeeded();
}

#include "moc_ContentViewModel.cpp"
