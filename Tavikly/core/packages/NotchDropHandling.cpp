// SPDX-License-Identifier: GPL-3.0-or-later
#include "NotchDropHandling.h"

#include "moc_NotchDropHandling.cpp"
