// SPDX-License-Identifier: GPL-3.0-or-later
#include "ModuleCatalog.h"

#include "CalendarModule.h"
#include "CameraMirrorModule.h"
#include "ClipboardModule.h"
#include "MediaModule.h"
#include "NotchModule.h"
#include "ShelfModule.h"
#include "WindowManagerModule.h"
#include "WindowSwitcherModule.h"
#include "WorkspacesModule.h"

namespace
{
// Holds the fixed table of module types and works out which modules go together. Each row pairs a
// class's static descriptor function with a factory, so descriptors can be read with no module
// object at hand. descriptors(), ids() and makeModules() walk that one table and share its order.
// enabling() follows requiredModules from a module, disabling() follows the reverse links that
// dependents() finds, and resolveEnabledModules() prunes a selection until every requirement left
// is met.
struct ModuleType {
    const ModuleDescriptor &(*descriptor)();
    std::unique_ptr<TavikModule> (*make)();
};

template<typename Module>
ModuleType moduleType()
{
    // The lambda captures nothing, so it converts to the plain function pointer that make is. The
    // module class needs a static staticDescriptor() and a default constructor reachable from
    // here.
    return {&Module::staticDescriptor, [] { return std::unique_ptr<TavikModule>(new Module); }};
}

//! Visits \a start and every id \a visit puts on the work list, each once, last in first out.
template<typename Visit>
void walkClosure(const ModuleID &start, Visit visit)
{
    QSet<ModuleID> visited;
    QList<ModuleID> work{start};
    while (!work.isEmpty()) {
        const ModuleID next = work.takeLast();
        // An id can be queued several times before it is taken, for instance by two modules with a
        // common requirement, so the check belongs here. It also ends cycles: if A requires B and
        // B requires A, the walk takes A, B, then A again, which is skipped.
        if (visited.contains(next))
            continue;
        visited.insert(next);
        // next is a copy, so it stays valid while visit appends to the work list.
        visit(next, work);
    }
}

const std::vector<ModuleType> &moduleTypes()
{
    // Built on the first call. The row order becomes the order of descriptors, ids and created
    // modules, and so decides which match a first-match lookup returns.
    static const std::vector<ModuleType> types{
        moduleType<WindowManagerModule>(), moduleType<WindowSwitcherModule>(), moduleType<ClipboardModule>(),
        moduleType<WorkspacesModule>(),    moduleType<ShelfModule>(),          moduleType<NotchModule>(),
        moduleType<MediaModule>(),         moduleType<CalendarModule>(),       moduleType<CameraMirrorModule>(),
    };
    return types;
}
} // namespace

const QList<const ModuleDescriptor *> &ModuleCatalog::descriptors()
{
    static const QList<const ModuleDescriptor *> descriptors = [] {
        QList<const ModuleDescriptor *> list;
        // Only addresses are kept, so each staticDescriptor() must return an object that lasts as
        // long as this list, not a temporary.
        for (const ModuleType &type : moduleTypes())
            list.append(&type.descriptor());
        return list;
    }();
    return descriptors;
}

const QList<ModuleID> &ModuleCatalog::ids()
{
    static const QList<ModuleID> ids = [] {
        QList<ModuleID> list;
        for (const ModuleDescriptor *descriptor : descriptors())
            list.append(descriptor->id);
        return list;
    }();
    return ids;
}

QSet<ModuleID> ModuleCatalog::onboardingSelection()
{
    return {ModuleID("windowManagement"), ModuleID("clipboardHistory"), ModuleID("shelf"), ModuleID("vesk"), ModuleID("media")};
}

std::vector<std::unique_ptr<TavikModule>> ModuleCatalog::makeModules()
{
    std::vector<std::unique_ptr<TavikModule>> modules;
    for (const ModuleType &type : moduleTypes())
        modules.push_back(type.make());
    return modules;
}

// Gives null for an unknown id, which callers have to test before use.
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
    // Starting from the descriptors instead of the selection drops selected ids that no descriptor
    // has.
    for (const ModuleDescriptor *descriptor : descriptors) {
        if (selection.contains(descriptor->id))
            resolved.insert(descriptor->id);
    }
    // Removal is transitive: a module whose requirement went in one pass goes in a later one.
    for (bool removed = true; removed;) {
        removed = false;
        for (const ModuleDescriptor *descriptor : descriptors) {
            // contains() with a set asks for all its members, so a module without requirements
            // passes. Say A requires B, B requires C, and only A and B are selected, with A listed
            // first. Pass one keeps A and removes B, pass two removes A, and pass three removes
            // nothing and ends the loop.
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
    // The walk starts at the id even if it is already enabled, so requirements missing from the
    // set are filled in as well.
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
    // Goes the opposite way to enabling(): whatever needs the module, directly or through others,
    // is removed with it, while the modules it requires itself stay enabled.
    QSet<ModuleID> result = enabled;
    walkClosure(id, [&result](const ModuleID &next, QList<ModuleID> &work) {
        result.remove(next);
        for (const ModuleDescriptor *dependent : dependents(next))
            work.append(dependent->id);
    });
    return result;
}

// Finds direct dependents only; disabling() reaches the indirect ones by calling this for each
// module it visits.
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
        // One stored name can stand for two modules: "mediaCalendar" followed by "shelf" gives
        // media, calendar, shelf. Ids the catalogue lacks are dropped, while order and duplicates
        // are kept.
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
