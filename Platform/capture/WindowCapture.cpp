// SPDX-License-Identifier: GPL-3.0-or-later
#include "capture/WindowCapture.h"

#include "moc_WindowCapture.cpp"
