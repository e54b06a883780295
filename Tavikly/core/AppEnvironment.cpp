// SPDX-License-Identifier: GPL-3.0-or-later
#include "AppEnvironment.h"

#include "AppState.h"
#include "ModuleRegistry.h"
#include "TavikError.h"
#include "WindowActionQueue.h"
#include "WindowManagerModule.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcEnvironment, "tavikly.environment", QtInfoMsg)

AppEnvironment::AppEnvironment(AppState &state, ModuleRegistry &moduleRegistry, QObject *parent)
    : QObject(parent)
    , m_state(state)
    , m_moduleRegistry(moduleRegistry)
{
}

void AppEnvironment::performWindowAction(WindowAction action)
{
    if (m_windowManagement.actions) {
        m_windowManagement.actions->performWindowAction(action);
        return;
    }
    const ModuleDescriptor &module = WindowManagerModule::staticDescriptor();
    if (!m_moduleRegistry.running().contains(module.id)) {
        m_state.showBanner(TavikError::featureDisabled(module.title).message(), AppBanner::Style::error);
        return;
    }
    // Without the action queue nothing can move a window: report it, never a success.
    qCWarning(lcEnvironment, "Window action %s requested before window actions are connected", qPrintable(rawValue(action)));
    m_state.showBanner(TavikError::accessibilityFailure(QStringLiteral("window actions are not connected yet")).message(),
                       AppBanner::Style::error);
}

#include "moc_AppEnvironment.cpp"
