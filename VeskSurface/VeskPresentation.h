// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "VeskChromeForm.h"
#include "VeskRawJson.h"

#include "values/RawEnum.h"

#include <QHashFunctions>

/*!
 * \brief The host's request for the chrome's form; "auto" lets the screen decide.
 *
 * The raw values are a JSON format: a JSON string equal to the raw value. `auto` is a C++
 * keyword, so that case is spelled `automatic`; its raw value stays "auto".
 */
enum class VeskPresentation { automatic, notch, floating };

template<>
struct RawEnumTraits<VeskPresentation> {
    static constexpr std::array<std::pair<VeskPresentation, const char *>, 3> cases{{
        {VeskPresentation::automatic, "auto"},
        {VeskPresentation::notch, "notch"},
        {VeskPresentation::floating, "floating"},
    }};
};

inline size_t qHash(VeskPresentation presentation, size_t seed = 0) noexcept
{
    return qHash(rawValue(presentation), seed);
}

/*!
 * \brief The form laid out for \a presentation on a screen that has a measured notch or not.
 *
 * `automatic` takes the notch form only where a notch was measured (VeskScreenGeometry::notchRect);
 * the two others are taken as asked, so `notch` lays out the notch form on a screen without one,
 * around the stand-in block.
 */
[[nodiscard]] constexpr VeskChromeForm resolvedForm(VeskPresentation presentation, bool hasNotch)
{
    switch (presentation) {
    case VeskPresentation::automatic:
        return hasNotch ? VeskChromeForm::notch : VeskChromeForm::floating;
    case VeskPresentation::notch:
        return VeskChromeForm::notch;
    case VeskPresentation::floating:
        break;
    }
    return VeskChromeForm::floating;
}
