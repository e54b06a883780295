// SPDX-License-Identifier: GPL-3.0-or-later
#include "FakeWindowCapture.h"

#include "moc_FakeWindowCapture.cpp"
