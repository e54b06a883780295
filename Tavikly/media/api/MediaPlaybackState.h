// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "values/RawEnum.h"

#include <QHashFunctions>

//! Whether a now-playing session plays; `stopped` when its source reports no playback at all.
enum class MediaPlaybackState { playing, paused, stopped };

template<>
struct RawEnumTraits<MediaPlaybackState> {
    static constexpr std::array<std::pair<MediaPlaybackState, const char *>, 3> cases{{
        {MediaPlaybackState::playing, "playing"},
        {MediaPlaybackState::paused, "paused"},
        {MediaPlaybackState::stopped, "stopped"},
    }};
};

inline size_t qHash(MediaPlaybackState state, size_t seed = 0) noexcept
{
    return qHash(rawValue(state), seed);
}
