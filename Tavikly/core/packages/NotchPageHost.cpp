// SPDX-License-Identifier: GPL-3.0-or-later
#include "NotchPageHost.h"

#include "moc_NotchPageHost.cpp"
