// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import QtQuick.Templates as T
import Tavikly.Core
import Tavikly.Design

// An entry of a menu, chosen over accessibility too: a screen reader or a switch device presses
// it as a click does, so it is triggered and its menu closes. Its first (default) action is that
// press: an entry read as focusable (by its Tab focus, and by Qt Quick marking every menu item)
// lists "SetFocus" first, which chooses nothing. Entries are read as selectable instead, as a
// desktop's own menus are; the menu still moves the focus through them with the arrow keys.
// Drawn on the templates, as the menu is: no entry is checkable or opens a submenu, so it has
// neither check mark nor arrow. Highlighted, it takes the accent's fill with the text made for it.
T.MenuItem {
    id: root

    implicitWidth: Math.max(implicitBackgroundWidth, implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight, implicitContentHeight + topPadding + bottomPadding)
    leftPadding: 10
    rightPadding: 16
    topPadding: 5
    bottomPadding: 5
    font: TFont.body
    focusPolicy: Qt.NoFocus
    Accessible.focusable: false
    Accessible.onPressAction: if (root.enabled) root.clicked()

    contentItem: Text {
        text: root.text
        font: root.font
        textFormat: Text.PlainText
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
        color: root.highlighted ? HueEnvironment.hue.onFill : TToken.textPrimary
        opacity: root.enabled ? 1 : 0.4
    }

    background: Rectangle {
        implicitWidth: 180
        implicitHeight: 26
        x: 4
        width: root.width - 8
        radius: 4
        color: root.highlighted ? HueEnvironment.hue.fill : "transparent"
    }
}
