// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "RawEnum.h"

//! How the window switcher previews windows.
enum class WindowPreviewKind { icon, stillThumbnail, livePreview };

template<>
struct RawEnumTraits<WindowPreviewKind> {
    static constexpr std::array<std::pair<WindowPreviewKind, const char *>, 3> cases{{
        {WindowPreviewKind::icon, "icon"},
        {WindowPreviewKind::stillThumbnail, "stillThumbnail"},
        {WindowPreviewKind::livePreview, "livePreview"},
    }};
};
