// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

//! The clipboard store's reload and insert figures against their physical bounds; files under \a folder.
void runClipboardStoreFigures(int samples, const QString &folder);
