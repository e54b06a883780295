// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace ViewMemory
{
/*!
 * \brief Gives back what views that were let go of held, once their objects are gone.
 *
 * Qt's font cache keeps every font engine a text was ever laid out with, faces, shaping tables
 * and glyphs, for as long as it holds less than a few MiB: emptied here, only the engines the
 * texts still shown hold stay, and an engine wanted again is made anew. What the heap freed in
 * its middle goes back to the system, which it otherwise keeps as the process's own.
 */
void giveBack();
} // namespace ViewMemory
