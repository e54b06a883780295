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

CameraPackage::CameraPackage() = default;
CameraPackage::~CameraPackage() = default;

QList<const ModuleDescriptor *> CameraPackage::moduleDescriptors() const
{
    return {&CameraMirrorModule::staticDescriptor()};
}

void CameraPackage::initialize(AppServices &app)
{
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
    // Made once, so the mirror follows the notch whether or not its views are up.
    m_pageServices = std::make_unique<CameraPageServices>(app.packageServices().find<NotchPageHost>(), m_service.get());
    CameraPageServices *services = m_pageServices.get();
    // After the files, the clipboard and now playing; behind its permission.
    NotchPage page;
    page.id = CameraPageServices::pageId();
    page.order = 50;
    page.module = CameraMirrorModule::staticDescriptor().id;
    page.component = QUrl(QStringLiteral("qrc:/qt/qml/Tavikly/Camera/views/NotchCameraPage.qml"));
    page.permission = CameraPageServices::permission;
    page.makeViewServices = [services](QObject *) -> QObject * { return services; };
    pages->add(std::move(page));
}

std::vector<std::unique_ptr<TavikModule>> CameraPackage::makeModules(AppServices &)
{
    return makeModuleList<CameraMirrorModule>();
}
