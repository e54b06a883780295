// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "values/RawEnum.h"

#include <QHashFunctions>

/*!
 * \brief Which windows the switcher lists: all of them, the front application's, those on the
 * display under the pointer, or all of them in a compact list.
 *
 * Stored as the raw value.
 */
enum class WindowSwitcherMode { allWindows, currentApplication, currentDisplay, compactList };

template<>
struct RawEnumTraits<WindowSwitcherMode> {
    static constexpr std::array<std::pair<WindowSwitcherMode, const char *>, 4> cases{{
        {WindowSwitcherMode::allWindows, "allWindows"},
        {WindowSwitcherMode::currentApplication, "currentApplication"},
        {WindowSwitcherMode::currentDisplay, "currentDisplay"},
        {WindowSwitcherMode::compactList, "compactList"},
    }};
};

inline size_t qHash(WindowSwitcherMode mode, size_t seed = 0) noexcept
{
    return qHash(rawValue(mode), seed);
}
