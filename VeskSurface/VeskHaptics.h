// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

/*!
 * \brief The haptic pattern the surface plays on a hover change when its hover behaviour asks
 * for it.
 *
 * Linux desktops offer no haptic interface to a pointer, so this one does nothing; a test
 * counts the calls through a subclass.
 */
class VeskHaptics
{
public:
    virtual ~VeskHaptics() = default;

    //! Plays the alignment pattern at once.
    virtual void performAlignment() { }
};
