// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import QtQuick.Layouts
import Tavikly.Core
import Tavikly.Design

// A titled card around any content: a plain panel with the title and its tinted symbol above
// the content.
TPanel {
    id: root

    property string title
    property string systemImage
    property color tint: HueEnvironment.hue.text
    default property alias content: contentHolder.data

    raised: false
    padding: 16
    radius: 14
    fillsHeight: false

    ColumnLayout {
        width: root.contentWidth
        spacing: 14

        Row {
            objectName: "featureCardHeader"
            spacing: 6

            SymbolImage {
                objectName: "featureCardSymbol"
                anchors.verticalCenter: parent.verticalCenter
                systemImage: root.systemImage
                size: TFont.headline.pixelSize
                color: root.tint
            }
            TText {
                objectName: "featureCardTitle"
                anchors.verticalCenter: parent.verticalCenter
                text: root.title
                textFormat: Text.PlainText
                font: TFont.headline
                color: TToken.textPrimary
            }
        }
        ColumnLayout {
            id: contentHolder
            objectName: "featureCardContent"
            Layout.fillWidth: true
            visible: children.length > 0
            spacing: 0
        }
    }
}
