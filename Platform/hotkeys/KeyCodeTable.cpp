// SPDX-License-Identifier: GPL-3.0-or-later
#include "hotkeys/KeyCodeTable.h"

// Only the keysym numbers are used from here; nothing is linked.
#include <X11/keysym.h>

namespace KeyCodeTable
{
namespace
{
constexpr Entry table[] = {
    // Letters
    {0, XK_a}, {1, XK_s}, {2, XK_d}, {3, XK_f}, {4, XK_h}, {5, XK_g}, {6, XK_z}, {7, XK_x}, {8, XK_c}, {9, XK_v},
    {11, XK_b}, {12, XK_q}, {13, XK_w}, {14, XK_e}, {15, XK_r}, {16, XK_y}, {17, XK_t}, {31, XK_o}, {32, XK_u},
    {34, XK_i}, {35, XK_p}, {37, XK_l}, {38, XK_j}, {40, XK_k}, {45, XK_n}, {46, XK_m},
    // Digits, in their ANSI positions
    {18, XK_1}, {19, XK_2}, {20, XK_3}, {21, XK_4}, {22, XK_6}, {23, XK_5}, {25, XK_9}, {26, XK_7}, {28, XK_8}, {29, XK_0},
    // Punctuation
    {24, XK_equal}, {27, XK_minus}, {30, XK_bracketright}, {33, XK_bracketleft}, {39, XK_apostrophe},
    {41, XK_semicolon}, {42, XK_backslash}, {43, XK_comma}, {44, XK_slash}, {47, XK_period}, {50, XK_grave},
    // Named keys: 51 is the delete key of the main block (BackSpace), 117 the forward delete (Delete)
    {36, XK_Return}, {48, XK_Tab}, {49, XK_space}, {51, XK_BackSpace}, {53, XK_Escape}, {117, XK_Delete},
    {123, XK_Left}, {124, XK_Right}, {125, XK_Down}, {126, XK_Up},
    // Function keys
    {122, XK_F1}, {120, XK_F2}, {99, XK_F3}, {118, XK_F4}, {96, XK_F5}, {97, XK_F6},
    {98, XK_F7}, {100, XK_F8}, {101, XK_F9}, {109, XK_F10}, {103, XK_F11}, {111, XK_F12},
};
} // namespace

std::span<const Entry> entries()
{
    return table;
}

std::optional<quint32> keysym(quint32 keyCode)
{
    for (const Entry &entry : table) {
        if (entry.keyCode == keyCode)
            return entry.keysym;
    }
    return std::nullopt;
}

std::optional<quint32> keyCode(quint32 keysym)
{
    if (keysym >= XK_A && keysym <= XK_Z)
        keysym += XK_a - XK_A;
    else if (keysym == XK_ISO_Left_Tab)
        keysym = XK_Tab;
    for (const Entry &entry : table) {
        if (entry.keysym == keysym)
            return entry.keyCode;
    }
    return std::nullopt;
}
} // namespace KeyCodeTable
