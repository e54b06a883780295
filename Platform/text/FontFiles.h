// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace FontFiles
{
/*!
 * \brief Leaves web fonts (WOFF, WOFF2) out of the fonts this process finds; before the
 * application object, which reads the font configuration.
 *
 * Debian installs the Material Icons font as TrueType, WOFF and WOFF2, alike in everything but
 * the file, and Qt drew the symbols from the WOFF2 file, which FreeType decompresses whole each
 * time it opens it: several milliseconds of every start. A desktop program wants none of them.
 */
void leaveOutWebFonts();
} // namespace FontFiles
