// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import Tavikly.Core
import Tavikly.Design

// A message of one to three lines with its style's symbol, on a raised card with a shadow and a
// faint edge in the style's colour; with an action's button after the message when it has one,
// and a close button when it lasts until dismissed.
Item {
    id: root

    // "success", "information" or "error"
    property string style: "information"
    property string message
    //! The action button's title; empty: none.
    property string actionTitle
    //! Shows the close button.
    property bool dismissable: false

    signal actionTriggered()
    signal dismissed()

    readonly property color styleColor: style === "success" ? TToken.positive
                                      : style === "error" ? TToken.critical
                                      : THue.blue.text
    readonly property string systemImage: ({ success: "checkmark.circle.fill", error: "exclamationmark.triangle.fill" })[style] || "info.circle.fill"

    readonly property real buttonsWidth: (action.visible ? action.implicitWidth + 10 : 0)
                                         + (close.visible ? close.implicitWidth + 6 : 0)
    implicitWidth: symbol.width + 10 + text.implicitWidth + 32 + buttonsWidth
    implicitHeight: Math.max(symbol.height, text.height, action.visible ? action.implicitHeight : 0) + 20
    Accessible.role: Accessible.AlertMessage
    Accessible.name: message
    Accessible.ignored: !visible

    TShadow {
        anchors.fill: parent
        cornerRadius: 14
        blurRadius: 10
        offsetY: 4
        strength: 0.22
    }

    Rectangle {
        objectName: "bannerCard"
        anchors.fill: parent
        radius: 14
        color: TToken.surfaceRaised
    }
    // The edge is laid over the card, so it tints the card rather than the shadow beneath.
    Rectangle {
        anchors.fill: parent
        radius: 14
        color: "transparent"
        border.width: 1
        border.color: Qt.rgba(root.styleColor.r, root.styleColor.g, root.styleColor.b, 0.5)
    }

    SymbolImage {
        id: symbol
        objectName: "bannerSymbol"
        x: 16
        anchors.verticalCenter: parent.verticalCenter
        systemImage: root.systemImage
        size: 13
        color: root.styleColor
    }

    Text {
        id: text
        objectName: "bannerMessage"
        x: symbol.x + symbol.width + 10
        anchors.verticalCenter: parent.verticalCenter
        width: Math.max(0, Math.min(implicitWidth, root.width - x - 16 - root.buttonsWidth))
        text: root.message
        textFormat: Text.PlainText
        font: TFont.body
        color: TToken.textPrimary
        wrapMode: Text.WordWrap
        maximumLineCount: 3
        elide: Text.ElideRight
    }

    Row {
        anchors.right: parent.right
        anchors.rightMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        spacing: 6

        TButton {
            id: action
            objectName: "bannerAction"
            anchors.verticalCenter: parent.verticalCenter
            visible: root.actionTitle !== ""
            // A banner that is not shown leaves nothing to press in the accessibility tree.
            Accessible.ignored: !visible
            text: root.actionTitle
            onClicked: root.actionTriggered()
        }

        TButton {
            id: close
            objectName: "bannerClose"
            anchors.verticalCenter: parent.verticalCenter
            visible: root.dismissable
            Accessible.ignored: !visible
            buttonStyle: "plain"
            Accessible.name: "Dismiss"
            onClicked: root.dismissed()
            // The symbol from the icon font, as every symbol: the text font has no cross, and
            // the system's fallback font would draw it.
            contentItem: SymbolImage {
                objectName: "bannerCloseSymbol"
                systemImage: "xmark"
                size: 13
                color: close.look.foreground
            }
        }
    }
}
