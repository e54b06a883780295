// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "values/RawEnum.h"

/*!
 * \brief What a key pressed in the switcher's panel asks of the session: the panel translates the
 * key once, and the session only ever sees these.
 *
 * next and previous are the switcher chord pressed again (or Tab and Shift-Tab); the four
 * directions move through the grid; commit focuses the selected window (Return, Enter); dismiss
 * ends the session (Escape).
 */
enum class SwitcherKeyAction { next, previous, left, right, up, down, commit, dismiss };

template<>
struct RawEnumTraits<SwitcherKeyAction> {
    static constexpr std::array<std::pair<SwitcherKeyAction, const char *>, 8> cases{{
        {SwitcherKeyAction::next, "next"},
        {SwitcherKeyAction::previous, "previous"},
        {SwitcherKeyAction::left, "left"},
        {SwitcherKeyAction::right, "right"},
        {SwitcherKeyAction::up, "up"},
        {SwitcherKeyAction::down, "down"},
        {SwitcherKeyAction::commit, "commit"},
        {SwitcherKeyAction::dismiss, "dismiss"},
    }};
};
