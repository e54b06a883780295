// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ModuleID.h"

#include <QSet>

#include <initializer_list>

//! A set of module ids from their raw values, for test tables.
inline QSet<ModuleID> moduleIDs(std::initializer_list<const char *> raw)
{
    QSet<ModuleID> set;
    for (const char *id : raw)
        set.insert(ModuleID(id));
    return set;
}
