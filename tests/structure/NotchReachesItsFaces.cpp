// SPDX-License-Identifier: GPL-3.0-or-later
// Compiles: what the notch stands on, and the face of a feature whose page it hosts.
#include "NotchPages.h"
#include "ShelfManaging.h"
