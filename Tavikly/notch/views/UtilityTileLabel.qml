// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import Tavikly.Core
import Tavikly.Design

// The look of one utility tile of the notch's home row (calendar, camera): a symbol over a
// caption on a faint rounded tile that fills what it is given. A long caption shrinks to 80 %
// of its size before it is cut.
Rectangle {
    id: root

    required property string systemImage
    required property string caption
    property color contentColor: Qt.rgba(1, 1, 1, 0.92)

    implicitWidth: 42
    implicitHeight: 42
    radius: 14
    color: Qt.rgba(1, 1, 1, 0.065)

    Column {
        anchors.centerIn: parent
        width: parent.width
        spacing: 4

        SymbolImage {
            objectName: "utilityTileSymbol"
            anchors.horizontalCenter: parent.horizontalCenter
            systemImage: root.systemImage
            size: 15
            color: root.contentColor
            font.weight: Font.DemiBold
        }
        Text {
            objectName: "utilityTileCaption"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: root.caption
            font.family: TFont.family
            font.pixelSize: 10
            font.weight: Font.Medium
            fontSizeMode: Text.HorizontalFit
            minimumPixelSize: 8
            elide: Text.ElideRight
            maximumLineCount: 1
            wrapMode: Text.NoWrap
            color: root.contentColor
            textFormat: Text.PlainText
        }
    }
}
