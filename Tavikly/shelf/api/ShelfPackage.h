// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "FeaturePackage.h"

class ShelfNotchDrops;
class ShelfService;
class ShelfViewServices;

//! The shelf feature: its service (published also as ShelfManaging and ClipboardShelving), its
//! thumbnail provider, its module, its files page on the notch and where the notch's drops go.
class ShelfPackage final : public FeaturePackage
{
public:
    ShelfPackage();
    ~ShelfPackage() override;

    [[nodiscard]] QList<const ModuleDescriptor *> moduleDescriptors() const override;
    void initialize(AppServices &app) override;
    void extensionsInitialized(AppServices &app) override;
    [[nodiscard]] std::vector<std::unique_ptr<TavikModule>> makeModules(AppServices &app) override;

private:
    std::unique_ptr<ShelfService> m_service;
    std::unique_ptr<ShelfViewServices> m_viewServices;
    std::unique_ptr<ShelfNotchDrops> m_notchDrops;
};
