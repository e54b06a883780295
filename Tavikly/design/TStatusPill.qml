// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import Tavikly.Core
import Tavikly.Design

// A short status word with its tone's symbol, on a capsule tinted with the tone's colour. The
// title stays on one line and ends in an ellipsis when the pill is given less width.
Rectangle {
    id: root

    property string title
    // "positive", "neutral" or "caution"
    property string tone: "neutral"

    readonly property color toneColor: tone === "positive" ? TToken.positive
                                     : tone === "caution" ? TToken.caution
                                     : TToken.textSecondary
    readonly property string systemImage: ({ positive: "checkmark.circle.fill", caution: "exclamationmark.triangle.fill" })[tone] || "circle.fill"

    implicitWidth: symbol.width + 5 + label.implicitWidth + 16
    implicitHeight: Math.max(symbol.height, label.implicitHeight) + 10
    radius: height / 2
    color: Qt.rgba(toneColor.r, toneColor.g, toneColor.b, 0.14)
    Accessible.role: Accessible.StaticText
    Accessible.name: title

    SymbolImage {
        id: symbol
        objectName: "pillSymbol"
        x: 8
        anchors.verticalCenter: parent.verticalCenter
        systemImage: root.systemImage
        size: 10
        color: root.toneColor
    }

    Text {
        id: label
        objectName: "pillTitle"
        x: symbol.x + symbol.width + 5
        anchors.verticalCenter: parent.verticalCenter
        width: Math.max(0, Math.min(implicitWidth, root.width - x - 8))
        text: root.title
        textFormat: Text.PlainText
        font: TFont.footnote
        color: root.toneColor
        maximumLineCount: 1
        elide: Text.ElideRight
    }
}
