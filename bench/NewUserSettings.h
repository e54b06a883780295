// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "AppSettings.h"
#include "ModuleCatalog.h"
#include "defaults/JsonFileDefaults.h"

#include <QByteArray>
#include <QProcessEnvironment>
#include <QStringList>

#include <functional>

//! The modules onboarding preselects, as their ids sorted.
inline QString onboardingModules()
{
    QStringList names;
    for (const ModuleID &id : ModuleCatalog::onboardingSelection())
        names.append(id.rawValue);
    names.sort();
    return names.join(QStringLiteral(", "));
}

/*!
 * Writes Tavikly's settings into \a environment's folders as a new user leaves setup: the modules
 * onboarding preselects (without a stored choice every module would run), stored as finishing
 * onboarding stores them; then \a adjust sets what a benchmark needs besides. False when they
 * could not be written.
 */
inline bool writeNewUserSettings(const QProcessEnvironment &environment, const std::function<void(AppSettings &)> &adjust = {})
{
    const QByteArray before = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", environment.value(QStringLiteral("XDG_CONFIG_HOME")).toUtf8());
    bool written = false;
    {
        JsonFileDefaults defaults(JsonFileDefaults::standardPath());
        AppSettings settings(defaults);
        const QSet<ModuleID> modules = ModuleCatalog::onboardingSelection();
        settings.setEnabledModules(modules);
        settings.setClipboardMonitoringEnabled(modules.contains(ModuleID("clipboardHistory")));
        settings.setDidCompleteOnboarding(true);
        if (adjust)
            adjust(settings);
        written = defaults.synchronize();
    }
    qputenv("XDG_CONFIG_HOME", before);
    return written;
}
