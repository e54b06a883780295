// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "TavikModule.h"

#include <QList>
#include <QString>

#include <memory>
#include <vector>

class AppServices;
struct EntityDescription;
struct ModuleDescriptor;

/*!
 * \brief The one entry object of a feature package.
 *
 * The application lists its packages once, in the order of the module catalogue. Before main()
 * it asks every package for its module descriptors and the records it keeps in the object store;
 * at start it initialises each package in that
 * order: initialize() makes the feature's own services from what AppServices hands it (the
 * app-wide services, the desktop's backends and the services of the packages listed before
 * it) and publishes those other features may use. extensionsInitialized() follows once every
 * package has initialised, for wiring that needs a later package. The feature's module then
 * contributes its hot keys, commands, pages, settings section, menu blocks, dashboard view
 * and permission requirements through the module contract. Main thread only.
 */
class FeaturePackage
{
public:
    virtual ~FeaturePackage() = default;

    //! The descriptors of the package's modules, in catalogue order; needs no services.
    [[nodiscard]] virtual QList<const ModuleDescriptor *> moduleDescriptors() const = 0;
    //! The entities the package keeps in the object store; needs no services. The store holds
    //! them in package order, and its file records that list: changing it needs a new schema
    //! version with a migration.
    [[nodiscard]] virtual QList<const EntityDescription *> storedEntities() const { return {}; }

    //! Makes and publishes the package's services.
    virtual void initialize(AppServices &app) = 0;
    //! Wiring that needs the services of packages listed after this one.
    virtual void extensionsInitialized(AppServices &app) { Q_UNUSED(app) }
    //! One object of each of the package's modules, after initialize().
    [[nodiscard]] virtual std::vector<std::unique_ptr<TavikModule>> makeModules(AppServices &app) = 0;
};

//! One new object of each of \a Modules, in that order: what most packages' makeModules() returns.
template<typename... Modules>
[[nodiscard]] std::vector<std::unique_ptr<TavikModule>> makeModuleList()
{
    std::vector<std::unique_ptr<TavikModule>> modules;
    (modules.push_back(std::make_unique<Modules>()), ...);
    return modules;
}
