// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class X11Fixture;

/*!
 * The chord's time to a drawn panel in the running application against openbox's cycling popup;
 * with \a memorySeconds above 0, the memory a fresh application keeps after three sessions.
 */
int benchChord(X11Fixture &x11, int samples, int firstSessions, int memorySeconds);
