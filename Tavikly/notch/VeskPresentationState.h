// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "values/RawEnum.h"

#include <QHashFunctions>

//! What the notch shows right now; only the notch controller changes it, starting at `hidden`.
enum class VeskPresentationState { hidden, resting, hoverPreview, mediaTransient, pinnedExpanded };

template<>
struct RawEnumTraits<VeskPresentationState> {
    static constexpr std::array<std::pair<VeskPresentationState, const char *>, 5> cases{{
        {VeskPresentationState::hidden, "hidden"},
        {VeskPresentationState::resting, "resting"},
        {VeskPresentationState::hoverPreview, "hoverPreview"},
        {VeskPresentationState::mediaTransient, "mediaTransient"},
        {VeskPresentationState::pinnedExpanded, "pinnedExpanded"},
    }};
};

//! True for the hover preview, the media pop-up and the pinned page; false at rest or hidden.
[[nodiscard]] constexpr bool isExpanded(VeskPresentationState state)
{
    return state == VeskPresentationState::hoverPreview || state == VeskPresentationState::mediaTransient
        || state == VeskPresentationState::pinnedExpanded;
}

//! Hashes by the raw value, like the stored form.
inline size_t qHash(VeskPresentationState state, size_t seed = 0) noexcept
{
    return qHash(rawValue(state), seed);
}
