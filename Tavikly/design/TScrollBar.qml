// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import QtQuick.Templates as T
import Tavikly.Core
import Tavikly.Design

// A scroll bar drawn on the templates: a thin rounded thumb in the secondary text colour, shown
// while scrolling or hovered and fading after; always shown when its policy says so.
T.ScrollBar {
    id: root

    implicitWidth: Math.max(implicitBackgroundWidth, implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight, implicitContentHeight + topPadding + bottomPadding)
    padding: 2
    hoverEnabled: true
    visible: policy !== T.ScrollBar.AlwaysOff
    minimumSize: orientation === Qt.Horizontal ? height / width : width / height

    contentItem: Rectangle {
        implicitWidth: root.interactive ? 7 : 3
        implicitHeight: root.interactive ? 7 : 3
        radius: Math.min(width, height) / 2
        color: TToken.textSecondary
        opacity: root.policy === T.ScrollBar.AlwaysOn || ((root.active || root.hovered) && root.size < 1.0)
                 ? (root.pressed ? 0.7 : 0.45) : 0

        Behavior on opacity {
            NumberAnimation { duration: 200 }
        }
    }
}
