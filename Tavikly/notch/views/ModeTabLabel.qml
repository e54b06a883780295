// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import Tavikly.Core
import Tavikly.Design

// The look of one mode tab of the open notch: its symbol and title side by side, 8 pt in from
// both sides, as tall as it is given. The title is never shortened: the tab grows with it. The
// tab bar makes the button around it and adds the frame, selection and identifier.
Item {
    id: root

    required property string systemImage
    required property string title
    property color color: Qt.rgba(1, 1, 1, 0.92)

    implicitWidth: row.implicitWidth + 16
    implicitHeight: Math.max(15, label.implicitHeight)

    Row {
        id: row
        x: 8
        anchors.verticalCenter: parent.verticalCenter
        spacing: 4

        Item {
            width: 15
            height: 15
            anchors.verticalCenter: parent.verticalCenter
            SymbolImage {
                objectName: "modeTabSymbol"
                anchors.centerIn: parent
                systemImage: root.systemImage
                size: 14
                color: root.color
                font.weight: Font.DemiBold
            }
        }
        Text {
            id: label
            objectName: "modeTabTitle"
            anchors.verticalCenter: parent.verticalCenter
            text: root.title
            font.family: TFont.family
            font.pixelSize: 12
            font.weight: Font.DemiBold
            color: root.color
            textFormat: Text.PlainText
            wrapMode: Text.NoWrap
            maximumLineCount: 1
            elide: Text.ElideNone
        }
    }
}
