// SPDX-License-Identifier: GPL-3.0-or-later
#include "ShelfModule.h"

#include "AppServices.h"
#include "ShelfViewServices.h"
#include "TToken.h"

// Supplies the shelf's fixed description and the object behind its page. The descriptor is built
// on the first call and the same instance is returned from then on, so ShelfPackage can hand out
// its address.
const ModuleDescriptor &ShelfModule::staticDescriptor()
{
    // The last entry ignores its context and returns an empty list, so the shelf asks for no
    // permission in any state.
    static const ModuleDescriptor descriptor{
        ModuleID("shelf"),
        QStringLiteral("Tavikly Shelf"),
        QStringLiteral("Stage files, pinned items, and clipboard entries in a local drag-and-drop tray."),
        QStringLiteral("Park files until they have a home"),
        QStringLiteral("tray.full"),
        &THue::amber(),
        {},
        AppSection::shelf,
        [](const ModulePermissionContext &) { return QList<PermissionRequirement>(); },
    };
    return descriptor;
}

QObject *ShelfModule::viewServices(AppServices &environment)
{
    return &environment.service<ShelfViewServices>();
}
