// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "values/RawEnum.h"

//! A trackpad swipe direction; the raw value keys the swipe action tables.
enum class SwipeDirection { left, right, up, down };

template<>
struct RawEnumTraits<SwipeDirection> {
    static constexpr std::array<std::pair<SwipeDirection, const char *>, 4> cases{{
        {SwipeDirection::left, "left"},
        {SwipeDirection::right, "right"},
        {SwipeDirection::up, "up"},
        {SwipeDirection::down, "down"},
    }};
};
