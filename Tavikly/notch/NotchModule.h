// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "TavikModule.h"

//! The "Tavikly Notch" feature module: while it runs past setup and the notch is persistent,
//! the notch rests at the top of its display.
class NotchModule final : public TavikModule
{
public:
    static const ModuleDescriptor &staticDescriptor();
    [[nodiscard]] const ModuleDescriptor &descriptor() const override { return staticDescriptor(); }

    //! The resting notch once setup is done and the notch is persistent, else none; safe to repeat.
    void start(AppServices &environment) override;
    void stop(AppServices &environment) override;
};
