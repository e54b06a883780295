// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "values/RawEnum.h"

/*!
 * \brief The shared motion a change of the notch's state belongs to; the views' behaviours take
 * its curve from NotchMotion. `none` changes at once.
 */
enum class NotchTransitionAnimation { none, rest, dismiss, pin, transientIn, transientOut, trackSwap, route };

template<>
struct RawEnumTraits<NotchTransitionAnimation> {
    static constexpr std::array<std::pair<NotchTransitionAnimation, const char *>, 8> cases{{
        {NotchTransitionAnimation::none, "none"},
        {NotchTransitionAnimation::rest, "rest"},
        {NotchTransitionAnimation::dismiss, "dismiss"},
        {NotchTransitionAnimation::pin, "pin"},
        {NotchTransitionAnimation::transientIn, "transientIn"},
        {NotchTransitionAnimation::transientOut, "transientOut"},
        {NotchTransitionAnimation::trackSwap, "trackSwap"},
        {NotchTransitionAnimation::route, "route"},
    }};
};
