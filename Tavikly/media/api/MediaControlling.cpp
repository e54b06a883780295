// SPDX-License-Identifier: GPL-3.0-or-later
#include "MediaControlling.h"

// Turns the optional published snapshot into the property's QVariant, which is invalid while there
// is none.
MediaControlling::~MediaControlling() = default;

QVariant MediaControlling::snapshotValue() const
{
    const std::optional<MediaSessionSnapshot> &published = snapshot();
    return published ? QVariant::fromValue(*published) : QVariant();
}

#include "moc_MediaControlling.cpp"
