// SPDX-License-Identifier: GPL-3.0-or-later
#include "MediaPackage.h"

#include "AppServices.h"
#include "AppSettings.h"
#include "MediaModule.h"
#include "MediaService.h"
#include "MprisChangeWatcher.h"
#include "MprisScriptRunner.h"
#include "NowPlayingBridge.h"
#include "process/PosixChildProcessRunner.h"

MediaPackage::MediaPackage() = default;
MediaPackage::~MediaPackage() = default;

QList<const ModuleDescriptor *> MediaPackage::moduleDescriptors() const
{
    return {&MediaModule::staticDescriptor()};
}

void MediaPackage::initialize(AppServices &app)
{
    m_processRunner = std::make_unique<PosixChildProcessRunner>();
    m_bridge = std::make_unique<NowPlayingBridge>(*m_processRunner, NowPlayingBridge::executableFolder());
    m_scripts = std::make_unique<MprisScriptRunner>();
    AppSettings *settings = &app.settings();
    m_service = std::make_unique<MediaService>(
        app.scheduler(),
        MediaService::defaultProviders({*m_bridge, app.systemWorkspace(), *m_scripts, app.scheduler()}),
        [settings] { return settings->enhancedMediaDetectionEnabled(); }, std::make_unique<MprisChangeWatcher>());
    app.packageServices().publish(*m_service);
}

std::vector<std::unique_ptr<TavikModule>> MediaPackage::makeModules(AppServices &)
{
    return makeModuleList<MediaModule>();
}
