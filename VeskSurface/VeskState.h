// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QHashFunctions>

/*!
 * \brief What the surface shows: the expanded chrome with the host's expanded content, the small
 * chrome around the notch with the compact views, or nothing (the panel fades out and closes).
 */
enum class VeskState { expanded, compact, hidden };

inline size_t qHash(VeskState state, size_t seed = 0) noexcept
{
    return qHash(int(state), seed);
}
