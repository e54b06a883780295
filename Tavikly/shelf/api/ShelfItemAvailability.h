// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "values/RawEnum.h"

#include <QHashFunctions>

//! Whether a shelf entry's file is there; stored as the raw value in the shelf's JSON.
enum class ShelfItemAvailability { available, missing };

template<>
struct RawEnumTraits<ShelfItemAvailability> {
    static constexpr std::array<std::pair<ShelfItemAvailability, const char *>, 2> cases{{
        {ShelfItemAvailability::available, "available"},
        {ShelfItemAvailability::missing, "missing"},
    }};
};

inline size_t qHash(ShelfItemAvailability availability, size_t seed = 0) noexcept
{
    return qHash(rawValue(availability), seed);
}
