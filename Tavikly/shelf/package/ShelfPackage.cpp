// SPDX-License-Identifier: GPL-3.0-or-later
#include "ShelfPackage.h"

#include "AppServices.h"
#include "ClipboardHistory.h"
#include "NotchPages.h"
#include "ShelfModule.h"
#include "ShelfNotchDrops.h"
#include "ShelfService.h"
#include "ShelfThumbnailProvider.h"
#include "ShelfViewServices.h"
#include "TrayPageServices.h"

// Creates the shelf's objects, publishes them for other packages and adds the shelf's page to the
// notch. The package owns the service, the drop handler and the view services; the last two are
// built on the service. initialize() has to run before extensionsInitialized(), which takes the
// service's address for the notch page.
ShelfPackage::ShelfPackage() = default;
// Members are destroyed in reverse order of declaration, so the drop handler and the view services
// go before the service they were built on. Defined here because unique_ptr needs the complete
// types to delete them.
ShelfPackage::~ShelfPackage() = default;

QList<const ModuleDescriptor *> ShelfPackage::moduleDescriptors() const
{
    return {&ShelfModule::staticDescriptor()};
}

void ShelfPackage::initialize(AppServices &app)
{
    m_service = std::make_unique<ShelfService>(app.defaults(), app.packageServices().get<ClipboardHistory>(), app.systemWorkspace(),
                                               app.pasteboard(), app.sharing());
    // The same object is published three times, under its own type and under two interfaces;
    // ownership stays with m_service.
    app.packageServices().publish(*m_service);
    // Other packages reach the shelf through its narrow interface; the clipboard through its own.
    app.packageServices().publish<ShelfManaging>(*m_service);
    app.packageServices().publish<ClipboardShelving>(*m_service);
    // Files dropped on the notch come to the shelf.
    m_notchDrops = std::make_unique<ShelfNotchDrops>(*m_service);
    app.packageServices().publish<NotchDropHandling>(*m_notchDrops);
    m_viewServices = std::make_unique<ShelfViewServices>(*m_service);
    m_viewServices->setOpenShelf(ShelfModule::openShelf(app));
    app.packageServices().publish(*m_viewServices);
    app.packageServices().imageProviders().add(ShelfThumbnailProvider::providerName, [] { return new ShelfThumbnailProvider; });
}

void ShelfPackage::extensionsInitialized(AppServices &app)
{
    // The notch is optional: without its pages the shelf works on and just has no page there.
    NotchPages *pages = app.packageServices().find<NotchPages>();
    if (!pages)
        return;
    // Both are captured below as plain pointers, so the service and the scheduler must outlive the
    // view services made from them.
    ShelfManaging *shelf = m_service.get();
    Scheduler *scheduler = &app.scheduler();
    // The files page: made for the notch's views, which own it and light its drop-target cards.
    NotchPage page;
    page.id = ShelfNotchDrops::trayPageId();
    page.order = 10;
    page.module = ShelfModule::staticDescriptor().id;
    page.component = QUrl(QStringLiteral("qrc:/qt/qml/Tavikly/Shelf/views/NotchFilesTrayPage.qml"));
    page.makeViewServices = [shelf, scheduler](QObject *host) -> QObject * { return new TrayPageServices(shelf, *scheduler, host); };
    pages->add(std::move(page));
}

std::vector<std::unique_ptr<TavikModule>> ShelfPackage::makeModules(AppServices &)
{
    return makeModuleList<ShelfModule>();
}
