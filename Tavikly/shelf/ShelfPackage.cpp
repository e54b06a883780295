// SPDX-License-Identifier: GPL-3.0-or-later
#include "ShelfPackage.h"

#include "AppServices.h"
#include "ClipboardHistory.h"
#include "ShelfModule.h"
#include "ShelfService.h"
#include "ShelfThumbnailProvider.h"
#include "ShelfViewServices.h"

// Builds the shelf's objects, publishes them for other packages and creates the module. The
// service comes first because the view services are built on it, and the package owns both through
// unique pointers while the registry is given references.
ShelfPackage::ShelfPackage() = default;
ShelfPackage::~ShelfPackage() = default;

QList<const ModuleDescriptor *> ShelfPackage::moduleDescriptors() const
{
    return {&ShelfModule::staticDescriptor()};
}

void ShelfPackage::initialize(AppServices &app)
{
    // The clipboard history is fetched from the package services here, so it has to be published
    // before this runs.
    m_service = std::make_unique<ShelfService>(app.defaults(), app.packageServices().get<ClipboardHistory>(), app.systemWorkspace(),
                                               app.pasteboard(), app.sharing());
    app.packageServices().publish(*m_service);
    // Other packages reach the shelf through its narrow interface; the clipboard through its own.
    app.packageServices().publish<ShelfManaging>(*m_service);
    app.packageServices().publish<ClipboardShelving>(*m_service);
    m_viewServices = std::make_unique<ShelfViewServices>(*m_service);
    // Set before the view services are published, so whoever obtains them finds the action in
    // place.
    m_viewServices->setOpenShelf(ShelfModule::openShelf(app));
    app.packageServices().publish(*m_viewServices);
    // A factory is registered, not an instance: each call makes a new provider.
    app.packageServices().imageProviders().add(ShelfThumbnailProvider::providerName, [] { return new ShelfThumbnailProvider; });
}

std::vector<std::unique_ptr<TavikModule>> ShelfPackage::makeModules(AppServices &)
{
    return makeModuleList<ShelfModule>();
}
