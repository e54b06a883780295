// SPDX-License-Identifier: GPL-3.0-or-later
#include "DesktopWords.h"

namespace
{
constexpr DesktopWord rows[] = {
    // Modifiers, as glyphs and as names; chords show them Ctrl, Alt, Shift, Super.
    {u"⌃", u"Ctrl"},
    {u"Control", u"Ctrl"},
    {u"⌥", u"Alt"},
    {u"Option", u"Alt"},
    {u"⇧", u"Shift"},
    {u"⌘", u"Super"},
    {u"Command", u"Super"},
    {u"Cmd", u"Super"},
    {u"Cmd-Tab", u"Alt-Tab"},
    {u"Option-Tab", u"Alt-Tab"},
    // Key glyphs
    {u"↩", u"Return"},
    {u"⌫", u"Backspace"},
    {u"⌦", u"Delete"},
    // The desktop and its parts
    {u"macOS", u"the desktop"},
    {u"Mac", u"this computer"},
    {u"Apple", u"the desktop"},
    {u"Keychain", u"keyring", true},
    {u"Dock", u"the panel", true},
    {u"menu-bar", u"tray", true},
    {u"Finder", u"the file manager"},
    {u"Login Items", u"autostart", true},
    {u"System Settings", u"Desktop Settings", true},
    {u"Spaces", u"virtual desktops"},
    {u"Trackpad", u"touchpad", true},
    {u"AirDrop", u"nearby sharing"},
    {u"Quick Look", u"preview", true},
    {u"Applications folder", u"applications folder"},
    {u"Developer ID", u"source build"},
};
} // namespace

namespace DesktopWords
{
std::span<const DesktopWord> table()
{
    return rows;
}

QString here(QStringView other)
{
    for (const DesktopWord &row : rows) {
        if (row.other == other)
            return row.here.toString();
    }
    return other.toString();
}
} // namespace DesktopWords
