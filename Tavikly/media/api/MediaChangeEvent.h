// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "MediaSessionIdentity.h"
#include "MediaSessionSnapshot.h"

#include <optional>

//! A different track started playing: who played before (if anyone) and the new track's snapshot.
struct MediaChangeEvent {
    std::optional<MediaSessionIdentity> previousIdentity;
    MediaSessionSnapshot snapshot;

    bool operator==(const MediaChangeEvent &) const = default;
};
