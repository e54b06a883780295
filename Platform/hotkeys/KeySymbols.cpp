// SPDX-License-Identifier: GPL-3.0-or-later
#include "hotkeys/KeySymbols.h"

// Only the keysym numbers are used from here; nothing is linked.
#include <X11/keysym.h>

bool KeySymbols::isModifierKeysym(quint32 keysym)
{
    return (keysym >= XK_Shift_L && keysym <= XK_Hyper_R) // Shift, Control, Caps and Shift Lock, Meta, Alt, Super, Hyper
        || (keysym >= XK_ISO_Lock && keysym <= XK_ISO_Last_Group_Lock) // level and group shifts and locks
        || keysym == XK_Mode_switch || keysym == XK_Num_Lock;
}
