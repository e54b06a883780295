// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ModuleDescriptor.h"

#include <QList>

//! Keeps the registered global hot keys in step with the running modules.
class HotKeyCoordinator
{
public:
    //! One module's hot keys, and whether the module runs (a stopped module's keys are removed).
    struct Group {
        bool isRunning = false;
        QList<ModuleHotKey> keys;
    };
};
