// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "values/RawEnum.h"

#include <QHashFunctions>

//! When a profile applies; stored as the case name. Profiles are made with `manual`.
enum class ProfileTrigger { manual, displayConnected, launchAtLogin };

template<>
struct RawEnumTraits<ProfileTrigger> {
    static constexpr std::array<std::pair<ProfileTrigger, const char *>, 3> cases{{
        {ProfileTrigger::manual, "manual"},
        {ProfileTrigger::displayConnected, "displayConnected"},
        {ProfileTrigger::launchAtLogin, "launchAtLogin"},
    }};
};

inline size_t qHash(ProfileTrigger trigger, size_t seed = 0) noexcept
{
    return qHash(rawValue(trigger), seed);
}
