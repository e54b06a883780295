// SPDX-License-Identifier: GPL-3.0-or-later
#include "NotchPackage.h"

#include "AppNotifications.h"
#include "AppServices.h"
#include "AppSettings.h"
#include "ItemShownWatch.h"
#include "NotchDropHandling.h"
#include "NotchModule.h"
#include "NotchPanelStage.h"
#include "PermissionService.h"
#include "ScreensGeometryProvider.h"
#include "TavikNotchController.h"

#include "panel/PanelWindowing.h"

// Defined here, where the controller and stage types are complete, because the header only
// forward-declares what its unique_ptr members hold.
NotchPackage::NotchPackage() = default;
NotchPackage::~NotchPackage()
{
    // Member destruction alone would drop the stage while the controller still holds a host built
    // on its panel. Unstaging first releases that host while both are alive; after an earlier
    // unstage() this does nothing.
    unstage();
}

QList<const ModuleDescriptor *> NotchPackage::moduleDescriptors() const
{
    return {&NotchModule::staticDescriptor()};
}

// Must run before the other calls that use the controller. What is published here are references
// to this package and its members, so the package has to outlive their users. The controller gets
// callbacks for the services and the presentation mode, so it reads the mode as it is at each call
// and not a copy taken now.
void NotchPackage::initialize(AppServices &app)
{
    m_app = &app;
    AppSettings *settings = &app.settings();
    AppServices *services = &app;
    m_controller = std::make_unique<TavikNotchController>(
        [services]() -> AppServices * { return services; }, std::make_unique<ScreensGeometryProvider>(app.screens()),
        [settings] { return settings->veskPresentationMode(); });
    TavikNotchController *notch = m_controller.get();
    notch->permissionRefreshObserver = QObject::connect(&app.permissions(), &PermissionService::permissionRefreshRequested, notch,
                                                        [notch](PermissionKind kind) { notch->pages().handlePermissionRefresh(kind); });
    notch->screenParametersObserver = QObject::connect(&app.notifications(), &AppNotifications::screenParametersChanged, notch,
                                                       &TavikNotchController::handleScreenParametersChange);
    app.packageServices().publish(*m_controller);
    app.packageServices().publish(m_pages);
    // The closed notch follows the compact slot of the first page that has one, as pages come.
    NotchPages *pages = &m_pages;
    // Each added page makes the whole choice again, so the result rests on what compactPage()
    // picks and not on which page just came. With no compact page the announcement follows a null
    // source under an empty id.
    QObject::connect(pages, &NotchPages::pageAdded, notch, [notch, pages] {
        const NotchPage *page = pages->compactPage();
        notch->announcement().follow(page ? page->compact.source.data() : nullptr, page ? page->id : QString());
    });
    app.packageServices().publish<NotchPageHost>(m_controller->pages());
    app.packageServices().publish<NotchStaging>(*this);
    // The notch's views see whether their window is covered through the application's one watch.
    ItemShownWatch::useOcclusion(&app.windowOcclusion());
}

void NotchPackage::extensionsInitialized(AppServices &app)
{
    // Dropped files go where a feature takes them, found once.
    m_controller->drops().setHandler(app.packageServices().find<NotchDropHandling>());
}

void NotchPackage::stage(QQmlEngine &engine, DesktopAppearance *desktop, AppearanceController *appearance,
                         std::function<void()> openMainWindow, std::unique_ptr<PanelWindowing> windowing)
{
    // Before initialize() there is no environment to build on, so the call is dropped along with
    // the windowing passed to it.
    if (!m_app || !m_controller)
        return;
    m_stage = std::make_unique<NotchPanelStage>(engine, *m_app, desktop, appearance, std::move(openMainWindow), std::move(windowing));
    // The controller receives a factory and not a finished host; the host it makes points into
    // m_stage, which is why unstage() has an order to keep.
    m_controller->setSurfaceHostFactory(m_stage->hostFactory());
}

void NotchPackage::unstage()
{
    // The panel and its views live in the engine that is going: they go first.
    if (!m_stage)
        return;
    // The host uses the stage's panel, haptics and hover strip, so it is released before the stage
    // is destroyed. The controller needs no null check: stage() creates m_stage only when a
    // controller exists.
    m_controller->releaseSurfaceHost();
    m_stage.reset();
}

void NotchPackage::toggle()
{
    if (m_controller)
        m_controller->toggle();
}

std::vector<std::unique_ptr<TavikModule>> NotchPackage::makeModules(AppServices &)
{
    return makeModuleList<NotchModule>();
}
