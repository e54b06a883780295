// SPDX-License-Identifier: GPL-3.0-or-later
#include "NotchModule.h"

#include "TToken.h"

const ModuleDescriptor &NotchModule::staticDescriptor()
{
    static const ModuleDescriptor descriptor{
        ModuleID("vesk"),
        QStringLiteral("Tavikly Notch"),
        QStringLiteral("Open a compact notch-aware surface for Tavikly actions, shelf items, and window controls."),
        QStringLiteral("Utilities live in the notch"),
        QStringLiteral("capsule.tophalf.filled"),
        &THue::graphite(),
        {},
        std::nullopt,
        [](const ModulePermissionContext &) { return QList<PermissionRequirement>(); },
    };
    return descriptor;
}
