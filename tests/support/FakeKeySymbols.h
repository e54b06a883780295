// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "hotkeys/KeySymbols.h"

#include <QHash>

//! A keyboard a test lays out by hand (keycode to first-level keysym); counts the bells.
class FakeKeySymbols final : public KeySymbols
{
public:
    QHash<quint32, quint32> keysyms;
    int bells = 0;

    std::optional<quint32> firstLevelKeysym(quint32 keycode) override
    {
        const auto found = keysyms.constFind(keycode);
        return found == keysyms.cend() ? std::nullopt : std::optional<quint32>(*found);
    }
    void bell() override { ++bells; }
};
