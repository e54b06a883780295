// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "values/RawEnum.h"

#include <QHashFunctions>

//! How closely the media service watches now playing; never stored.
enum class MediaObservationMode { stopped, ambient, visible };

template<>
struct RawEnumTraits<MediaObservationMode> {
    static constexpr std::array<std::pair<MediaObservationMode, const char *>, 3> cases{{
        {MediaObservationMode::stopped, "stopped"},
        {MediaObservationMode::ambient, "ambient"},
        {MediaObservationMode::visible, "visible"},
    }};
};

inline size_t qHash(MediaObservationMode mode, size_t seed = 0) noexcept
{
    return qHash(rawValue(mode), seed);
}
