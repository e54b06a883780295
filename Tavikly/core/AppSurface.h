// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "values/RawEnum.h"

#include <QHashFunctions>

//! The surfaces the application opens on request: the notch surface and the shelf.
enum class AppSurface { vesk, shelf };

template<>
struct RawEnumTraits<AppSurface> {
    static constexpr std::array<std::pair<AppSurface, const char *>, 2> cases{{
        {AppSurface::vesk, "vesk"},
        {AppSurface::shelf, "shelf"},
    }};
};

inline size_t qHash(AppSurface surface, size_t seed = 0) noexcept
{
    return qHash(rawValue(surface), seed);
}
