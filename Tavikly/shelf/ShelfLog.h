// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLoggingCategory>

//! The shelf's own diagnostics: entries it could not read, keep or hand on.
Q_DECLARE_LOGGING_CATEGORY(lcShelf)
