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
    {u"System Settings", u"Permissions", true},
    {u"Spaces", u"virtual desktops"},
    {u"Trackpad", u"touchpad", true},
    {u"AirDrop", u"nearby sharing"},
    {u"Quick Look", u"preview", true},
    {u"Applications folder", u"applications folder"},
    {u"Developer ID", u"source build"},
    // Places, apps and mechanisms with no counterpart here: the text says what is true here
    // instead. No settings pane grants a permission: the application's own Permissions page
    // says what grants it, and a request probes the X server again and says what it found.
    {u"Desktop Settings", u"Permissions", true},
    {u"Privacy & Security", u"Permissions", true},
    {u"system dialog", u"a new probe", true},
    {u"system prompt", u"a new probe", true},
    // What the X server must offer: Composite (and XFixes) for pictures of windows, XInput 2.4
    // with the swipe selection free for touchpad gestures ("denied" means another program
    // holds that selection).
    {u"Screen Recording", u"Screen Capture", true},
    {u"Input Monitoring", u"Touchpad Gestures", true},
    // Nothing is signed: a build is told by where it runs from.
    {u"code signing", u"build location", true},
    {u"code signature", u"build location", true},
    // No Music app runs here; any MPRIS player is detected, browsers among them.
    {u"Music,", u"MPRIS players,"},
    // Lengths shown to the user are pixels.
    {u"pt", u"px"},
    // No display has a notch: the notch is a notch-shaped bar at the top of a display.
    {u"physical notch", u"notch-shaped bar", true},
    {u"notch-aware", u"notch-shaped", true},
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
