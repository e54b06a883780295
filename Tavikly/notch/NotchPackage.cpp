// SPDX-License-Identifier: GPL-3.0-or-later
#include "NotchPackage.h"

#include "AppNotifications.h"
#include "AppServices.h"
#include "AppSettings.h"
#include "MediaControlling.h"
#include "NotchModule.h"
#include "PermissionService.h"
#include "ScreensGeometryProvider.h"
#include "ShelfManaging.h"
#include "TavikNotchController.h"

#include <QPointer>

// Builds the notch's controller and ties it to the rest of the app. initialize() has to run first:
// it makes the controller, connects it to permission and screen changes and publishes it.
// extensionsInitialized() then uses that controller without a check and looks up the shelf and the
// media service. Media events flow from that service to the pop-up, and the notch's requests for
// an observation mode flow back.
NotchPackage::NotchPackage() = default;
// Defined where TavikNotchController is a complete type, which deleting m_controller needs.
NotchPackage::~NotchPackage() = default;

QList<const ModuleDescriptor *> NotchPackage::moduleDescriptors() const
{
    // The descriptor is a static local, so the pointer stays valid after the call.
    return {&NotchModule::staticDescriptor()};
}

void NotchPackage::initialize(AppServices &app)
{
    AppSettings *settings = &app.settings();
    AppServices *services = &app;
    // The callbacks hold plain pointers, so the app's services and settings must outlive the
    // controller.
    m_controller = std::make_unique<TavikNotchController>(
        [services]() -> AppServices * { return services; }, std::make_unique<ScreensGeometryProvider>(app.screens()),
        [settings] { return settings->veskPresentationMode(); });
    TavikNotchController *notch = m_controller.get();
    // With the notch as context object, the connection ends by itself when the controller is
    // destroyed.
    notch->permissionRefreshObserver = QObject::connect(&app.permissions(), &PermissionService::permissionRefreshRequested, notch,
                                                        [notch](PermissionKind kind) { notch->pages().handlePermissionRefresh(kind); });
    notch->screenParametersObserver = QObject::connect(&app.notifications(), &AppNotifications::screenParametersChanged, notch,
                                                       &TavikNotchController::handleScreenParametersChange);
    app.packageServices().publish(*m_controller);
    app.packageServices().publish(m_pages);
}

void NotchPackage::extensionsInitialized(AppServices &app)
{
    // Dropped files go to the shelf, found once.
    m_controller->drops().setShelf(app.packageServices().find<ShelfManaging>());
    // Media events reach the notch, held weakly.
    MediaControlling *media = app.packageServices().find<MediaControlling>();
    // Without a media service only the media hooks are left out; the shelf is already set.
    if (!media)
        return;
    QPointer<TavikNotchController> weakNotch(m_controller.get());
    // Assigned callbacks, unlike connections, are not undone when the controller goes, so each
    // checks the weak pointer first. Assigning also replaces a handler set earlier.
    media->onPlayingItemChanged = [weakNotch](const MediaChangeEvent &event) {
        if (weakNotch)
            weakNotch->mediaPopUp().handlePlayingItemChanged(event);
    };
    media->onSnapshotUpdated = [weakNotch](const std::optional<MediaSessionSnapshot> &snapshot) {
        if (weakNotch)
            weakNotch->mediaPopUp().handleSnapshotUpdated(snapshot);
    };
    QObject::connect(m_controller.get(), &TavikNotchController::mediaObservationModeRequested, media, &MediaControlling::setObservationMode);
}

std::vector<std::unique_ptr<TavikModule>> NotchPackage::makeModules(AppServices &)
{
    return makeModuleList<NotchModule>();
}
