// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "values/RawEnum.h"

#include <QHashFunctions>

/*!
 * \brief How the notch surface is presented: always resting on screen, or hidden until asked for.
 *
 * The raw value is stored in the settings ("vesk.presentationMode.v1"), so it is a stored format.
 */
enum class VeskPresentationMode { persistent, onDemand };

template<>
struct RawEnumTraits<VeskPresentationMode> {
    static constexpr std::array<std::pair<VeskPresentationMode, const char *>, 2> cases{{
        {VeskPresentationMode::persistent, "persistent"},
        {VeskPresentationMode::onDemand, "onDemand"},
    }};
};

inline size_t qHash(VeskPresentationMode mode, size_t seed = 0) noexcept
{
    return qHash(rawValue(mode), seed);
}
