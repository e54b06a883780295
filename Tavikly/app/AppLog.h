// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLoggingCategory>

//! The application shell's own diagnostics ("tavikly.app"): what the desktop lacks, files it
//! could not keep. The application's log channels carry only their fixed messages.
Q_DECLARE_LOGGING_CATEGORY(tavikAppLog)
