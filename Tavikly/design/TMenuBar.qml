// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import QtQuick.Templates as T
import Tavikly.Core
import Tavikly.Design

// A window's menu bar drawn on the templates: its menus' titles in a row on the window's surface,
// over a hairline. A title opens its menu when pressed over accessibility too, as a click does,
// and that press is its first (default) action: read as focusable, it would list "SetFocus"
// first. Its menus are TMenus.
T.MenuBar {
    id: root

    implicitWidth: Math.max(implicitBackgroundWidth, implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight, implicitContentHeight + topPadding + bottomPadding)
    leftPadding: 4
    rightPadding: 4

    delegate: T.MenuBarItem {
        id: title

        implicitWidth: implicitContentWidth + leftPadding + rightPadding
        implicitHeight: Math.max(implicitBackgroundHeight, implicitContentHeight + topPadding + bottomPadding)
        leftPadding: 10
        rightPadding: 10
        topPadding: 4
        bottomPadding: 4
        font: TFont.body
        focusPolicy: Qt.NoFocus
        Accessible.focusable: false
        Accessible.onPressAction: if (title.enabled) title.clicked()

        contentItem: Text {
            text: title.text
            font: title.font
            textFormat: Text.PlainText
            verticalAlignment: Text.AlignVCenter
            color: title.highlighted || title.down ? HueEnvironment.hue.onFill : TToken.textPrimary
        }

        background: Rectangle {
            implicitHeight: 26
            y: 2
            height: title.height - 4
            radius: 4
            color: title.highlighted || title.down ? HueEnvironment.hue.fill : "transparent"
        }
    }

    contentItem: Row {
        Repeater {
            model: root.contentModel
        }
    }

    background: Rectangle {
        implicitHeight: 30
        color: TToken.surface

        Rectangle {
            anchors.bottom: parent.bottom
            width: parent.width
            height: 1
            color: TToken.border
        }
    }
}
