// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "FeaturePackage.h"

class MediaService;

//! The now playing feature: its service and its module.
class MediaPackage final : public FeaturePackage
{
public:
    MediaPackage();
    ~MediaPackage() override;

    [[nodiscard]] QList<const ModuleDescriptor *> moduleDescriptors() const override;
    void initialize(AppServices &app) override;
    [[nodiscard]] std::vector<std::unique_ptr<TavikModule>> makeModules(AppServices &app) override;

private:
    std::unique_ptr<MediaService> m_service;
};
