// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "values/RawEnum.h"

#include <QHashFunctions>

/*!
 * \brief The resting look on a display without a camera housing: a drawn notch, or nothing
 * until the pointer hovers.
 *
 * The raw value is stored in the settings ("vesk.notchlessRestingStyle.v1").
 */
enum class NotchlessRestingStyle { fakeNotch, hideUntilHover };

template<>
struct RawEnumTraits<NotchlessRestingStyle> {
    static constexpr std::array<std::pair<NotchlessRestingStyle, const char *>, 2> cases{{
        {NotchlessRestingStyle::fakeNotch, "fakeNotch"},
        {NotchlessRestingStyle::hideUntilHover, "hideUntilHover"},
    }};
};

inline size_t qHash(NotchlessRestingStyle style, size_t seed = 0) noexcept
{
    return qHash(rawValue(style), seed);
}
