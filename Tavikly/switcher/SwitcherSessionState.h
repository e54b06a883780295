// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "values/RawEnum.h"

#include <QHashFunctions>

//! Where a switcher session stands; `inactive` between sessions.
enum class SwitcherSessionState { inactive, cycling, searching, committing };

template<>
struct RawEnumTraits<SwitcherSessionState> {
    // The count is part of the array's type: a fifth pair without a larger count does not compile.
    static constexpr std::array<std::pair<SwitcherSessionState, const char *>, 4> cases{{
        {SwitcherSessionState::inactive, "inactive"},
        {SwitcherSessionState::cycling, "cycling"},
        {SwitcherSessionState::searching, "searching"},
        {SwitcherSessionState::committing, "committing"},
    }};
};

// Lets a state be a QHash key or a QSet member, hashed through its raw value.
inline size_t qHash(SwitcherSessionState state, size_t seed = 0) noexcept
{
    return qHash(rawValue(state), seed);
}
