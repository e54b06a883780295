// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "FeaturePackage.h"
#include "NotchPages.h"
#include "NotchStaging.h"

class AppServices;
class NotchPanelStage;
class TavikNotchController;

//! The notch: its controller, its module, its panel once staged and the registry of the pages
//! features contribute, whose compact slot the closed notch shows.
class NotchPackage final : public FeaturePackage, public NotchStaging
{
public:
    NotchPackage();
    ~NotchPackage() override;

    [[nodiscard]] QList<const ModuleDescriptor *> moduleDescriptors() const override;
    void initialize(AppServices &app) override;
    void extensionsInitialized(AppServices &app) override;
    [[nodiscard]] std::vector<std::unique_ptr<TavikModule>> makeModules(AppServices &app) override;

    void stage(QQmlEngine &engine, DesktopAppearance *desktop, AppearanceController *appearance,
               std::function<void()> openMainWindow, std::unique_ptr<PanelWindowing> windowing) override;
    void unstage() override;
    void toggle() override;

private:
    AppServices *m_app = nullptr;
    std::unique_ptr<TavikNotchController> m_controller;
    // Dropped before the controller, whose host it made.
    std::unique_ptr<NotchPanelStage> m_stage;
    NotchPages m_pages;
};
