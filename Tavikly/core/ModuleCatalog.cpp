// SPDX-License-Identifier: GPL-3.0-or-later
#include "ModuleCatalog.h"

const QList<ModuleID> &ModuleCatalog::ids()
{
    static const QList<ModuleID> ids{
        ModuleID("windowManagement"), ModuleID("windowSwitcher"), ModuleID("clipboardHistory"),
        ModuleID("workspaces"), ModuleID("shelf"), ModuleID("vesk"),
        ModuleID("media"), ModuleID("calendar"), ModuleID("cameraMirror"),
    };
    return ids;
}

QList<ModuleID> ModuleCatalog::legacyModuleIDs(const QStringList &stored)
{
    QList<ModuleID> result;
    for (const QString &raw : stored) {
        const QList<ModuleID> mapped = raw == QLatin1String("mediaCalendar")
            ? QList<ModuleID>{ModuleID("media"), ModuleID("calendar")}
            : QList<ModuleID>{ModuleID(raw)};
        for (const ModuleID &id : mapped) {
            if (ids().contains(id))
                result.append(id);
        }
    }
    return result;
}
