// SPDX-License-Identifier: GPL-3.0-or-later
#include "MediaPackage.h"

#include "AppServices.h"
#include "AppSettings.h"
#include "MediaModule.h"
#include "MediaService.h"

MediaPackage::MediaPackage() = default;
MediaPackage::~MediaPackage() = default;

QList<const ModuleDescriptor *> MediaPackage::moduleDescriptors() const
{
    return {&MediaModule::staticDescriptor()};
}

void MediaPackage::initialize(AppServices &app)
{
    AppSettings *settings = &app.settings();
    m_service = std::make_unique<MediaService>([settings] { return settings->enhancedMediaDetectionEnabled(); });
    app.packageServices().publish(*m_service);
}

std::vector<std::unique_ptr<TavikModule>> MediaPackage::makeModules(AppServices &)
{
    return makeModuleList<MediaModule>();
}
