// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "values/RawEnum.h"

//! What a workspace entry opens, in declaration order; stored as the case name.
enum class WorkspaceEntryKind { application, website, file, folder };

template<>
struct RawEnumTraits<WorkspaceEntryKind> {
    static constexpr std::array<std::pair<WorkspaceEntryKind, const char *>, 4> cases{{
        {WorkspaceEntryKind::application, "application"},
        {WorkspaceEntryKind::website, "website"},
        {WorkspaceEntryKind::file, "file"},
        {WorkspaceEntryKind::folder, "folder"},
    }};
};
