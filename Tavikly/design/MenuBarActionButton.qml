// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import QtQuick.Templates as T
import Tavikly.Core
import Tavikly.Design

// A full-width action row of the menu-bar panels: symbol and title at the leading edge, in a
// bordered button. role ("destructive" or empty) is kept for the owner; it changes nothing drawn.
T.AbstractButton {
    id: root

    property string title
    property string systemImage
    property string role

    hoverEnabled: true
    leftPadding: 10
    rightPadding: 10
    topPadding: 5
    bottomPadding: 5
    font: SystemTextStyle.body
    text: title
    implicitWidth: implicitContentWidth + leftPadding + rightPadding
    implicitHeight: implicitContentHeight + topPadding + bottomPadding
    Accessible.name: title
    // A screen reader or a switch device presses it as a click does.
    Accessible.onPressAction: if (root.enabled) root.clicked()

    contentItem: Row {
        spacing: 6

        SymbolImage {
            objectName: "actionRowSymbol"
            anchors.verticalCenter: parent.verticalCenter
            systemImage: root.systemImage
            size: root.font.pixelSize + 1
            color: TToken.textPrimary
        }
        Text {
            objectName: "actionRowTitle"
            anchors.verticalCenter: parent.verticalCenter
            text: root.title
            textFormat: Text.PlainText
            font: root.font
            color: TToken.textPrimary
        }
    }

    background: Rectangle {
        objectName: "actionRowBackground"
        radius: 6
        color: TToken.surfaceRaised
        border.width: 1
        border.color: TToken.border

        Rectangle {
            anchors.fill: parent
            radius: parent.radius
            color: TToken.textPrimary
            opacity: !root.enabled ? 0 : (root.down ? 0.16 : (root.hovered ? 0.08 : 0))
        }
    }
}
