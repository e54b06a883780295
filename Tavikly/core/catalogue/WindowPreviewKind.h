// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "values/RawEnum.h"

#include <QHashFunctions>

/*!
 * \brief What the switcher shows for each window: the app icon, a still picture, or a live one.
 *
 * The raw value is stored in the settings ("switcher.previewKind.v1"). With `icon` the switcher
 * needs no screen pictures, so that permission becomes optional.
 */
enum class WindowPreviewKind { icon, stillThumbnail, livePreview };

template<>
struct RawEnumTraits<WindowPreviewKind> {
    static constexpr std::array<std::pair<WindowPreviewKind, const char *>, 3> cases{{
        {WindowPreviewKind::icon, "icon"},
        {WindowPreviewKind::stillThumbnail, "stillThumbnail"},
        {WindowPreviewKind::livePreview, "livePreview"},
    }};
};

inline size_t qHash(WindowPreviewKind kind, size_t seed = 0) noexcept
{
    return qHash(rawValue(kind), seed);
}
