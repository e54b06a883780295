// SPDX-License-Identifier: GPL-3.0-or-later
#include "WorkspacesPackage.h"

#include "AppServices.h"
#include "ProfileService.h"
#include "WorkspaceDemonstration.h"
#include "WindowControlling.h"
#include "WorkspaceRecord.h"
#include "WorkspaceService.h"
#include "WorkspaceViewServices.h"
#include "WorkspacesModule.h"

#include "accessibility/Accessibility.h"
#include "objectstore/ModelContext.h"

// Builds the workspace services in initialize, keeps them in members and publishes them through
// the app's package services. The profile, demonstration and view services are each constructed
// from the one WorkspaceService, so it has to be created first. The module and entity descriptions
// come from static functions and don't depend on initialize.
WorkspacesPackage::WorkspacesPackage() = default;
WorkspacesPackage::~WorkspacesPackage() = default;

QList<const ModuleDescriptor *> WorkspacesPackage::moduleDescriptors() const
{
    return {&WorkspacesModule::staticDescriptor()};
}

QList<const EntityDescription *> WorkspacesPackage::storedEntities() const
{
    return {&WorkspaceRecord::entity()};
}

void WorkspacesPackage::initialize(AppServices &app)
{
    // The lambda below captures this pointer, so trust is asked anew at each call, and the
    // accessibility object must outlive the workspace service.
    Accessibility *accessibility = &app.accessibility();
    m_workspaces = std::make_unique<WorkspaceService>(std::make_unique<ModelContext>(app.sharedModelContainer()),
                                                      app.service<WindowControlling>(), app.systemWorkspace(), app.scheduler(),
                                                      [accessibility] { return accessibility->isProcessTrusted(); });
    m_workspaces->reload();
    m_profiles = std::make_unique<ProfileService>(*m_workspaces, app.settings());
    m_profiles->refresh();
    m_demonstration = std::make_unique<WorkspaceDemonstration>(*m_workspaces);
    m_viewServices = std::make_unique<WorkspaceViewServices>(*m_workspaces, app.state(), app.systemWorkspace());

    PackageServices &published = app.packageServices();
    published.publish(*m_workspaces);
    published.publish(*m_profiles);
    // The explicit template argument publishes the object as WorkspaceSeeding; without it the
    // concrete class would be deduced.
    published.publish<WorkspaceSeeding>(*m_demonstration);
    published.publish(*m_viewServices);
}

std::vector<std::unique_ptr<TavikModule>> WorkspacesPackage::makeModules(AppServices &)
{
    return makeModuleList<WorkspacesModule>();
}
