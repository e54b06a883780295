// SPDX-License-Identifier: GPL-3.0-or-later
#include "pasteboard/Pasteboard.h"

#include "moc_Pasteboard.cpp"
