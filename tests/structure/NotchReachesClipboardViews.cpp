// SPDX-License-Identifier: GPL-3.0-or-later
// Must not compile: the clipboard's views are its own.
#include "ClipboardHistoryPageModel.h"
