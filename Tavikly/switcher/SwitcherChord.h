// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ModuleDescriptor.h"

#include <QList>
#include <QString>

#include <functional>

//! The switcher's hot keys: its chord forward and, with Shift, in reverse.
namespace SwitcherChord
{
//! The hot key's identifier, also its key in the stored shortcuts.
inline const QString identifier = QStringLiteral("switcher");
//! The reverse chord's identifier.
inline const QString reverseIdentifier = QStringLiteral("switcher.reverse");

/*!
 * The two bindings of \a chord: forward, then reverse (the chord's modifiers with Shift).
 * A chord that already holds Shift gives the forward binding only: the reverse chord would
 * be the same one.
 */
[[nodiscard]] QList<HotKeyBinding> bindings(const KeyChord &chord, std::function<void()> forward, std::function<void()> reverse);
} // namespace SwitcherChord
