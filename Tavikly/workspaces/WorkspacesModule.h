// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "TavikModule.h"

//! The "Workspaces & Profiles" feature module.
class WorkspacesModule final : public TavikModule
{
public:
    static const ModuleDescriptor &staticDescriptor();
    [[nodiscard]] const ModuleDescriptor &descriptor() const override { return staticDescriptor(); }
};
