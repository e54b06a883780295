// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "RawEnum.h"

//! Where a switcher session stands; `inactive` between sessions.
enum class SwitcherSessionState { inactive, cycling, searching, committing };

template<>
struct RawEnumTraits<SwitcherSessionState> {
    static constexpr std::array<std::pair<SwitcherSessionState, const char *>, 4> cases{{
        {SwitcherSessionState::inactive, "inactive"},
        {SwitcherSessionState::cycling, "cycling"},
        {SwitcherSessionState::searching, "searching"},
        {SwitcherSessionState::committing, "committing"},
    }};
};
