// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "FeaturePackage.h"

class MediaCompactSource;
class MediaScriptRunner;
class MediaService;

//! The now playing feature: its sources' backends, its service and its module.
class MediaPackage final : public FeaturePackage
{
public:
    MediaPackage();
    ~MediaPackage() override;

    [[nodiscard]] QList<const ModuleDescriptor *> moduleDescriptors() const override;
    void initialize(AppServices &app) override;
    //! Adds the media page to the notch's pages, its home card and its compact slot with it.
    void extensionsInitialized(AppServices &app) override;
    [[nodiscard]] std::vector<std::unique_ptr<TavikModule>> makeModules(AppServices &app) override;

private:
    // The backends outlive the service, which reads through them.
    std::unique_ptr<MediaScriptRunner> m_scripts;
    std::unique_ptr<MediaService> m_service;
    // Follows the service: it goes first.
    std::unique_ptr<MediaCompactSource> m_compact;
};
