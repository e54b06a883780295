// SPDX-License-Identifier: GPL-3.0-or-later
#include "MediaModule.h"

#include "TToken.h"

// Builds the module's descriptor on the first call and returns that same object afterwards, so
// pointers to it can be kept; its permission list is empty in any context.
const ModuleDescriptor &MediaModule::staticDescriptor()
{
    static const ModuleDescriptor descriptor{
        ModuleID("media"),
        QStringLiteral("Media Controls"),
        QStringLiteral("Now playing controls and artwork in the notch."),
        QStringLiteral("Now playing in the notch"),
        QStringLiteral("play.circle"),
        &THue::graphite(),
        {ModuleID("vesk")},
        std::nullopt,
        [](const ModulePermissionContext &) { return QList<PermissionRequirement>(); },
    };
    return descriptor;
}
