// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "windowserver/KeystrokePoster.h"

//! Counts the pastes it was asked to send instead of sending them.
class FakeKeystrokePoster final : public KeystrokePoster
{
public:
    void postPaste() override { ++pastes; }

    int pastes = 0;
};
