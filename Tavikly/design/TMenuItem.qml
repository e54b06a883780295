// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import QtQuick.Controls

// An entry of a menu, chosen over accessibility too: a screen reader or a switch device presses
// it as a click does, so it is triggered and its menu closes.
MenuItem {
    id: root

    Accessible.onPressAction: if (root.enabled) root.clicked()
}
