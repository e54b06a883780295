// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import Tavikly.Core
import Tavikly.Design
import Tavikly.Clipboard

// A TButton whose label is a symbol before its title, in the button's foreground.
TButton {
    id: root

    property string systemImage

    contentItem: Row {
        spacing: 6

        SymbolImage {
            anchors.verticalCenter: parent.verticalCenter
            systemImage: root.systemImage
            size: 14
            color: root.look.foreground
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: root.text
            font: root.font
            color: root.look.foreground
            textFormat: Text.PlainText
        }
    }
}
