// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import QtQuick.Controls

// An entry of a menu, chosen over accessibility too: a screen reader or a switch device presses
// it as a click does, so it is triggered and its menu closes. Its first action is that press:
// an entry that takes the focus by Tab lists "SetFocus" first, which moves nothing, as its
// default action. The menu still moves the focus to the entry the arrow keys reach.
MenuItem {
    id: root

    focusPolicy: Qt.NoFocus
    Accessible.onPressAction: if (root.enabled) root.clicked()
}
