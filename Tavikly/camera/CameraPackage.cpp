// SPDX-License-Identifier: GPL-3.0-or-later
#include "CameraPackage.h"

#include "AppServices.h"
#include "CameraMirrorModule.h"
#include "CameraMirrorService.h"
#include "CameraPageServices.h"
#include "NotchPageHost.h"
#include "NotchPages.h"
#include "PackageServices.h"
#include "PermissionService.h"

// Connects the camera mirror to the application: it creates the one service, publishes it for
// other features and registers a page when a notch exists. initialize has to run before anything
// looks the service up, and the package owns the service from then on.
CameraPackage::CameraPackage() = default;
// Defined here because the header only forward-declares the types held by unique_ptr, and deleting
// them needs the complete types.
CameraPackage::~CameraPackage() = default;

QList<const ModuleDescriptor *> CameraPackage::moduleDescriptors() const
{
    return {&CameraMirrorModule::staticDescriptor()};
}

void CameraPackage::initialize(AppServices &app)
{
    // Both publications below refer to this one object, so a stop through the interface acts on
    // the same camera as one through the concrete type.
    m_service = std::make_unique<CameraMirrorService>(app.camera(), app.permissions(), app.scheduler());
    app.packageServices().publish(*m_service);
    // Other features reach it through its face.
    app.packageServices().publish<CameraMirroring>(*m_service);
}

void CameraPackage::extensionsInitialized(AppServices &app)
{
    NotchPages *pages = app.packageServices().find<NotchPages>();
    if (!pages)
        return;
    // After the files, the clipboard and now playing; behind its permission.
    NotchPage page;
    page.id = QStringLiteral("camera");
    page.order = 50;
    page.component = QUrl(QStringLiteral("qrc:/qt/qml/Tavikly/Camera/views/NotchCameraPage.qml"));
    page.permission = CameraPageServices::permission;
    page.makeViewServices = [](QObject *views) -> QObject * { return new CameraPageServices(NotchPageHost::of(views), views); };
    pages->add(std::move(page));
}

std::vector<std::unique_ptr<TavikModule>> CameraPackage::makeModules(AppServices &)
{
    return makeModuleList<CameraMirrorModule>();
}
