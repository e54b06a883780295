// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import Tavikly.Core
import Tavikly.Design

// A message of one to three lines with its style's symbol, on a raised card with a shadow and a
// faint edge in the style's colour.
Item {
    id: root

    // "success", "information" or "error"
    property string style: "information"
    property string message

    readonly property color styleColor: style === "success" ? TToken.positive
                                      : style === "error" ? TToken.critical
                                      : THue.blue.text
    readonly property string systemImage: ({ success: "checkmark.circle.fill", error: "exclamationmark.triangle.fill" })[style] || "info.circle.fill"

    implicitWidth: symbol.width + 10 + text.implicitWidth + 32
    implicitHeight: Math.max(symbol.height, text.height) + 20
    Accessible.role: Accessible.AlertMessage
    Accessible.name: message

    TShadow {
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
        width: Math.max(0, Math.min(implicitWidth, root.width - x - 16))
        text: root.message
        textFormat: Text.PlainText
        font: TFont.body
        color: TToken.textPrimary
        wrapMode: Text.WordWrap
        maximumLineCount: 3
        elide: Text.ElideRight
    }
}
