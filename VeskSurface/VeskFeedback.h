// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "VeskRawJson.h"

#include "values/RawEnum.h"

#include <QHashFunctions>

/*!
 * \brief The visual effect of a feedback event: a shimmer along the outline, or none at all.
 *
 * The raw values are a JSON format: a JSON string equal to the raw value.
 */
enum class VeskFeedback { shimmer, none };

template<>
struct RawEnumTraits<VeskFeedback> {
    static constexpr std::array<std::pair<VeskFeedback, const char *>, 2> cases{{
        {VeskFeedback::shimmer, "shimmer"},
        {VeskFeedback::none, "none"},
    }};
};

inline size_t qHash(VeskFeedback feedback, size_t seed = 0) noexcept
{
    return qHash(rawValue(feedback), seed);
}
