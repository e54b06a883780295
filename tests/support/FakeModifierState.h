// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "windowserver/ModifierState.h"

//! Modifier keys a test holds and releases by hand; counts the samples taken.
class FakeModifierState final : public ModifierState
{
public:
    quint32 held = 0;
    int samples = 0;

    bool isAnyHeld(quint32 modifiers) override
    {
        ++samples;
        return (held & modifiers) != 0;
    }
};
