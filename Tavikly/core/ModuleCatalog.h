// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ModuleID.h"

#include <QList>
#include <QStringList>

/*!
 * \brief The fixed list of the nine feature modules and its rules.
 *
 * Catalogue order: windowManagement, windowSwitcher, clipboardHistory, workspaces, shelf,
 * vesk, media, calendar, cameraMirror. Main thread only.
 */
namespace ModuleCatalog
{
//! The module ids in catalogue order.
[[nodiscard]] const QList<ModuleID> &ids();

/*!
 * \brief The module ids for a list stored by an older version.
 *
 * Each string becomes the id of the same text, except "mediaCalendar", which becomes "media"
 * and "calendar"; ids the catalogue does not know are dropped.
 */
[[nodiscard]] QList<ModuleID> legacyModuleIDs(const QStringList &stored);
} // namespace ModuleCatalog
