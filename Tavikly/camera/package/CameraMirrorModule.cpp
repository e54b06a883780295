// SPDX-License-Identifier: GPL-3.0-or-later
#include "CameraMirrorModule.h"

#include "AppServices.h"
#include "CameraMirrorService.h"
#include "TToken.h"

// Describes the camera mirror to the module system and connects its stop and its settings view to
// the shared camera service.
const ModuleDescriptor &CameraMirrorModule::staticDescriptor()
{
    // Built on the first call and kept for the life of the program, so the pointer that
    // CameraPackage::moduleDescriptors() hands out stays valid.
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
        // The context is ignored: the camera permission is required whatever the module's
        // situation.
        return QList<PermissionRequirement>{{PermissionKind::camera, AppCapability::cameraMirror, PermissionUsage::required}};
    },
    };
    return descriptor;
}

void CameraMirrorModule::stop(AppServices &environment)
{
    environment.service<CameraMirrorService>().stop();
}

std::optional<QUrl> CameraMirrorModule::settingsView() const
{
    return QUrl(QStringLiteral("qrc:/qt/qml/Tavikly/Camera/views/CameraSettingsSection.qml"));
}

QObject *CameraMirrorModule::viewServices(AppServices &environment)
{
    // The caller gets the live service itself and must not delete it.
    return &environment.service<CameraMirrorService>();
}
