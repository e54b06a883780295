// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "FeaturePackage.h"

class ProfileService;
class WorkspaceDemonstration;
class WorkspaceService;
class WorkspaceViewServices;

//! Workspaces: their service over window management, the profiles, the demonstration workspace,
//! the services its views take, and the module.
class WorkspacesPackage final : public FeaturePackage
{
public:
    WorkspacesPackage();
    ~WorkspacesPackage() override;

    [[nodiscard]] QList<const ModuleDescriptor *> moduleDescriptors() const override;
    [[nodiscard]] QList<const EntityDescription *> storedEntities() const override;
    void initialize(AppServices &app) override;
    [[nodiscard]] std::vector<std::unique_ptr<TavikModule>> makeModules(AppServices &app) override;

private:
    std::unique_ptr<WorkspaceService> m_workspaces;
    std::unique_ptr<ProfileService> m_profiles;
    std::unique_ptr<WorkspaceDemonstration> m_demonstration;
    // Last, so it goes before the services it refers to.
    std::unique_ptr<WorkspaceViewServices> m_viewServices;
};
