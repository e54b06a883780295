// SPDX-License-Identifier: GPL-3.0-or-later
#include "AppLog.h"

// Defines the shell's log category, with debug messages off by default.
Q_LOGGING_CATEGORY(tavikAppLog, "tavikly.app", QtInfoMsg)
