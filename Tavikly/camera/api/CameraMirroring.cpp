// SPDX-License-Identifier: GPL-3.0-or-later
#include "CameraMirroring.h"

// Gives the camera interface's destructor and meta-object code one home.
CameraMirroring::~CameraMirroring() = default;

#include "moc_CameraMirroring.cpp"
