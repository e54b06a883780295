// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "TavikModule.h"

//! The "Window Management" feature module: a hot key and a command for every window action.
class WindowManagerModule final : public TavikModule
{
public:
    static const ModuleDescriptor &staticDescriptor();
    [[nodiscard]] const ModuleDescriptor &descriptor() const override { return staticDescriptor(); }

    [[nodiscard]] QList<ModuleHotKey> hotKeys(AppEnvironment &environment) override;
    [[nodiscard]] QList<CommandDescriptor> commands(AppEnvironment &environment) override;
    [[nodiscard]] ModuleStatus status(AppEnvironment &environment) override;
    [[nodiscard]] std::optional<ModulePrimaryAction> primaryAction(AppEnvironment &environment) override;
};
