// SPDX-License-Identifier: GPL-3.0-or-later
#include "accessibility/Accessibility.h"

#include "moc_Accessibility.cpp"
