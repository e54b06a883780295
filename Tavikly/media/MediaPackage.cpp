// SPDX-License-Identifier: GPL-3.0-or-later
#include "MediaPackage.h"

#include "AppServices.h"
#include "AppSettings.h"
#include "MediaModule.h"
#include "MediaService.h"
#include "NowPlayingScriptRunner.h"

// Wires the now playing service to the application's players, workspace, scheduler and settings,
// then publishes it for other features. The package keeps ownership.
MediaPackage::MediaPackage() = default;
// Defined here because the header only declares MediaService, and deleting it through unique_ptr
// needs the complete type.
MediaPackage::~MediaPackage() = default;

QList<const ModuleDescriptor *> MediaPackage::moduleDescriptors() const
{
    return {&MediaModule::staticDescriptor()};
}

void MediaPackage::initialize(AppServices &app)
{
    NowPlayingPlayers &players = app.nowPlayingPlayers();
    // Made before the service, whose providers take a reference to it.
    m_scripts = std::make_unique<NowPlayingScriptRunner>(players);
    AppSettings *settings = &app.settings();
    // The setting is passed as a function, so each call reads its current value.
    m_service = std::make_unique<MediaService>(
        app.scheduler(),
        MediaService::defaultProviders({players, app.systemWorkspace(), *m_scripts, app.scheduler()}),
        [settings] { return settings->enhancedMediaDetectionEnabled(); }, &players);
    app.packageServices().publish(*m_service);
    // Other features reach it through its face.
    app.packageServices().publish<MediaControlling>(*m_service);
}

std::vector<std::unique_ptr<TavikModule>> MediaPackage::makeModules(AppServices &)
{
    return makeModuleList<MediaModule>();
}
