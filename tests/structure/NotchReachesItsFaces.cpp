// SPDX-License-Identifier: GPL-3.0-or-later
// Compiles: what the notch stands on, core's contracts for the pages and the drops it hosts.
#include "NotchDropHandling.h"
#include "NotchPages.h"
