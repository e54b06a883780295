// SPDX-License-Identifier: GPL-3.0-or-later
#include "ModuleRegistry.h"

#include "AppServices.h"
#include "ModuleCatalog.h"
#include "TavikModule.h"

// Owns the module objects and the set of ids that count as running. refresh() recomputes that set
// from the setting through ModuleCatalog and stops the modules that left it; startRunningModules()
// is the separate step that starts those in it. runningModules() filters m_modules by the set, so
// results built on it keep registration order. Until attach() supplies an environment, refresh()
// still updates the set and signals, but modules are neither started nor stopped.
ModuleRegistry::ModuleRegistry(std::vector<std::unique_ptr<TavikModule>> modules, EnabledModules enabledModules, QObject *parent)
    : QObject(parent)
    , m_modules(std::move(modules))
    , m_enabledModules(std::move(enabledModules))
{
}

ModuleRegistry::~ModuleRegistry() = default;

QList<TavikModule *> ModuleRegistry::runningModules() const
{
    QList<TavikModule *> result;
    for (const auto &module : m_modules) {
        if (m_running.contains(module->descriptor().id))
            result.append(module.get());
    }
    return result;
}

TavikModule *ModuleRegistry::module(const ModuleID &id) const
{
    for (const auto &module : m_modules) {
        if (module->descriptor().id == id)
            return module.get();
    }
    return nullptr;
}

TavikModule *ModuleRegistry::module(AppSection section) const
{
    for (const auto &module : m_modules) {
        if (module->descriptor().section == section)
            return module.get();
    }
    return nullptr;
}

void ModuleRegistry::attach(AppServices *environment)
{
    m_environment = environment;
}

void ModuleRegistry::refresh()
{
    QList<const ModuleDescriptor *> descriptors;
    for (const auto &module : m_modules)
        descriptors.append(&module->descriptor());
    const QSet<ModuleID> resolved = ModuleCatalog::resolveEnabledModules(m_enabledModules(), descriptors);
    // An unchanged set ends here, with no signal and no stop.
    if (resolved == m_running)
        return;

    // Collected before m_running is overwritten, because the test needs both the old and the new
    // set.
    QList<TavikModule *> dropped;
    for (const auto &module : m_modules) {
        const ModuleID &id = module->descriptor().id;
        if (m_running.contains(id) && !resolved.contains(id))
            dropped.append(module.get());
    }
    // The set changes before the signal and the stops, so listeners and stopping modules already
    // see the new state. The dropped modules are still unstopped while listeners run.
    m_running = resolved;
    Q_EMIT runningChanged();

    if (m_environment) {
        for (TavikModule *module : std::as_const(dropped))
            module->stop(*m_environment);
    }
}

void ModuleRegistry::startRunningModules(const QSet<ModuleID> &startedAlready)
{
    if (!m_environment)
        return;
    for (TavikModule *module : runningModules()) {
        if (!startedAlready.contains(module->descriptor().id))
            module->start(*m_environment);
    }
}

QList<HotKeyCoordinator::Group> ModuleRegistry::hotKeyGroups(AppServices &environment) const
{
    QList<HotKeyCoordinator::Group> groups;
    // hotKeys() is also called on modules that are not running, so an override must not rely on
    // start() having been called.
    for (const auto &module : m_modules)
        groups.append({m_running.contains(module->descriptor().id), module->hotKeys(environment), module->descriptor().title});
    return groups;
}

QList<CommandDescriptor> ModuleRegistry::commands(AppServices &environment) const
{
    QList<CommandDescriptor> result;
    for (TavikModule *module : runningModules())
        result.append(module->commands(environment));
    return result;
}

#include "moc_ModuleRegistry.cpp"
