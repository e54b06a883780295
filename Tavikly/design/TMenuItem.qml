// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import QtQuick.Controls.Fusion

// An entry of a menu, chosen over accessibility too: a screen reader or a switch device presses
// it as a click does, so it is triggered and its menu closes. Its first (default) action is that
// press: an entry read as focusable (by its Tab focus, and by Qt Quick marking every menu item)
// lists "SetFocus" first, which chooses nothing. Entries are read as selectable instead, as a
// desktop's own menus are; the menu still moves the focus through them with the arrow keys.
MenuItem {
    id: root

    // No entry is checkable or opens a submenu: the style's check mark and arrow would be made
    // with every menu, with their images, and never shown.
    indicator: null
    arrow: null
    focusPolicy: Qt.NoFocus
    Accessible.focusable: false
    Accessible.onPressAction: if (root.enabled) root.clicked()
}
