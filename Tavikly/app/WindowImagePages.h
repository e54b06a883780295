// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>

class QQuickWindow;

/*!
 * \brief Backs a software-drawn window's image in one step before its first frame is drawn.
 *
 * On X11, Qt draws such a window into memory it shares with the X server (a memfd the server
 * made, or a System V segment), mapped but untouched; the first frame then faults in each page
 * as it first writes it: some 770 faults for an 1100 × 720 window, 11–14 µs each in a virtual
 * machine, most of that frame's time. Backed in one call (MADV_POPULATE_WRITE) and then
 * written, the same pages took about half as long.
 *
 * Where the kernel cannot populate (before Linux 5.14), or the image is not shared with the
 * server, nothing changes.
 */
namespace WindowImagePages
{
/*!
 * \brief Backs every mapping of memory this process shares with the X server; returns how many
 * bytes were asked for. Mappings already backed cost a walk of their page tables.
 */
std::size_t back();

//! Calls back() before \a window's first frame each time it shows, when Qt Quick draws in software.
void backBeforeFirstFrame(QQuickWindow *window);
} // namespace WindowImagePages
