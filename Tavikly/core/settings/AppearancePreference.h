// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "values/RawEnum.h"

//! The appearance setting: follow the desktop, or always light, or always dark.
enum class AppearancePreference { system, light, dark };

template<>
struct RawEnumTraits<AppearancePreference> {
    static constexpr std::array<std::pair<AppearancePreference, const char *>, 3> cases{{
        {AppearancePreference::system, "system"},
        {AppearancePreference::light, "light"},
        {AppearancePreference::dark, "dark"},
    }};
};
