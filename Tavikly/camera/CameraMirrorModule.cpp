// SPDX-License-Identifier: GPL-3.0-or-later
#include "CameraMirrorModule.h"

#include "TToken.h"

// Describes the camera mirror feature to the module system, including the camera permission it
// requires, in one descriptor that is built on the first call and shared by later ones.
const ModuleDescriptor &CameraMirrorModule::staticDescriptor()
{
    static const ModuleDescriptor descriptor{
        ModuleID("cameraMirror"),
        QStringLiteral("Camera Mirror"),
        QStringLiteral("Preview your camera from Tavikly Notch with an explicit privacy state."),
        QStringLiteral("Camera preview when you need it"),
        QStringLiteral("camera"),
        &THue::graphite(),
        {ModuleID("vesk")},
        std::nullopt,
        [](const ModulePermissionContext &) {
        // The context is ignored, so the requirement is the same whatever it holds.
        return QList<PermissionRequirement>{{PermissionKind::camera, AppCapability::cameraMirror, PermissionUsage::required}};
    },
    };
    return descriptor;
}
