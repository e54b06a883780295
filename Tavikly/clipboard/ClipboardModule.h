// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "TavikModule.h"

//! The "Encrypted Clipboard" feature module.
class ClipboardModule final : public TavikModule
{
public:
    static const ModuleDescriptor &staticDescriptor();
    [[nodiscard]] const ModuleDescriptor &descriptor() const override { return staticDescriptor(); }
};
