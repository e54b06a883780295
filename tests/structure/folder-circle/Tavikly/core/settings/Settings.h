// SPDX-License-Identifier: GPL-3.0-or-later
// The settings name a chord, and the chord reads its default from the settings: a circle.
#pragma once

#include "Chord.h"
