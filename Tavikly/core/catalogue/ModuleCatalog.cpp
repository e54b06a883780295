// SPDX-License-Identifier: GPL-3.0-or-later
#include "ModuleCatalog.h"

namespace
{
//! Visits \a start and every id \a visit puts on the work list, each once, last in first out.
template<typename Visit>
void walkClosure(const ModuleID &start, Visit visit)
{
    QSet<ModuleID> visited;
    QList<ModuleID> work{start};
    while (!work.isEmpty()) {
        const ModuleID next = work.takeLast();
        if (visited.contains(next))
            continue;
        visited.insert(next);
        visit(next, work);
    }
}

QList<const ModuleDescriptor *> &registered()
{
    static QList<const ModuleDescriptor *> descriptors;
    return descriptors;
}

QList<ModuleID> &registeredIDs()
{
    static QList<ModuleID> ids;
    return ids;
}
} // namespace

void ModuleCatalog::setDescriptors(const QList<const ModuleDescriptor *> &descriptors)
{
    registered() = descriptors;
    registeredIDs().clear();
    for (const ModuleDescriptor *descriptor : descriptors)
        registeredIDs().append(descriptor->id);
}

const QList<const ModuleDescriptor *> &ModuleCatalog::descriptors()
{
    return registered();
}

const QList<ModuleID> &ModuleCatalog::ids()
{
    return registeredIDs();
}

QSet<ModuleID> ModuleCatalog::onboardingSelection()
{
    return {ModuleID("windowManagement"), ModuleID("clipboardHistory"), ModuleID("shelf"), ModuleID("vesk"), ModuleID("media")};
}

const ModuleDescriptor *ModuleCatalog::descriptor(const ModuleID &id)
{
    for (const ModuleDescriptor *descriptor : descriptors()) {
        if (descriptor->id == id)
            return descriptor;
    }
    return nullptr;
}

QSet<ModuleID> ModuleCatalog::resolveEnabledModules(const QSet<ModuleID> &selection, const QList<const ModuleDescriptor *> &descriptors)
{
    QSet<ModuleID> resolved;
    for (const ModuleDescriptor *descriptor : descriptors) {
        if (selection.contains(descriptor->id))
            resolved.insert(descriptor->id);
    }
    // Removal is transitive: a module whose requirement went in one pass goes in a later one.
    for (bool removed = true; removed;) {
        removed = false;
        for (const ModuleDescriptor *descriptor : descriptors) {
            if (resolved.contains(descriptor->id) && !resolved.contains(descriptor->requiredModules)) {
                resolved.remove(descriptor->id);
                removed = true;
            }
        }
    }
    return resolved;
}

QSet<ModuleID> ModuleCatalog::enabling(const ModuleID &id, const QSet<ModuleID> &enabled)
{
    QSet<ModuleID> result = enabled;
    // An id the catalogue does not know is added too; it simply requires nothing.
    walkClosure(id, [&result](const ModuleID &next, QList<ModuleID> &work) {
        result.insert(next);
        if (const ModuleDescriptor *found = descriptor(next))
            work.append(found->requiredModules.values());
    });
    return result;
}

QSet<ModuleID> ModuleCatalog::disabling(const ModuleID &id, const QSet<ModuleID> &enabled)
{
    QSet<ModuleID> result = enabled;
    walkClosure(id, [&result](const ModuleID &next, QList<ModuleID> &work) {
        result.remove(next);
        for (const ModuleDescriptor *dependent : dependents(next))
            work.append(dependent->id);
    });
    return result;
}

QList<const ModuleDescriptor *> ModuleCatalog::dependents(const ModuleID &id)
{
    QList<const ModuleDescriptor *> result;
    for (const ModuleDescriptor *descriptor : descriptors()) {
        if (descriptor->requiredModules.contains(id))
            result.append(descriptor);
    }
    return result;
}

QList<const ModuleDescriptor *> ModuleCatalog::rootDescriptors()
{
    QList<const ModuleDescriptor *> result;
    for (const ModuleDescriptor *descriptor : descriptors()) {
        if (descriptor->requiredModules.isEmpty())
            result.append(descriptor);
    }
    return result;
}

QList<ModuleID> ModuleCatalog::legacyModuleIDs(const QStringList &stored)
{
    QList<ModuleID> result;
    for (const QString &raw : stored) {
        const QList<ModuleID> mapped = raw == QLatin1String("mediaCalendar")
            ? QList<ModuleID>{ModuleID("media"), ModuleID("calendar")}
            : QList<ModuleID>{ModuleID(raw)};
        for (const ModuleID &id : mapped) {
            if (ids().contains(id))
                result.append(id);
        }
    }
    return result;
}

std::optional<ModuleID> ModuleCatalog::moduleID(AppSection section)
{
    for (const ModuleDescriptor *descriptor : descriptors()) {
        if (descriptor->section == section)
            return descriptor->id;
    }
    return std::nullopt;
}
