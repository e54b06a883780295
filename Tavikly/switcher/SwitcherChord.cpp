// SPDX-License-Identifier: GPL-3.0-or-later
#include "SwitcherChord.h"

QList<HotKeyBinding> SwitcherChord::bindings(const KeyChord &chord, std::function<void()> forward, std::function<void()> reverse)
{
    const KeyChord reversed{chord.keyCode, (chord.modifiersRawValue & 0xFFFF0000) | KeyChord::shift};
    QList<HotKeyBinding> list{{identifier, chord, std::move(forward)}};
    // The same chord twice would be refused as one we already hold, and reported as a conflict.
    if (reversed != chord)
        list.append({reverseIdentifier, reversed, std::move(reverse)});
    return list;
}
