// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QHashFunctions>

//! Whether the surface's panel may take the keyboard focus (interactive) or never does (passive).
enum class VeskPanelInteractionMode { passive, interactive };

inline size_t qHash(VeskPanelInteractionMode mode, size_t seed = 0) noexcept
{
    return qHash(int(mode), seed);
}
