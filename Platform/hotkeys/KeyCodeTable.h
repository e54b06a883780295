// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtGlobal>

#include <optional>
#include <span>

/*!
 * \brief The two-way table between stored key codes and X11 keysyms.
 *
 * Chords are stored with the other desktop's virtual key codes, which name ANSI layout positions
 * (0 is the key labelled A on a US keyboard). The hot-key service turns a stored code into a
 * keysym and then into the live keyboard's keycode; the shortcut recorder turns a pressed key's
 * keysym back into a stored code. The table covers the letters, digits and punctuation of the
 * main block, Return, Tab, Space, Backspace, Escape, Delete, the four arrows and F1 to F12.
 */
namespace KeyCodeTable
{
struct Entry {
    quint32 keyCode;
    quint32 keysym;
};

//! Every entry, each key code and each keysym once.
[[nodiscard]] std::span<const Entry> entries();

//! The keysym of the key at \a keyCode's position on a US layout; nothing for a code not in the table.
[[nodiscard]] std::optional<quint32> keysym(quint32 keyCode);

/*!
 * The stored key code for a keysym. Upper-case letters read as their key (Shift gives 'A' for the
 * A key) and ISO_Left_Tab as Tab (Shift+Tab); nothing for a keysym not in the table.
 */
[[nodiscard]] std::optional<quint32> keyCode(quint32 keysym);
} // namespace KeyCodeTable
