// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "values/RawEnum.h"

#include <QHashFunctions>

//! Where files dropped on the notch go. The raw value names the drop-target cards.
enum class NotchDropTarget { tray, airDrop };

template<>
struct RawEnumTraits<NotchDropTarget> {
    static constexpr std::array<std::pair<NotchDropTarget, const char *>, 2> cases{{
        {NotchDropTarget::tray, "tray"},
        {NotchDropTarget::airDrop, "airDrop"},
    }};
};

inline size_t qHash(NotchDropTarget target, size_t seed = 0) noexcept
{
    return qHash(rawValue(target), seed);
}
