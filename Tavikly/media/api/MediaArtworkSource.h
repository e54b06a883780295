// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "values/RawEnum.h"

#include <QHashFunctions>

/*!
 * \brief Where a now-playing snapshot's artwork came from.
 *
 * `embedded`: cover bytes the source read; `system`: the system source has no cover for the
 * track; `applicationIcon`: the owning application's icon stands in; `none`: no artwork.
 */
enum class MediaArtworkSource { embedded, system, applicationIcon, none };

template<>
struct RawEnumTraits<MediaArtworkSource> {
    static constexpr std::array<std::pair<MediaArtworkSource, const char *>, 4> cases{{
        {MediaArtworkSource::embedded, "embedded"},
        {MediaArtworkSource::system, "system"},
        {MediaArtworkSource::applicationIcon, "applicationIcon"},
        {MediaArtworkSource::none, "none"},
    }};
};

inline size_t qHash(MediaArtworkSource source, size_t seed = 0) noexcept
{
    return qHash(rawValue(source), seed);
}
