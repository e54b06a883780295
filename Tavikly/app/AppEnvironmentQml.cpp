// SPDX-License-Identifier: GPL-3.0-or-later
// What the views reach of the environment: its settings and state, and its actions by name.
#include "AppEnvironment.h"

#include "AppSettings.h"
#include "AppState.h"
#include "MainWindowPresenter.h"
#include "SettingsPresenter.h"

#include <QSet>

AppSettings *AppEnvironment::settingsForViews() const
{
    return m_settings.get();
}

AppState *AppEnvironment::stateForViews() const
{
    return m_state.get();
}

void AppEnvironment::performWindowActionNamed(const QString &action)
{
    if (const auto parsed = fromRawValue<WindowAction>(action))
        performWindowAction(*parsed);
}

void AppEnvironment::setEnabledModuleNames(const QStringList &modules)
{
    QSet<ModuleID> ids;
    for (const QString &module : modules)
        ids.insert(ModuleID(module));
    setEnabledModules(ids);
}

void AppEnvironment::openSettings()
{
    m_settingsPresenter->open();
}
