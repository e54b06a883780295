// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "values/RawEnum.h"

#include <QHashFunctions>

//! The page of the open notch; a page whose module is off falls back to home.
enum class NotchContentRoute { home, tray, clipboard, media, calendar, camera };

template<>
struct RawEnumTraits<NotchContentRoute> {
    static constexpr std::array<std::pair<NotchContentRoute, const char *>, 6> cases{{
        {NotchContentRoute::home, "home"},
        {NotchContentRoute::tray, "tray"},
        {NotchContentRoute::clipboard, "clipboard"},
        {NotchContentRoute::media, "media"},
        {NotchContentRoute::calendar, "calendar"},
        {NotchContentRoute::camera, "camera"},
    }};
};

//! Hashes by the raw value, like the stored form.
inline size_t qHash(NotchContentRoute route, size_t seed = 0) noexcept
{
    return qHash(rawValue(route), seed);
}
