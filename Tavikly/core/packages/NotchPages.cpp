// SPDX-License-Identifier: GPL-3.0-or-later
#include "NotchPages.h"

// Defines the registry's destructor, which destroys the pages held by value.
NotchPages::~NotchPages() = default;

#include "moc_NotchPages.cpp"
