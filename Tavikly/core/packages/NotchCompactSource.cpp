// SPDX-License-Identifier: GPL-3.0-or-later
#include "NotchCompactSource.h"

// Gives the abstract source's virtual destructor one out-of-line definition.
NotchCompactSource::~NotchCompactSource() = default;

#include "moc_NotchCompactSource.cpp"
