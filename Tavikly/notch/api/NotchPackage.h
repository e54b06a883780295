// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "FeaturePackage.h"
#include "NotchPages.h"

class TavikNotchController;

//! The notch: its controller, its module and the registry of the pages features contribute; it
//! follows what plays now once media has started.
class NotchPackage final : public FeaturePackage
{
public:
    NotchPackage();
    ~NotchPackage() override;

    [[nodiscard]] QList<const ModuleDescriptor *> moduleDescriptors() const override;
    void initialize(AppServices &app) override;
    void extensionsInitialized(AppServices &app) override;
    [[nodiscard]] std::vector<std::unique_ptr<TavikModule>> makeModules(AppServices &app) override;

private:
    std::unique_ptr<TavikNotchController> m_controller;
    NotchPages m_pages;
};
