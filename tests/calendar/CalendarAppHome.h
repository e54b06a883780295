// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "AppSettings.h"

#include "defaults/JsonFileDefaults.h"
#include "permissions/LinuxPermissionSystem.h"

/*!
 * Writes the settings of a home past setup with the calendar and the notch chosen, the notch
 * pinned and calendar use consented to, in the XDG folders in use; false when they were not saved.
 */
inline bool writeCalendarAppSettings()
{
    JsonFileDefaults defaults(JsonFileDefaults::standardPath());
    AppSettings settings(defaults);
    settings.setEnabledModules({ModuleID(QStringLiteral("vesk")), ModuleID(QStringLiteral("calendar"))});
    settings.setVeskPresentationMode(VeskPresentationMode::persistent);
    defaults.setBoolean(PermissionConsentKeys::calendar, true);
    return defaults.synchronize();
}
