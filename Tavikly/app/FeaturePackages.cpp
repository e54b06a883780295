// SPDX-License-Identifier: GPL-3.0-or-later
#include "FeaturePackages.h"

#include "CalendarPackage.h"
#include "CameraPackage.h"
#include "ClipboardPackage.h"
#include "MediaPackage.h"
#include "ModelContainerFactory.h"
#include "ModuleCatalog.h"
#include "NotchPackage.h"
#include "ShelfPackage.h"
#include "SwitcherPackage.h"
#include "WindowsPackage.h"
#include "WorkspacesPackage.h"

// Builds the feature packages in one fixed order and derives the module catalogue and the stored
// entities from that same list. Registration makes a throwaway set of packages just to ask each
// for its descriptors and entities.
std::vector<std::unique_ptr<FeaturePackage>> FeaturePackages::make(const Options &options)
{
    // Catalogue order; a package finds the services of those listed before it.
    std::vector<std::unique_ptr<FeaturePackage>> packages;
    packages.push_back(std::make_unique<WindowsPackage>());
    packages.push_back(std::make_unique<SwitcherPackage>());
    packages.push_back(std::make_unique<ClipboardPackage>(options.makeClipboardEncryptor));
    packages.push_back(std::make_unique<WorkspacesPackage>());
    packages.push_back(std::make_unique<ShelfPackage>());
    packages.push_back(std::make_unique<NotchPackage>());
    packages.push_back(std::make_unique<MediaPackage>());
    packages.push_back(std::make_unique<CalendarPackage>());
    packages.push_back(std::make_unique<CameraPackage>());
    return packages;
}

void FeaturePackages::registerCatalogue()
{
    QList<const ModuleDescriptor *> descriptors;
    QList<const EntityDescription *> entities;
    // Default options leave the encryptor factory empty, which is enough here. The temporary
    // packages live until the loop ends and are gone before the lists are registered, so the
    // descriptors and entities must outlive the package objects.
    for (const std::unique_ptr<FeaturePackage> &package : make()) {
        descriptors.append(package->moduleDescriptors());
        entities.append(package->storedEntities());
    }
    ModuleCatalog::setDescriptors(descriptors);
    ModelContainerFactory::setEntities(entities);
}
