// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "FeaturePackage.h"

class CameraMirrorService;
class CameraPageServices;

//! The camera mirror feature: its service and its module.
class CameraPackage final : public FeaturePackage
{
public:
    CameraPackage();
    ~CameraPackage() override;

    [[nodiscard]] QList<const ModuleDescriptor *> moduleDescriptors() const override;
    void initialize(AppServices &app) override;
    //! Adds its page to the notch's, when there is a notch.
    void extensionsInitialized(AppServices &app) override;
    [[nodiscard]] std::vector<std::unique_ptr<TavikModule>> makeModules(AppServices &app) override;

private:
    std::unique_ptr<CameraMirrorService> m_service;
    std::unique_ptr<CameraPageServices> m_pageServices;
};
