// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "AppSection.h"
#include "ModuleDescriptor.h"
#include "ModuleID.h"

#include <QList>
#include <QSet>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

class TavikModule;

/*!
 * \brief The list of the feature modules and its rules.
 *
 * The application registers its packages' descriptors once at start, in catalogue order
 * (windowManagement, windowSwitcher, clipboardHistory, workspaces, shelf, vesk, media,
 * calendar, cameraMirror); until then the catalogue is empty. Main thread only.
 */
namespace ModuleCatalog
{
//! Registers the catalogue's descriptors, in catalogue order; they must outlive their use.
void setDescriptors(const QList<const ModuleDescriptor *> &descriptors);
//! The descriptors in catalogue order.
[[nodiscard]] const QList<const ModuleDescriptor *> &descriptors();
//! The module ids in catalogue order.
[[nodiscard]] const QList<ModuleID> &ids();
//! The modules preselected when the user first chooses features.
[[nodiscard]] QSet<ModuleID> onboardingSelection();

//! The first descriptor with \a id, or null.
[[nodiscard]] const ModuleDescriptor *descriptor(const ModuleID &id);

/*!
 * \brief The modules of \a selection that may run: ids \a descriptors do not know are dropped,
 * and so, transitively, is every module whose required modules are not all there.
 */
[[nodiscard]] QSet<ModuleID> resolveEnabledModules(const QSet<ModuleID> &selection,
                                                   const QList<const ModuleDescriptor *> &descriptors = ModuleCatalog::descriptors());
//! \a enabled with \a id and, transitively, everything it requires added.
[[nodiscard]] QSet<ModuleID> enabling(const ModuleID &id, const QSet<ModuleID> &enabled);
//! \a enabled with \a id and, transitively, everything that requires it removed.
[[nodiscard]] QSet<ModuleID> disabling(const ModuleID &id, const QSet<ModuleID> &enabled);
//! The descriptors that require \a id, in catalogue order.
[[nodiscard]] QList<const ModuleDescriptor *> dependents(const ModuleID &id);
//! The descriptors that require nothing, in catalogue order.
[[nodiscard]] QList<const ModuleDescriptor *> rootDescriptors();

/*!
 * \brief The module ids for a list stored by an older version.
 *
 * Each string becomes the id of the same text, except "mediaCalendar", which becomes "media"
 * and "calendar"; ids the catalogue does not know are dropped.
 */
[[nodiscard]] QList<ModuleID> legacyModuleIDs(const QStringList &stored);

//! The module whose page is \a section: the first descriptor naming it, or none.
[[nodiscard]] std::optional<ModuleID> moduleID(AppSection section);
} // namespace ModuleCatalog
