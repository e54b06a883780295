// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "FeaturePackage.h"

class SwitcherViewServices;
class WindowActivityService;
class WindowCatalogService;
class WindowPreviewService;
class WindowSwitcherController;

//! The window switcher: the catalogue over window management, previews, the activity watch, the
//! controller, the services its views take, and its module.
class SwitcherPackage final : public FeaturePackage
{
public:
    SwitcherPackage();
    ~SwitcherPackage() override;

    [[nodiscard]] QList<const ModuleDescriptor *> moduleDescriptors() const override;
    void initialize(AppServices &app) override;
    [[nodiscard]] std::vector<std::unique_ptr<TavikModule>> makeModules(AppServices &app) override;

private:
    std::unique_ptr<WindowCatalogService> m_catalog;
    std::unique_ptr<WindowPreviewService> m_previews;
    std::unique_ptr<WindowActivityService> m_activity;
    std::unique_ptr<WindowSwitcherController> m_controller;
    std::unique_ptr<SwitcherViewServices> m_viewServices;
};
